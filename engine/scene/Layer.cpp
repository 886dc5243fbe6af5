/*
 * Sizes a layer or scene to the director's design area while it is created, so the design
 * resolution has to be set before. Without a current director, the content size is left as it was.
 */
#include "engine/scene/Layer.h"

#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

namespace engine {

Layer* Layer::create() { return makeAutoreleased<Layer>(); }

bool Layer::init() {
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint({0.5f, 0.5f});
    if (Director* d = Director::getInstance()) setContentSize(d->getWinSize());
    return true;
}

Scene* Scene::create() { return makeAutoreleased<Scene>(); }

bool Scene::init() {
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint({0.5f, 0.5f});
    if (Director* d = Director::getInstance()) setContentSize(d->getWinSize());
    return true;
}

}  // namespace engine
