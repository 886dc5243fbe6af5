#pragma once
#include "screens/FrameOnlyScene.h"

class GamePlaySceneDressUp3 final : public FrameOnlyScene<GamePlaySceneDressUp3, SceneKind::DressUp, 3> {};
