#pragma once
#include "screens/FrameOnlyScene.h"

class GamePlaySceneEating2 final : public FrameOnlyScene<GamePlaySceneEating2, SceneKind::Eating, 2> {};
