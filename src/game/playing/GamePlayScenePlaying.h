/*
 * Binds PetBarScene's behaviour to the Playing kind and adds nothing.
 */
#pragma once
#include "game/common/PetBarScene.h"

class GamePlayScenePlaying final : public PetBarSceneOf<GamePlayScenePlaying, SceneKind::Playing> {};
