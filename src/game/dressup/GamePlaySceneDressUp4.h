#pragma once
#include "screens/FrameOnlyScene.h"

class GamePlaySceneDressUp4 final : public FrameOnlyScene<GamePlaySceneDressUp4, SceneKind::DressUp, 4> {};
