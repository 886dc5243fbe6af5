#pragma once
// The dress-up scene of area 3: the hippo, the lion and the monkey.
#include "game/dressup/DressUpScene.h"

class GamePlaySceneDressUp3 final : public DressUpSceneOf<GamePlaySceneDressUp3, 3> {};
