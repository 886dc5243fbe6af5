/*
 * Turns frame time into changes on a node, through intervals that blend from a start value,
 * instants that act once, and containers that run other actions. Containers keep a clock in
 * seconds and pass it to seek or a run loop, which begins, drives and ends their parts through
 * ActionPart; nested containers are sought the same way. A part's update may run a call-back that
 * stops the whole action. That clears target_, so containers test it after driving a part and
 * before going on to another.
 */
#include "engine/action/Actions.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace engine {
namespace {

constexpr double kEps = ActionInterval::kEpsilon;

// Exact at t == 1, so every interval ends on its target.
float mix(float from, float to, float t) { return t == 1.0f ? to : from + (to - from) * t; }

// Progress from an easing curve can leave 0..1, so the value is clamped before the cast: 0 to 255
// at 1.1 gives 280.5 and is held at 255. Halves round away from zero, so 255 to 128 at 0.5 gives
// 192.
uint8_t mixByte(uint8_t from, uint8_t to, float t) {
    float v = mix(float(from), float(to), t);
    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 255.0f)));
}

// Runs whole runs of `part` that `local` seconds cover (at most `limit`, at
// least 1), restarting it for each; leaves `local` as the time into the run in
// progress. A part of zero length runs exactly once. Returns the runs finished;
// stops early once `owner` has been stopped by a call-back.
unsigned runWhole(Action& owner, detail::ActionPart& part, double& local, unsigned limit) {
    // Zero length would never use up any of local, so this case is kept out of the loop below.
    if (part.instant()) {
        part.begin(owner.getTarget());
        part.drive(0);
        if (!owner.getTarget()) return 0;
        part.end();
        return 1;
    }
    unsigned n = 0;
    // With a 0.3 s part and local at 0.7 this finishes two runs and leaves 0.1. The tolerance can
    // leave local a hair below 0, which callers clamp. The first begin does nothing if a run is
    // already in progress, so that run is finished instead of restarted.
    while (n < limit && local >= part.duration - kEps) {
        part.begin(owner.getTarget());
        part.drive(part.duration);
        // The owner's stop has already ended the part, so the interrupted run is not counted and
        // nothing more is touched.
        if (!owner.getTarget()) return n;
        part.end();
        local -= part.duration;
        ++n;
    }
    return n;
}

}  // namespace

// ---------------------------------------------------------------- intervals

MoveTo* MoveTo::create(float duration, Vec2 position) { return makeAutoreleased<MoveTo>(duration, position); }

bool MoveTo::init(float duration, Vec2 position) {
    to_ = position;
    return initWithDuration(duration);
}

// The start position is read here and not in init, so a move inside a sequence sets off from where
// the earlier parts left the node.
void MoveTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (target) from_ = target->getPosition();
}

void MoveTo::update(float t) {
    if (!target_) return;
    target_->setPosition(mix(from_.x, to_.x, t), mix(from_.y, to_.y, t));
}

MoveBy* MoveBy::create(float duration, Vec2 delta) { return makeAutoreleased<MoveBy>(duration, delta); }

bool MoveBy::init(float duration, Vec2 delta) {
    delta_ = delta;
    return initWithDuration(duration);
}

void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (target) change_.begin(target->getPosition());
}

void MoveBy::update(float t) {
    // The node's present position is read again at each update and passed to change_, unlike
    // MoveTo, which works only from the position it read at the start.
    if (target_) target_->setPosition(change_.at(target_->getPosition(), delta_, t));
}

ScaleTo* ScaleTo::create(float duration, float scale) { return makeAutoreleased<ScaleTo>(duration, scale, scale); }

ScaleTo* ScaleTo::create(float duration, float scaleX, float scaleY) {
    return makeAutoreleased<ScaleTo>(duration, scaleX, scaleY);
}

bool ScaleTo::init(float duration, float scaleX, float scaleY) {
    toX_ = scaleX;
    toY_ = scaleY;
    return initWithDuration(duration);
}

