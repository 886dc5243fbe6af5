#pragma once
#include "screens/FrameOnlyScene.h"

class GamePlaySceneTreatment3 final : public FrameOnlyScene<GamePlaySceneTreatment3, SceneKind::Treatment, 3> {};
