/*
 * Sets up the shared pet bar scene for the Playing kind.
 */
#pragma once
#include "game/petbar/PetBarScene.h"

class GamePlayScenePlaying final : public PetBarSceneOf<GamePlayScenePlaying, SceneKind::Playing> {};
