#pragma once
#include "screens/Frame.h"
