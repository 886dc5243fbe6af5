/*
 * Sets up the shared pet bar scene for the Eating kind.
 */
#pragma once
#include "game/petbar/PetBarScene.h"

class GamePlaySceneEating final : public PetBarSceneOf<GamePlaySceneEating, SceneKind::Eating> {};
