#pragma once
// The action kinds: moves, scales, rotations, fades, tints, delays, call-backs,
// a few instant changes, and the containers that combine actions (Sequence,
// Spawn, Repeat, RepeatForever). Easing wrappers are in Ease.h, frame
// animation in Animation.h.
//
// Factories return an autoreleased action; Node::runAction retains it. They
// return null only when memory runs out or an argument is unusable (a null
// inner action), which is logged. An action object runs on one node at a time
// and is a part of at most one container.
//
// Time: see Action.h. An action run on a node first advances in the frame after
// it was started; an interval of d seconds ends on the first frame at or past
// d (within 1e-6 s) and its last update sets the exact target value.
//
// Stacking: several actions on one node run side by side, stepped in the order
// they were started. The "To" kinds (MoveTo, ScaleTo, ScaleBy, RotateTo,
// FadeTo, TintTo) write an absolute value for their progress, so of two running
// on one node the one started later wins each frame. The "By" kinds that move
// (MoveBy, RotateBy) add the change since their last update to the current
// value, so they add up with each other and with whatever else moves the node.
//
// Values at a start: a kind reads its starting value (position, scale...) when
// it starts: a top-level action when run, a part of a Sequence when the
// sequence reaches it, a part of a Spawn when the spawn starts, a part of a
// Repeat at the start of every run.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <vector>

#include "engine/action/Action.h"
#include "engine/base/Color.h"
#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

namespace engine {

namespace detail {
/// The rule of the moving "By" kinds: the path shifts with whatever else
/// changed the value since the last update, so changes add up; alone it ends
/// exactly at start + delta.
template <class T>
struct RelativeChange {
    T start{}, previous{};
    void begin(T value) { start = previous = value; }
    /// The value for progress `t`, given the value now and the whole change.
    T at(T current, T delta, float t) {
        start += current - previous;
        previous = start + delta * t;
        return previous;
    }
};
}  // namespace detail

// ---------------------------------------------------------------- intervals

/// Moves the node in a straight line, at constant speed, to `position` in its
/// parent's space, over `duration` seconds.
class MoveTo : public ActionInterval {
public:
    static MoveTo* create(float duration, Vec2 position);
    bool init(float duration, Vec2 position);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    Vec2 from_, to_;
};

/// Moves the node by `delta` over `duration` seconds, at constant speed. It
/// adds its own change each frame to the node's current position, so two
/// MoveBy add up; alone it ends exactly at start + delta.
class MoveBy : public ActionInterval {
public:
    static MoveBy* create(float duration, Vec2 delta);
    bool init(float duration, Vec2 delta);
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    Vec2 delta_;
    detail::RelativeChange<Vec2> change_;
};

/// Scales the node to an absolute scale per axis over `duration` seconds.
class ScaleTo : public ActionInterval {
public:
    /// Both axes to `scale`.
    static ScaleTo* create(float duration, float scale);
    static ScaleTo* create(float duration, float scaleX, float scaleY);
    bool init(float duration, float scaleX, float scaleY);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    float fromX_ = 1, fromY_ = 1, toX_ = 1, toY_ = 1;
};

/// Scales the node to its scale at the start times `factor` (per axis), over
/// `duration` seconds; ends exactly at start * factor.
class ScaleBy : public ScaleTo {
public:
    static ScaleBy* create(float duration, float factor);
    static ScaleBy* create(float duration, float factorX, float factorY);
    bool init(float duration, float factorX, float factorY);
    void startWithTarget(Node* target) override;

private:
    float factorX_ = 1, factorY_ = 1;
};

/// Rotates the node to `degrees` (clockwise) over `duration` seconds, straight
/// from its current rotation: no wrapping, so 350 to 10 turns back 340 degrees.
class RotateTo : public ActionInterval {
public:
    static RotateTo* create(float duration, float degrees);
    bool init(float duration, float degrees);
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    float from_ = 0, to_ = 0;
};

/// Rotates the node by `degrees` (clockwise) over `duration` seconds; adds up
/// with other rotations like MoveBy.
class RotateBy : public ActionInterval {
public:
    static RotateBy* create(float duration, float degrees);
    bool init(float duration, float degrees);
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    float delta_ = 0;
    detail::RelativeChange<float> change_;
};

/// Changes the node's opacity to `opacity` (0..255) over `duration` seconds;
/// in between the value is rounded to the nearest step.
class FadeTo : public ActionInterval {
public:
    static FadeTo* create(float duration, uint8_t opacity);
    bool init(float duration, uint8_t opacity);
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    uint8_t from_ = 255, to_ = 255;
};

/// FadeTo 255.
class FadeIn : public FadeTo {
public:
    static FadeIn* create(float duration);
};

/// FadeTo 0.
class FadeOut : public FadeTo {
public:
    static FadeOut* create(float duration);
};

/// Changes the node's tint (Node::setColor) to (r, g, b) over `duration`
/// seconds, each channel rounded to the nearest step.
class TintTo : public ActionInterval {
public:
    static TintTo* create(float duration, uint8_t r, uint8_t g, uint8_t b);
    static TintTo* create(float duration, Color3B color);
    bool init(float duration, Color3B color);
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    Color3B from_, to_;
};

/// Does nothing for `duration` seconds (0 allowed): the pause of a sequence.
class DelayTime : public ActionInterval {
public:
    static DelayTime* create(float duration);
    bool init(float duration);
};

// ----------------------------------------------------------------- instants

/// Calls `callback` once, when it is reached. It does not run once it has been
/// stopped (Node::stopAllActions, also from an earlier call-back in the same
/// frame), nor while its node belongs to a scene that is leaving (the outgoing
/// scene of a fade). The node may be removed, or the scene changed, from the
/// call-back.
class CallFunc : public ActionInstant {
public:
    static CallFunc* create(std::function<void()> callback);
    bool init(std::function<void()> callback);
    void update(float t) override;

private:
    std::function<void()> callback_;
};

/// Makes the node visible.
class Show : public ActionInstant {
public:
    static Show* create();
    bool init() { return true; }
    void update(float t) override;
};

/// Makes the node invisible.
class Hide : public ActionInstant {
public:
    static Hide* create();
    bool init() { return true; }
    void update(float t) override;
};

/// Puts the node at `position` (parent's space).
class Place : public ActionInstant {
public:
    static Place* create(Vec2 position);
    bool init(Vec2 position);
    void update(float t) override;

private:
    Vec2 position_;
};

// --------------------------------------------------------------- containers

class CompositeAction;

namespace detail {
/// One part of a container: the action and where it lies in the container's
/// time. Parts of at most 1e-6 s are instant: they run once, when reached.
struct ActionPart {
    RefPtr<FiniteTimeAction> action;
    CompositeAction* composite = nullptr;  // the action, when it is a container
    double start = 0;
    double duration = 0;
    bool started = false;
    bool atEnd = false;

