#pragma once
#include "screens/FrameOnlyScene.h"

class GamePlaySceneEating3 final : public FrameOnlyScene<GamePlaySceneEating3, SceneKind::Eating, 3> {};
