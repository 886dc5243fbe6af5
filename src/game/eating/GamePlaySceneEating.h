#pragma once
#include "screens/FrameOnlyScene.h"

class GamePlaySceneEating final : public FrameOnlyScene<GamePlaySceneEating, SceneKind::Eating, 1> {};