    ActionPart() = default;
    ActionPart(FiniteTimeAction* action, double start);
    bool instant() const { return duration <= ActionInterval::kEpsilon; }
    /// Starts the action on `target` (startWithTarget) unless it runs already.
    void begin(Node* target);
    /// Applies `local` seconds of the part's own time; within 1e-6 s of its
    /// start or end, exactly that. An instant part simply runs.
    void drive(double local);
    /// Stops the action if it was started.
    void end();
};
}  // namespace detail

/// Base of the actions made of parts. It keeps its time in seconds as a double
/// rather than as a 32-bit fraction, so the boundaries between parts stay
/// exact in long and nested containers. Stopped from inside one of its parts
/// (a call-back calling Node::stopAllActions), it returns at once: no later
/// part runs, in that frame or after.
class CompositeAction : public ActionInterval {
public:
    void step(float dt) override;
    /// Done once the time reaches getTotal() (within 1e-6 s).
    bool isDone() const override;
    /// Progress t (0..1; an easing curve may go outside and back) as
    /// seek(t * duration).
    void update(float t) override;
    /// Brings the parts to `seconds` from the start. Time may go back (easing):
    /// interval parts are then rewound, call-backs never run twice in one run.
    /// A curve below 0 carries the first interval parts back past their start
    /// (call-backs at the start still run on the first step); one past 1
    /// holds the end state.
    virtual void seek(double seconds) = 0;
    /// The duration in double precision (the sum or maximum of the parts').
    double getTotal() const { return total_; }

protected:
    using Part = detail::ActionPart;
    /// Parts from a list; a null entry is logged and skipped.
    static std::vector<Part> collect(const std::vector<FiniteTimeAction*>& actions, const char* kind,
                                     bool oneAfterAnother);

    double total_ = 0;
};

/// Runs its parts one after the other. The time one part leaves over in a
/// frame goes to the next, so parts due in one frame all run in that frame,
/// in order; zero-length parts (CallFunc, DelayTime(0)) take no time. An empty
/// sequence ends on its first step.
class Sequence : public CompositeAction {
public:
    static Sequence* create(std::initializer_list<FiniteTimeAction*> actions);
    static Sequence* create(const std::vector<FiniteTimeAction*>& actions);
    bool init(const std::vector<FiniteTimeAction*>& actions);
    void startWithTarget(Node* target) override;
    void stop() override;
    void seek(double seconds) override;

private:
    std::vector<Part> parts_;
    size_t current_ = 0;  // the first part not yet at its end
};

/// Runs its parts together; lasts as long as the longest. Shorter parts stay at
/// their end; instant parts run on the first step.
class Spawn : public CompositeAction {
public:
    static Spawn* create(std::initializer_list<FiniteTimeAction*> actions);
    static Spawn* create(const std::vector<FiniteTimeAction*>& actions);
    bool init(const std::vector<FiniteTimeAction*>& actions);
    void startWithTarget(Node* target) override;
    void stop() override;
    void seek(double seconds) override;

private:
    std::vector<Part> parts_;
};

/// Runs `action` `times` times in a row (restarted each run, so it reads its
/// starting values again); time left over by one run goes to the next. `times`
/// is unsigned: -1 gives 4294967295, practically forever; 0 ends at once. An
/// action of zero length runs once per step (once per frame when the Repeat is
/// run on a node, once in all when it is a part of another container), so it
/// never holds up a frame.
class Repeat : public CompositeAction {
public:
    static Repeat* create(FiniteTimeAction* action, unsigned times);
    bool init(FiniteTimeAction* action, unsigned times);
    void startWithTarget(Node* target) override;
    void stop() override;
    bool isDone() const override;
    void seek(double seconds) override;
    FiniteTimeAction* getInnerAction() const { return inner_.action.get(); }
    /// Runs finished so far.
    unsigned getRuns() const { return runs_; }

private:
    Part inner_;
    unsigned times_ = 1;
    unsigned runs_ = 0;
};

/// Runs `action` again and again until stopped; never done. Time left over by
/// one run goes to the next; an action of zero length runs once per frame.
class RepeatForever : public Action {
public:
    static RepeatForever* create(ActionInterval* action);
    bool init(ActionInterval* action);
    void startWithTarget(Node* target) override;
    void stop() override;
    bool isDone() const override { return false; }
    void step(float dt) override;
    ActionInterval* getInnerAction() const { return static_cast<ActionInterval*>(inner_.action.get()); }

private:
    detail::ActionPart inner_;
    double local_ = 0;  // seconds into the current run
};

}  // namespace engine
