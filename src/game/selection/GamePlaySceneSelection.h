#pragma once
#include "game/selection/HutSelectionScene.h"

/// The hut selection of area 1.
class GamePlaySceneSelection final : public HutSelectionOf<GamePlaySceneSelection, 1> {};
