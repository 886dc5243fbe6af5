#pragma once
// Action base classes. An action changes its target node over time; it is run
// by Node::runAction and stepped once a frame by the ActionManager.
//
// Time: an action started at frame time T (in a call-back during a frame, or
// between frames after the frame at T) first advances with the next frame's dt,
// so an interval of length d ends on the first frame whose time is >= T + d
// (within 1e-6 s, so that 12 frames of 1/30 s end a 0.4 s delay). Every
// interval action ends exactly on its target value. Sequences pass the time
// left over by one step to the next, so call-backs due in one frame all run in
// that frame, in order.
#include <cstdint>

#include "engine/base/Ref.h"

namespace engine {

class Node;

class Action : public Ref {
public:
    ~Action() override;

    /// Binds the action to `target` and resets its progress; called by the
    /// ActionManager when the action starts (and by containers for their parts).
    virtual void startWithTarget(Node* target);
    /// Called once when the action ends or is removed; the target is unbound.
    virtual void stop();
    virtual bool isDone() const;
    /// Advances the action by `dt` seconds.
    virtual void step(float dt) = 0;
    /// Applies progress `t` in 0..1 (interval actions) to the target.
    virtual void update(float t);

    Node* getTarget() const { return target_; }
    /// The node the action was run on (stays set after stop()).
    Node* getOriginalTarget() const { return originalTarget_; }
    void setTag(int tag) { tag_ = tag; }
    int getTag() const { return tag_; }
    static constexpr int kInvalidTag = -1;

public:
    Action() = default;

protected:
    Node* target_ = nullptr;
    Node* originalTarget_ = nullptr;
    int tag_ = kInvalidTag;
};

/// An action with a known duration (seconds; 0 for instant actions).
class FiniteTimeAction : public Action {
public:
    float getDuration() const { return duration_; }
    void setDuration(float d) { duration_ = d; }

protected:
    float duration_ = 0;
};

/// An action that runs over a duration. update(t) receives elapsed / duration,
/// clamped to 0..1; it receives exactly 1 on the last step.
class ActionInterval : public FiniteTimeAction {
public:
    bool initWithDuration(float d);
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override;
    double getElapsed() const { return elapsed_; }
    /// Tolerance of the end test, in seconds.
    static constexpr double kEpsilon = 1e-6;

protected:
    double elapsed_ = 0;
    bool started_ = false;
};

/// An action that happens at once, on its first step.
class ActionInstant : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override { return done_; }

protected:
    bool done_ = false;
};

}  // namespace engine
