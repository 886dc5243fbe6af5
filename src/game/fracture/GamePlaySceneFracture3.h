#pragma once
#include "screens/FrameOnlyScene.h"

class GamePlaySceneFracture3 final : public FrameOnlyScene<GamePlaySceneFracture3, SceneKind::Fracture, 3> {};
