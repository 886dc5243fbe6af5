/*
 * Instantiates the shared eating scene with the number 2, adding no behaviour.
 */
#pragma once
#include "game/eating/EatingScene.h"

class GamePlaySceneEating2 final : public EatingSceneOf<GamePlaySceneEating2, 2> {};
