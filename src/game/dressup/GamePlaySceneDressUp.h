#pragma once
#include "screens/FrameOnlyScene.h"

class GamePlaySceneDressUp final : public FrameOnlyScene<GamePlaySceneDressUp, SceneKind::DressUp, 1> {};
