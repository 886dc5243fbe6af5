#pragma once
#include "game/selection/HutSelectionScene.h"

/// The hut selection of area 4.
class GamePlaySceneSelection4 final : public HutSelectionOf<GamePlaySceneSelection4, 4> {};
