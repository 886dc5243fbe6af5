#pragma once
#include "game/kit/Tool.h"
#include "game/playing/Toy.h"
