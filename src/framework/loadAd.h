#pragma once
// The direct base of every scene class: the scene layer bases joined. It has
// no constructor of its own: a derived class constructs Animations (the touch
// gate opens), then Music (the sound settings are read).
#include "framework/Animations.h"
#include "framework/Music.h"

class loadAd : public Animations, public Music {};