void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (!target) return;
    fromX_ = target->getScaleX();
    fromY_ = target->getScaleY();
}

void ScaleTo::update(float t) {
    if (!target_) return;
    target_->setScale(mix(fromX_, toX_, t), mix(fromY_, toY_, t));
}

ScaleBy* ScaleBy::create(float duration, float factor) { return makeAutoreleased<ScaleBy>(duration, factor, factor); }

ScaleBy* ScaleBy::create(float duration, float factorX, float factorY) {
    return makeAutoreleased<ScaleBy>(duration, factorX, factorY);
}

bool ScaleBy::init(float duration, float factorX, float factorY) {
    factorX_ = factorX;
    factorY_ = factorY;
    return initWithDuration(duration);
}

// The base start must come first because it reads the present scale, from which the end is
// derived: scale 2 with factor 1.5 ends at 3. Each restart multiplies again, so a second run goes
// from 3 to 4.5.
void ScaleBy::startWithTarget(Node* target) {
    ScaleTo::startWithTarget(target);
    toX_ = fromX_ * factorX_;
    toY_ = fromY_ * factorY_;
}

RotateTo* RotateTo::create(float duration, float degrees) { return makeAutoreleased<RotateTo>(duration, degrees); }

bool RotateTo::init(float duration, float degrees) {
    to_ = degrees;
    return initWithDuration(duration);
}

void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (target) from_ = target->getRotation();
}

void RotateTo::update(float t) {
    // A plain numeric blend that does not look for the shorter way round: from 350 to 10 the node
    // turns back through 340 degrees.
    if (target_) target_->setRotation(mix(from_, to_, t));
}

RotateBy* RotateBy::create(float duration, float degrees) { return makeAutoreleased<RotateBy>(duration, degrees); }

bool RotateBy::init(float duration, float degrees) {
    delta_ = degrees;
    return initWithDuration(duration);
}

void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (target) change_.begin(target->getRotation());
}

void RotateBy::update(float t) {
    if (target_) target_->setRotation(change_.at(target_->getRotation(), delta_, t));
}

FadeTo* FadeTo::create(float duration, uint8_t opacity) { return makeAutoreleased<FadeTo>(duration, opacity); }

bool FadeTo::init(float duration, uint8_t opacity) {
    to_ = opacity;
    return initWithDuration(duration);
}

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (target) from_ = target->getOpacity();
}

void FadeTo::update(float t) {
    if (target_) target_->setOpacity(mixByte(from_, to_, t));
}

FadeIn* FadeIn::create(float duration) { return makeAutoreleased<FadeIn>(duration, uint8_t{255}); }

FadeOut* FadeOut::create(float duration) { return makeAutoreleased<FadeOut>(duration, uint8_t{0}); }

TintTo* TintTo::create(float duration, uint8_t r, uint8_t g, uint8_t b) {
    return makeAutoreleased<TintTo>(duration, Color3B{r, g, b});
}

TintTo* TintTo::create(float duration, Color3B color) { return makeAutoreleased<TintTo>(duration, color); }

bool TintTo::init(float duration, Color3B color) {
    to_ = color;
    return initWithDuration(duration);
}

void TintTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (target) from_ = target->getColor();
}

void TintTo::update(float t) {
    if (!target_) return;
    target_->setColor({mixByte(from_.r, to_.r, t), mixByte(from_.g, to_.g, t), mixByte(from_.b, to_.b, t)});
}

DelayTime* DelayTime::create(float duration) { return makeAutoreleased<DelayTime>(duration); }

bool DelayTime::init(float duration) { return initWithDuration(duration); }

// ----------------------------------------------------------------- instants

CallFunc* CallFunc::create(std::function<void()> callback) {
    return makeAutoreleased<CallFunc>(std::move(callback));
}

bool CallFunc::init(std::function<void()> callback) {
    callback_ = std::move(callback);
    return true;
}

