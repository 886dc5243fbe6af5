#pragma once
#include "game/reception/ReceptionScene.h"

/// The reception of area 2.
class GamePlaySceneReception2 final : public ReceptionOf<GamePlaySceneReception2, 2> {};
