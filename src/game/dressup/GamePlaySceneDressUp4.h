#pragma once
// The dress-up scene of area 4: the cow, the pig and the sheep.
#include "game/dressup/DressUpScene.h"

class GamePlaySceneDressUp4 final : public DressUpSceneOf<GamePlaySceneDressUp4, 4> {};