void CallFunc::update(float) {
    // An empty std::function would throw when called, so it is skipped.
    if (!target_ || !callback_) return;
    Scene* scene = target_->getScene();
    // Once the node's scene is leaving, the call-back is dropped. A node without a scene still
    // gets its call.
    if (scene && scene->isLeaving()) return;
    // Nothing of this action is used after the call, since the call-back may stop it.
    callback_();
}

Show* Show::create() { return makeAutoreleased<Show>(); }

void Show::update(float) {
    if (target_) target_->setVisible(true);
}

Hide* Hide::create() { return makeAutoreleased<Hide>(); }

void Hide::update(float) {
    if (target_) target_->setVisible(false);
}

Place* Place::create(Vec2 position) { return makeAutoreleased<Place>(position); }

bool Place::init(Vec2 position) {
    position_ = position;
    return true;
}

void Place::update(float) {
    if (target_) target_->setPosition(position_);
}

// --------------------------------------------------------------- containers

namespace detail {

// The cast yields null for a plain action, and that decides whether drive uses seek or update.
ActionPart::ActionPart(FiniteTimeAction* a, double at)
    : action(a), composite(dynamic_cast<CompositeAction*>(a)), start(at) {
    // A container is asked for its total instead of its float duration, which keeps rounding out
    // of the start times added up in collect. A negative duration counts as 0.
    duration = composite ? composite->getTotal() : std::max(0.0, double(a->getDuration()));
}

// Calling this on a running part does nothing, so callers can begin before every drive without the
// start values being read again.
void ActionPart::begin(Node* target) {
    if (started) return;
    started = true;
    action->startWithTarget(target);
}

void ActionPart::drive(double local) {
    if (instant()) {
        action->update(1.0f);
        return;
    }
    // Within the tolerance of either end, the exact end: a run restarted with
    // a rounding-sized leftover starts exactly at 0.
    if (std::fabs(local) <= kEps) local = 0;
    // Close to the end counts as the end: 0.2999995 s of a 0.3 s part gives progress 1 and so the
    // exact end value. Times outside the part are passed on unclamped, which lets an easing curve
    // overshoot.
    const bool atTheEnd = std::fabs(local - duration) <= kEps;
    if (composite) {
        composite->seek(atTheEnd ? duration : local);
    } else {
        action->update(atTheEnd ? 1.0f : static_cast<float>(local / duration));
    }
}

// Clears the flag so that the next begin binds the action afresh. An action that is already
// unbound is not stopped a second time.
void ActionPart::end() {
    if (!started) return;
    started = false;
    if (action->getTarget()) action->stop();
}

}  // namespace detail

void CompositeAction::step(float dt) {
    elapsed_ += dt;
    // Time beyond the total is cut off here, so the last step lands exactly on the end.
    seek(elapsed_ >= total_ - kEps ? total_ : elapsed_);
}

bool CompositeAction::isDone() const { return started_ && elapsed_ >= total_ - kEps; }

// Used when progress comes from outside instead of from step. A curve may send values beyond 0..1:
// 1.2 on a total of 0.5 s seeks to 0.6 s.
void CompositeAction::update(float t) { seek(t == 1.0f ? total_ : double(t) * total_); }

// Gives each part its start time. Durations 0.3, 0.2 and 0.2 start at 0, 0.3 and 0.5 when run one
// after another, and all at 0 otherwise.
std::vector<CompositeAction::Part> CompositeAction::collect(const std::vector<FiniteTimeAction*>& actions,
                                                            const char* kind, bool oneAfterAnother) {
    std::vector<Part> parts;
    parts.reserve(actions.size());
    double at = 0;
    for (FiniteTimeAction* a : actions) {
        // A skipped null takes up no time, so the parts after it start as if it were not in the
        // list.
        if (!a) {
            logf(LogPriority::Error, "engine", "%s: a null action in the list is skipped", kind);
            continue;
        }
        parts.emplace_back(a, oneAfterAnother ? at : 0.0);
        if (oneAfterAnother) at += parts.back().duration;
    }
    return parts;
}

