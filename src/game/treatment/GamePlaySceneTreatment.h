#pragma once
#include "screens/FrameOnlyScene.h"

class GamePlaySceneTreatment final : public FrameOnlyScene<GamePlaySceneTreatment, SceneKind::Treatment, 1> {};
