#pragma once
#include "game/reception/ReceptionScene.h"

/// The reception of area 4.
class GamePlaySceneReception4 final : public ReceptionOf<GamePlaySceneReception4, 4> {};
