#pragma once
#include "screens/FrameOnlyScene.h"

class GamePlayScenePlaying2 final : public FrameOnlyScene<GamePlayScenePlaying2, SceneKind::Playing, 2> {};
