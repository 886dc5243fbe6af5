/*
 * Stores a touch's points in view pixels and converts them at each read, so results follow the
 * director's current mapping.
 */
#include "engine/input/Touch.h"

#include "engine/scene/Director.h"

namespace engine {
namespace {
Vec2 toGL(Vec2 viewPoint) {
    Director* d = Director::getInstance();
    return d ? d->convertToGL(viewPoint) : viewPoint;
}
}  // namespace

Vec2 Touch::getLocation() const { return toGL(location_); }
Vec2 Touch::getPreviousLocation() const { return toGL(previous_); }
Vec2 Touch::getStartLocation() const { return toGL(start_); }

void Touch::setTouchInfo(int id, Vec2 viewPoint) {
    id_ = id;
    location_ = previous_ = start_ = viewPoint;
}

void Touch::moveTo(Vec2 viewPoint) {
    // Taken before `location_` is overwritten, or getDelta() would come out zero.
    previous_ = location_;
    location_ = viewPoint;
}

}  // namespace engine
