#pragma once
// One finger on the screen, as the listeners see it.
//
// Locations are kept in view pixels (origin top left, y down), as the host
// reports them; the GL forms convert through Director::convertToGL of the
// current context at the time of the call (design units, origin bottom left).
#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

namespace engine {

class Touch : public Ref {
public:
    Touch() = default;

    /// The id the host gave the finger.
    int getId() const { return id_; }

    /// Current, previous (before the last move) and first location, in view pixels.
    Vec2 getLocationInView() const { return location_; }
    Vec2 getPreviousLocationInView() const { return previous_; }
    Vec2 getStartLocationInView() const { return start_; }

    /// The same points in GL / design coordinates (Director::convertToGL).
    Vec2 getLocation() const;
    Vec2 getPreviousLocation() const;
    Vec2 getStartLocation() const;
    /// getLocation() - getPreviousLocation().
    Vec2 getDelta() const { return getLocation() - getPreviousLocation(); }

    /// Starts the touch at `viewPoint`: start, previous and current all become it.
    void setTouchInfo(int id, Vec2 viewPoint);
    /// Moves the touch: the current point becomes the previous one.
    void moveTo(Vec2 viewPoint);

private:
    int id_ = 0;
    Vec2 location_, previous_, start_;
};

}  // namespace engine
