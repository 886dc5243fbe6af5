#pragma once
// The factory every scene class uses, so that its static create() and
// createScene() are one line each:
//
//     static Policy* create() { return createLayer<Policy>(); }
//     static engine::Scene* createScene() { return createSceneWith<Policy>(); }
//
// createLayer<T>(args...) allocates T without throwing and value-initialises
// it (members without an initialiser of their own start zeroed: T must not
// declare a default constructor with a body), which runs the constructors of
// its bases (Animations opens the touch gate, Music reads the sound settings);
// then it runs the build step T::init(args...). A build step that returns
// false deletes the object and yields null; otherwise the object goes to the
// auto-release pool and is returned. T's default constructor must be
// reachable (public, as the engine's node classes do it).
#include <utility>

#include "engine/base/Ref.h"
#include "engine/scene/Scene.h"

template <class T, class... Args>
T* createLayer(Args&&... args) {
    return engine::makeAutoreleased<T>(std::forward<Args>(args)...);
}

/// A new engine scene holding one new layer of T made by T::create(). When the
/// factory yields null the scene comes back without a layer, and the game
/// goes on with an empty screen rather than none.
template <class T>
engine::Scene* createSceneWith() {
    engine::Scene* scene = engine::Scene::create();
    if (!scene) return nullptr;
    if (T* layer = T::create()) scene->addChild(layer);
    return scene;
}
