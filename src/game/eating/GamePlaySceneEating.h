/*
 * Binds the shared pet-bar scene to the Eating kind, adding no behaviour itself.
 */
#pragma once
#include "game/common/PetBarScene.h"

class GamePlaySceneEating final : public PetBarSceneOf<GamePlaySceneEating, SceneKind::Eating> {};
