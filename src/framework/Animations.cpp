/*
 * Builds engine actions for nodes, changes scenes with a fade and keeps the touch gate in the
 * settings store. The node helpers skip a null node and combine small actions into one that runs
 * once, endlessly or a given number of times. The gate has no member behind it: its three methods
 * use the same stored key, so all Animations objects share one state.
 */
#include "framework/Animations.h"

#include "core/SettingsKeys.h"
#include "engine/action/Actions.h"
#include "engine/action/Animation.h"
#include "engine/action/Ease.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/storage/UserStore.h"

namespace {

engine::UserStore& store() { return *engine::UserStore::getInstance(); }

engine::Sequence* shakeMoves(float dx, float dy, float t) {
    // The second move exactly undoes the first, for example (5, 0) and then (-5, 0), so endless
    // repeats do not make the node drift.
    return engine::Sequence::create({engine::MoveBy::create(t, {dx, dy}), engine::MoveBy::create(t, {-dx, -dy})});
}

}  // namespace

Animations::Animations() { enableSceneTouch(); }

Animations::~Animations() = default;

void Animations::enableSceneTouch() { store().setBoolForKey(keys::touchState, true); }

void Animations::disableSceneTouch() { store().setBoolForKey(keys::touchState, false); }

bool Animations::isSceneTouchEnable() { return store().getBoolForKey(keys::touchState, true); }

void Animations::scaleUpDown(engine::Node* node, float t, float s1, float s2) {
    if (!node) return;
    auto* cycle = engine::Sequence::create({engine::DelayTime::create(t), engine::ScaleTo::create(t, s1),
                                            engine::DelayTime::create(t), engine::ScaleTo::create(t, s2)});
    // The easing wraps the whole cycle, so it bends the timing of the delays as well as that of
    // the two scalings.
    node->runAction(engine::RepeatForever::create(engine::EaseBounceInOut::create(cycle)));
}

void Animations::shakeNodeOnce(engine::Node* node, float dx, float dy, float t) {
    if (node) node->runAction(shakeMoves(dx, dy, t));
}

void Animations::shakeNode(engine::Node* node, float dx, float dy, float t) {
    if (node) node->runAction(engine::RepeatForever::create(shakeMoves(dx, dy, t)));
}

void Animations::shakeNodeEase(engine::Node* node, float dx, float dy, float t) {
    if (node)
        node->runAction(engine::RepeatForever::create(engine::EaseExponentialInOut::create(shakeMoves(dx, dy, t))));
}

engine::Rect Animations::getChildRect(engine::Node* parent, engine::Node* child) {
    if (!parent || !child) return {};
    engine::Rect box = child->getBoundingBox();
    // For a parent whose transform only shifts by (100, 50), a child box at (10, 20) comes out at
    // (110, 70).
    return {parent->getNodeToParentTransform().apply(box.origin), box.size};
}

void Animations::runScene(engine::Scene* scene) {
    engine::Director::getInstance()->replaceScene(scene, kSceneFade, engine::Color3B::black());
}

void Animations::playAnimation(engine::Node* node, int count, const std::string& prefix, float delay, int times,
                               bool reverse) {
    if (!node || count < 1) return;
    engine::Animation* animation = engine::Animation::createWithNumberedFiles(prefix, count, delay, reverse);
    // With a 32-bit unsigned, the cast turns -1 into 4294967295 rounds.
    node->runAction(engine::Repeat::create(engine::Animate::create(animation), static_cast<unsigned>(times)));
}
