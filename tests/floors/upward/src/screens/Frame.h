#pragma once
#include "engine/base/Clock.h"
#include "game/kit/Tool.h"
