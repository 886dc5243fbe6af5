#pragma once
#include "screens/FrameOnlyScene.h"

class GamePlayScenePlaying3 final : public FrameOnlyScene<GamePlayScenePlaying3, SceneKind::Playing, 3> {};
