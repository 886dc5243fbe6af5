/*
 * Instantiates the shared eating scene with the number 4, adding no behaviour.
 */
#pragma once
#include "game/eating/EatingScene.h"

class GamePlaySceneEating4 final : public EatingSceneOf<GamePlaySceneEating4, 4> {};
