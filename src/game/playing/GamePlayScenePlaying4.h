#pragma once
#include "screens/FrameOnlyScene.h"

class GamePlayScenePlaying4 final : public FrameOnlyScene<GamePlayScenePlaying4, SceneKind::Playing, 4> {};
