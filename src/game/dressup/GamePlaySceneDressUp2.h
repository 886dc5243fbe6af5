#pragma once
// The dress-up scene of area 2: the unicorn, the llama and the panda.
#include "game/dressup/DressUpScene.h"

class GamePlaySceneDressUp2 final : public DressUpSceneOf<GamePlaySceneDressUp2, 2> {};
