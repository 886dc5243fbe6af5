/*
 * Builds each kind of listener through makeAutoreleased, so a caller that keeps one without
 * registering it must retain it.
 */
#include "engine/input/EventListener.h"

namespace engine {

TouchListener* TouchListener::create() { return makeAutoreleased<TouchListener>(); }

KeyboardListener* KeyboardListener::create() { return makeAutoreleased<KeyboardListener>(); }

AccelerationListener* AccelerationListener::create(std::function<void(Acceleration*, Event*)> callback) {
    return makeAutoreleased<AccelerationListener>(std::move(callback));
}

}  // namespace engine
