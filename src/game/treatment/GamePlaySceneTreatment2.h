#pragma once
#include "screens/FrameOnlyScene.h"

class GamePlaySceneTreatment2 final : public FrameOnlyScene<GamePlaySceneTreatment2, SceneKind::Treatment, 2> {};
