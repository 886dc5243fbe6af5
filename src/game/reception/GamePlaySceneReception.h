#pragma once
#include "game/reception/ReceptionScene.h"

/// The reception of area 1.
class GamePlaySceneReception final : public ReceptionOf<GamePlaySceneReception, 1> {};