Sequence* Sequence::create(std::initializer_list<FiniteTimeAction*> actions) {
    return create(std::vector<FiniteTimeAction*>(actions));
}

Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions) {
    return makeAutoreleased<Sequence>(actions);
}

bool Sequence::init(const std::vector<FiniteTimeAction*>& actions) {
    parts_ = collect(actions, "Sequence", true);
    // An empty list has a total of 0 and is done after its first step.
    total_ = parts_.empty() ? 0.0 : parts_.back().start + parts_.back().duration;
    duration_ = static_cast<float>(total_);
    return true;
}

// Parts are reset but not begun. Each begins when time reaches it, so it reads the node as the
// earlier parts left it. Clearing atEnd lets instants fire again on a new run.
void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    for (Part& p : parts_) {
        p.end();
        p.atEnd = false;
    }
    current_ = 0;
}

void Sequence::stop() {
    for (Part& p : parts_) p.end();
    CompositeAction::stop();
}

// Moves to time t from wherever the last seek left off. With parts of 0.3, 0.2 and 0.2 s, seeking
// from the start to 0.6 drives the first two to their ends in order, then the third to 0.1 s.
void Sequence::seek(double t) {
    if (!target_) return;
    const size_t n = parts_.size();
    // A curve below 0 still reaches the parts at the very start (call-backs
    // first in the sequence run on the first step); only the first interval
    // part follows it back.
    const double reached = std::max(t, 0.0);
    // Forward: bring every part whose end is reached to its end, in order.
    while (current_ < n && reached >= parts_[current_].start + parts_[current_].duration - kEps) {
        Part& p = parts_[current_];
        // An instant that ran before time turned back is still marked, so it is passed over
        // without running twice.
        if (!p.atEnd) {
            p.begin(target_);
            p.atEnd = true;
            p.drive(p.duration);
            if (!target_) return;  // a call-back stopped this sequence
        }
        // The finished part stays started, so if time turns back it still has the start values it
        // read the first time.
        ++current_;
    }
    // Backward (an easing curve turning back): rewind what time went back before.
    while (current_ > 0 && reached < parts_[current_ - 1].start + parts_[current_ - 1].duration - kEps) {
        // The later part is put back to its own start before the earlier one takes over. Going
        // from 0.35 back to 0.25 drives the second part to 0, then the first to 0.25 s.
        if (current_ < n && parts_[current_].started && !parts_[current_].instant()) {
            parts_[current_].drive(0);
            if (!target_) return;
        }
        --current_;
        // Instants keep their mark, because a call-back cannot be undone and must not fire again
        // on the way forward.
        if (!parts_[current_].instant()) parts_[current_].atEnd = false;
    }
    // Past the total no part is left to drive, so a curve that overshoots holds the end values.
    if (current_ < n && !parts_[current_].instant()) {
        Part& p = parts_[current_];
        p.begin(target_);
        p.drive(t - p.start);
    }
}

Spawn* Spawn::create(std::initializer_list<FiniteTimeAction*> actions) {
    return create(std::vector<FiniteTimeAction*>(actions));
}

Spawn* Spawn::create(const std::vector<FiniteTimeAction*>& actions) { return makeAutoreleased<Spawn>(actions); }

bool Spawn::init(const std::vector<FiniteTimeAction*>& actions) {
    parts_ = collect(actions, "Spawn", false);
    total_ = 0;
    // The longest part sets the length: 0.3 and 0.5 s together take 0.5 s.
    for (const Part& p : parts_) total_ = std::max(total_, p.duration);
    duration_ = static_cast<float>(total_);
    return true;
}

void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    for (Part& p : parts_) {
        p.end();
        p.atEnd = false;
        // All parts begin here, before any is driven, so each reads the node as it was before its
        // siblings changed it.
        p.begin(target);
    }
}

