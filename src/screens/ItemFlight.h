#pragma once
// The record an item flight hands to its apply callback (SceneFrame::updateTexture).
#include <string>

#include "engine/base/Ref.h"
#include "engine/scene/Sprite.h"
#include "screens/SceneKinds.h"

class SceneFrame;

struct ItemFlight {
    SceneFrame* scene = nullptr;
    int category = 0;
    std::string path;                       // the item's picture, copied at the start
    engine::RefPtr<engine::Sprite> flying;  // the picture that flew; in the scene layer
    engine::RefPtr<engine::Sprite> target;  // the sprite that is to show the item
    int itemIndex = 0;
};

/// The flight scales of `row` for an item of `category`.
inline FlightScales flightScalesFor(const SceneRow& row, int category) {
    return category == 4 ? row.flightCategory4 : row.flight;
}
