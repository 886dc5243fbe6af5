#pragma once
// The dress-up scene of area 1: the dog, the rabbit and the cat, chosen by
// their zoom hotspots.
#include "game/dressup/DressUpScene.h"

class GamePlaySceneDressUp final : public DressUpSceneOf<GamePlaySceneDressUp, 1> {};
