#pragma once
#include "screens/FrameOnlyScene.h"

class GamePlayScenePlaying final : public FrameOnlyScene<GamePlayScenePlaying, SceneKind::Playing, 1> {};
