#pragma once
#include "game/selection/HutSelectionScene.h"

/// The hut selection of area 2.
class GamePlaySceneSelection2 final : public HutSelectionOf<GamePlaySceneSelection2, 2> {};