void Spawn::stop() {
    for (Part& p : parts_) p.end();
    CompositeAction::stop();
}

void Spawn::seek(double t) {
    if (!target_) return;
    for (Part& p : parts_) {
        // Instants run on the first seek, whatever t is, and once per start.
        if (p.instant()) {
            if (p.atEnd) continue;
            p.atEnd = true;
            p.drive(0);
        } else if (t >= p.duration - kEps) {
            // A part that has reached its end is left alone while longer ones go on, so it does
            // not keep writing its end value to the node.
            if (p.atEnd) continue;
            p.atEnd = true;
            p.drive(p.duration);
        } else {
            // Time may have turned back from the end, so the mark is cleared and the end will be
            // applied again.
            p.atEnd = false;
            p.drive(t);
        }
        if (!target_) return;
    }
}

Repeat* Repeat::create(FiniteTimeAction* action, unsigned times) { return makeAutoreleased<Repeat>(action, times); }

bool Repeat::init(FiniteTimeAction* action, unsigned times) {
    if (!action) {
        logLine(LogPriority::Error, "engine", "Repeat: no action to repeat");
        return false;
    }
    inner_ = Part(action, 0);
    times_ = times;
    // A 0.7 s action repeated 3 times totals 2.1 s. The float duration is only a rounded copy of
    // this total.
    total_ = inner_.instant() ? 0.0 : inner_.duration * times;
    duration_ = static_cast<float>(total_);
    return true;
}

void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    inner_.end();
    runs_ = 0;
}

void Repeat::stop() {
    inner_.end();
    CompositeAction::stop();
}

// Counts runs instead of time. When stepped directly, an instant action makes one run a step, so
// three repeats take three steps although the total is 0.
bool Repeat::isDone() const { return started_ && runs_ >= times_; }

void Repeat::seek(double t) {
    // With every run done there is nothing to seek. This also keeps the unsigned times_ - runs_
    // below from being 0, as runWhole needs a limit of at least 1.
    if (!target_ || runs_ >= times_) return;
    // Time into the run in progress: with a 0.5 s action, two runs finished and t at 1.2, this is
    // 0.2.
    double local = inner_.instant() ? 0.0 : t - double(runs_) * inner_.duration;
    runs_ += runWhole(*this, inner_, local, times_ - runs_);
    // An instant action has no time inside a run, so there is nothing left to drive.
    if (!target_ || runs_ >= times_ || inner_.instant()) return;
    inner_.begin(target_);
    // Only the first run follows a curve below its start.
    inner_.drive(runs_ > 0 ? std::max(local, 0.0) : local);
}

RepeatForever* RepeatForever::create(ActionInterval* action) { return makeAutoreleased<RepeatForever>(action); }

bool RepeatForever::init(ActionInterval* action) {
    if (!action) {
        logLine(LogPriority::Error, "engine", "RepeatForever: no action to repeat");
        return false;
    }
    inner_ = detail::ActionPart(action, 0);
    return true;
}

// Ending the part first makes the next step begin it anew, even if the last use broke off in the
// middle of a run.
void RepeatForever::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    inner_.end();
    local_ = 0;
}

void RepeatForever::stop() {
    inner_.end();
    Action::stop();
}

void RepeatForever::step(float dt) {
    if (!target_) return;
    if (inner_.instant()) {
        // Limited to one run a step, since an action of zero length would otherwise repeat without
        // end inside a single frame.
        runWhole(*this, inner_, local_, 1);
        return;
    }
    local_ += dt;
    // A long frame can finish several runs, so their call-backs are not lost: 1.2 s on a 0.5 s
    // action makes two runs and carries 0.2 s into the third.
    runWhole(*this, inner_, local_, UINT_MAX);
    if (!target_) return;
    inner_.begin(target_);
    // The end tolerance can leave local_ slightly negative, and the new run must not start before
    // its beginning.
    inner_.drive(std::max(local_, 0.0));
}

}  // namespace engine
