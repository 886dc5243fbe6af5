#pragma once
#include "screens/FrameOnlyScene.h"

class GamePlaySceneFracture final : public FrameOnlyScene<GamePlaySceneFracture, SceneKind::Fracture, 1> {};
