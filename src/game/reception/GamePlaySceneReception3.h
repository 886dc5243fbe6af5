#pragma once
#include "game/reception/ReceptionScene.h"

/// The reception of area 3.
class GamePlaySceneReception3 final : public ReceptionOf<GamePlaySceneReception3, 3> {};
