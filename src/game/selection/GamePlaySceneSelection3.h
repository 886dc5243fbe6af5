#pragma once
#include "game/selection/HutSelectionScene.h"

/// The hut selection of area 3.
class GamePlaySceneSelection3 final : public HutSelectionOf<GamePlaySceneSelection3, 3> {};
