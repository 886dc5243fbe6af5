#pragma once
#include "screens/FrameOnlyScene.h"

class GamePlaySceneFracture4 final : public FrameOnlyScene<GamePlaySceneFracture4, SceneKind::Fracture, 4> {};
