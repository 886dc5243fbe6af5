#pragma once
#include "screens/FrameOnlyScene.h"

class GamePlaySceneTreatment4 final : public FrameOnlyScene<GamePlaySceneTreatment4, SceneKind::Treatment, 4> {};
