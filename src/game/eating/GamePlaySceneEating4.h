#pragma once
#include "screens/FrameOnlyScene.h"

class GamePlaySceneEating4 final : public FrameOnlyScene<GamePlaySceneEating4, SceneKind::Eating, 4> {};
