#pragma once
// Builders for the scenes' timed sequences, so a sequence reads as its list of
// steps:
//
//     steps::run(tool, {steps::wait(0.5f), steps::moveTo(0.2f, home),
//                       steps::call([this] { armNext(); })});
//
// Every builder returns an autoreleased action (see engine/action/Actions.h
// for the timing and stacking rules); a container retains its parts. The
// null-safe forms take the node that may be missing from a layout: they do
// nothing for a null node, so a sequence still plays its other steps.
// Durations are seconds, positions are in the node's parent space.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "engine/action/Actions.h"
#include "engine/action/Ease.h"
#include "engine/base/Geometry.h"
#include "engine/particle/ParticleSystem.h"
#include "engine/scene/Node.h"
#include "engine/timeline/Timeline.h"

namespace steps {

using engine::ActionInterval;
using engine::FiniteTimeAction;
using engine::Node;
using engine::Vec2;

inline FiniteTimeAction* wait(float seconds) { return engine::DelayTime::create(seconds); }
inline FiniteTimeAction* call(std::function<void()> fn) { return engine::CallFunc::create(std::move(fn)); }

inline ActionInterval* moveTo(float seconds, Vec2 to) { return engine::MoveTo::create(seconds, to); }
inline ActionInterval* moveBy(float seconds, Vec2 by) { return engine::MoveBy::create(seconds, by); }
inline ActionInterval* scaleTo(float seconds, float scale) { return engine::ScaleTo::create(seconds, scale); }
inline ActionInterval* scaleTo(float seconds, float sx, float sy) { return engine::ScaleTo::create(seconds, sx, sy); }
inline ActionInterval* fadeTo(float seconds, uint8_t opacity) { return engine::FadeTo::create(seconds, opacity); }
inline ActionInterval* rotateTo(float seconds, float degrees) { return engine::RotateTo::create(seconds, degrees); }
inline ActionInterval* rotateBy(float seconds, float degrees) { return engine::RotateBy::create(seconds, degrees); }

/// `inner` eased by one of the kinds of Ease.h: `steps::eased<engine::EaseSineOut>(steps::moveTo(...))`.
template <class Ease>
ActionInterval* eased(ActionInterval* inner) {
    return Ease::create(inner);
}

/// The running node shown / hidden / placed, as an instant step.
inline FiniteTimeAction* show() { return engine::Show::create(); }
inline FiniteTimeAction* hide() { return engine::Hide::create(); }
inline FiniteTimeAction* place(Vec2 at) { return engine::Place::create(at); }

inline ActionInterval* seq(std::initializer_list<FiniteTimeAction*> parts) { return engine::Sequence::create(parts); }
inline ActionInterval* spawn(std::initializer_list<FiniteTimeAction*> parts) { return engine::Spawn::create(parts); }
inline engine::Action* forever(ActionInterval* body) { return engine::RepeatForever::create(body); }

/// Forever: rotate by `degrees` in `seconds`, then back by as much.
inline engine::Action* rockForever(float degrees, float seconds) {
    return forever(engine::Sequence::create({rotateBy(seconds, degrees), rotateBy(seconds, -degrees)}));
}

/// Runs `parts` in order on `node`, alongside its other actions; returns the
/// running sequence (null for a null node), so it can be tagged or stopped.
inline engine::Action* run(Node* node, std::initializer_list<FiniteTimeAction*> parts) {
    if (node == nullptr) return nullptr;
    return node->runAction(engine::Sequence::create(parts));
}
/// `run` with a tag on the sequence, for stopping that one sequence alone.
inline engine::Action* runTagged(Node* node, int tag, std::initializer_list<FiniteTimeAction*> parts) {
    engine::Action* action = run(node, parts);
    if (action != nullptr) action->setTag(tag);
    return action;
}

/// Runs one built action on `node` alongside its other actions (null-safe, as
/// `run`): `steps::start(ball, steps::eased<engine::EaseCubicOut>(steps::moveTo(...)))`.
inline engine::Action* start(Node* node, engine::Action* action) {
    if (node == nullptr || action == nullptr) return nullptr;
    return node->runAction(action);
}

/// Stops every action of `node` at once; nothing for a null node.
inline void stopAll(Node* node) {
    if (node != nullptr) node->stopAllActions();
}

/// Null-safe instant changes of another node, as steps of a sequence. The
/// node is taken by plain pointer: run them on a node that outlives it, or on
/// the node itself (a node's actions die with it).
inline FiniteTimeAction* setVisible(Node* node, bool visible) {
    return call([node, visible] {
        if (node != nullptr) node->setVisible(visible);
    });
}
inline FiniteTimeAction* showNode(Node* node) { return setVisible(node, true); }
inline FiniteTimeAction* hideNode(Node* node) { return setVisible(node, false); }

/// A sequence's steps built up in pieces (a shared start with a caller's tail).
using Parts = std::vector<FiniteTimeAction*>;
/// `run` for parts built up in pieces.
inline engine::Action* run(Node* node, const Parts& parts) {
    if (node == nullptr) return nullptr;
    return node->runAction(engine::Sequence::create(parts));
}

/// Null-safe changes made at once, from a call: `node` starts a move or a
/// scale that runs alongside its other actions (the sequence that made the
/// call goes on at once), or takes a visibility, opacity or local z-order.
inline void startMove(Node* node, Vec2 to, float seconds = 0.5f) {
    if (node != nullptr) node->runAction(engine::MoveTo::create(seconds, to));
}
inline void startScale(Node* node, float scale, float seconds) {
    if (node != nullptr) node->runAction(engine::ScaleTo::create(seconds, scale));
}
inline void visibleNow(Node* node, bool visible) {
    if (node != nullptr) node->setVisible(visible);
}
inline void opacityNow(Node* node, uint8_t opacity) {
    if (node != nullptr) node->setOpacity(opacity);
}
inline void zNow(Node* node, int localZ) {
    if (node != nullptr) node->setLocalZOrder(localZ);
}
inline void positionNow(Node* node, Vec2 at) {
    if (node != nullptr) node->setPosition(at);
}
/// The engine's own calls, null-safe: a particle system restarted or stopped
/// (see ParticleSystem.h), a timeline playing `animation` (see Timeline.h).
inline void resetSystem(engine::ParticleSystem* particles) {
    if (particles != nullptr) particles->resetSystem();
}
inline void stopSystem(engine::ParticleSystem* particles) {
    if (particles != nullptr) particles->stopSystem();
}
inline void play(engine::Timeline* timeline, const std::string& animation, bool loop) {
    if (timeline != nullptr) timeline->play(animation, loop);
}

/// Null-safe steps that start a move or a scale on another node, alongside
/// that node's own actions (a tool or view coming in while the sequence goes
/// on).
inline FiniteTimeAction* moveNodeTo(Node* node, float seconds, Vec2 to) {
    return call([node, seconds, to] { startMove(node, to, seconds); });
}
inline FiniteTimeAction* scaleNodeTo(Node* node, float seconds, float scale) {
    return call([node, seconds, scale] { startScale(node, scale, seconds); });
}

}  // namespace steps
