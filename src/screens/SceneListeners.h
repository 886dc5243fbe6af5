#pragma once
// The listeners every scene layer registers in its build step, as the scene
// frame does it; layers that follow the frame without deriving from it (the
// title scene) use the same call.
#include "engine/input/Device.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"

/// Turns the accelerometer on and registers, with the scene-graph priority of
/// `layer`: a tilt listener bound to layer->onAcceleration, and a swallowing
/// one-by-one touch listener bound to layer->onTouchBegan, onTouchMoved,
/// onTouchEnded and onTouchCancelled. Returns the touch listener; the
/// dispatcher keeps both until they are removed (removeAllEventListeners in a
/// leave sequence).
template <class L>
engine::TouchListener* registerSceneListeners(L* layer) {
    engine::EventDispatcher* dispatcher = engine::EventDispatcher::getInstance();
    engine::Device::setAccelerometerEnabled(true);
    dispatcher->addEventListenerWithSceneGraphPriority(
        engine::AccelerationListener::create(
            [layer](engine::Acceleration* a, engine::Event* e) { layer->onAcceleration(a, e); }),
        layer);

    engine::TouchListener* touch = engine::TouchListener::create();
    touch->setSwallowTouches(true);
    touch->onTouchBegan = [layer](engine::Touch* t, engine::Event* e) { return layer->onTouchBegan(t, e); };
    touch->onTouchMoved = [layer](engine::Touch* t, engine::Event* e) { layer->onTouchMoved(t, e); };
    touch->onTouchEnded = [layer](engine::Touch* t, engine::Event* e) { layer->onTouchEnded(t, e); };
    touch->onTouchCancelled = [layer](engine::Touch* t, engine::Event* e) { layer->onTouchCancelled(t, e); };
    dispatcher->addEventListenerWithSceneGraphPriority(touch, layer);
    return touch;
}
