/*
 * Ties an action to its node and tracks its progress: starting binds and resets, stepping turns
 * elapsed time into the value given to update, and stopping unbinds.
 */
#include "engine/action/Action.h"

#include <algorithm>

namespace engine {

Action::~Action() = default;

void Action::startWithTarget(Node* target) {
    target_ = target;
    originalTarget_ = target;
}

void Action::stop() { target_ = nullptr; }

bool Action::isDone() const { return true; }

void Action::update(float) {}

bool ActionInterval::initWithDuration(float d) {
    duration_ = d < 0 ? 0 : d;
    return true;
}

void ActionInterval::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    elapsed_ = 0;
    started_ = true;
}

void ActionInterval::step(float dt) {
    elapsed_ += dt;
    float t;
    // A zero duration finishes on the first step without reaching the division below. Overshoot
    // becomes exactly 1: 0.32 s into a 0.3 s action still gives 1.
    if (duration_ <= 0 || elapsed_ >= duration_ - kEpsilon) {
        t = 1.0f;
    } else {
        t = static_cast<float>(std::max(0.0, elapsed_ / duration_));
    }
    update(t);
}

bool ActionInterval::isDone() const { return started_ && (duration_ <= 0 || elapsed_ >= duration_ - kEpsilon); }

void ActionInstant::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    done_ = false;
}

void ActionInstant::step(float) {
    done_ = true;
    update(1.0f);
}

}  // namespace engine
