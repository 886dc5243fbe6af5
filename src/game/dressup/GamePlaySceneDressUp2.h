#pragma once
#include "screens/FrameOnlyScene.h"

class GamePlaySceneDressUp2 final : public FrameOnlyScene<GamePlaySceneDressUp2, SceneKind::DressUp, 2> {};
