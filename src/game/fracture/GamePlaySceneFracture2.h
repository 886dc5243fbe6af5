#pragma once
#include "screens/FrameOnlyScene.h"

class GamePlaySceneFracture2 final : public FrameOnlyScene<GamePlaySceneFracture2, SceneKind::Fracture, 2> {};
