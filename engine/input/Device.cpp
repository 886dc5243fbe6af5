/*
 * Forwards the accelerometer switch to the current context's EventDispatcher, creating that
 * service on first use; without a context the getter returns false.
 */
#include "engine/input/Device.h"

#include "engine/base/Context.h"
#include "engine/input/EventDispatcher.h"

namespace engine {

void Device::setAccelerometerEnabled(bool on) {
    if (Context* c = Context::current()) c->service<EventDispatcher>().setAccelerometerEnabled(on);
}

bool Device::isAccelerometerEnabled() {
    Context* c = Context::current();
    return c && c->service<EventDispatcher>().isAccelerometerEnabled();
}

}  // namespace engine
