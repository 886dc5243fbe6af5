/*
 * Drives the tool steps of a scene: a step is a record of a tool, its targets and callbacks, and
 * the chain interprets it by kind. Arming opens a step; began() turns a touch on an armed tool
 * into a held one, moved() carries it and tests the target, and ended() deals with a tool let go
 * too early. Success fires the step's callback, from which the next step can be armed. The armed
 * and held flags sit in slots of the chain, not in the steps, so steps with the same slot share
 * them. Call attach() first, as sounds and pulses do nothing without a scene.
 */
#include "game/kit/ToolStep.h"

#include <algorithm>
#include <cmath>

#include "engine/action/Actions.h"
#include "engine/base/Color.h"
#include "engine/base/Log.h"
#include "engine/particle/ParticleSystem.h"
#include "engine/platform/Random.h"
#include "engine/scene/Sprite.h"
#include "engine/timeline/LayoutLoader.h"
#include "screens/SceneFrame.h"

namespace {

constexpr float kReleaseMove = 0.2f;
constexpr float kTapShrink = 0.4f;
// Equal to kTapShrink, so touches come back about when the tapped target has shrunk away.
constexpr float kTapGate = 0.4f;
// The x a Choice picture gets while hidden; y is left alone, as choose() sets both again.
constexpr float kParkedX = -500;

// `point` has to be in the space of the node's parent, because that is where its bounding box
// lies. A null node holds nothing.
bool holds(const engine::Node* node, engine::Vec2 point) {
    return node && node->getBoundingBox().containsPoint(point);
}

/// `node`'s box carried into world space (the rectangle round its corners).
engine::Rect worldBox(const engine::Node* node) {
    engine::Rect box = node->getBoundingBox();
    const engine::Node* parent = node->getParent();
    if (!parent) return box;
    // The limits start inside out, so the first corner sets both. All four corners are needed
    // because a turned parent moves the extremes: a 1 by 1 box under a parent turned by 45 degrees
    // becomes about 1.41 wide.
    engine::Vec2 lo{1e30f, 1e30f}, hi{-1e30f, -1e30f};
    for (engine::Vec2 corner : {engine::Vec2{box.minX(), box.minY()}, engine::Vec2{box.maxX(), box.minY()},
                                engine::Vec2{box.minX(), box.maxY()}, engine::Vec2{box.maxX(), box.maxY()}}) {
        engine::Vec2 w = parent->convertToWorldSpace(corner);
        lo = {std::min(lo.x, w.x), std::min(lo.y, w.y)};
        hi = {std::max(hi.x, w.x), std::max(hi.y, w.y)};
    }
    return {lo, engine::Size(hi.x - lo.x, hi.y - lo.y)};
}

/// The overlap of two boxes in one space: world space for a tool that
/// follows the finger in its own parent's space.
bool overlapsIn(PointSpace space, const engine::Node* tool, const engine::Node* target) {
    if (space == PointSpace::Layer) return SceneFrame::boxesMeet(tool, target);
    return tool && target && worldBox(tool).intersectsRect(worldBox(target));
}

/// `to` takes `from`'s texture; a sprite that had none takes its rectangle too,
/// so that it gets a size.
void giveTexture(engine::Sprite* to, const engine::Node* from) {
    auto* source = dynamic_cast<const engine::Sprite*>(from);
    if (!to || !source) return;
    if (to->getTexture())
        to->setTexture(source->getTexture());
    else
        to->setSpriteFrame(source->getSpriteFrame());
}

void stopParticles(const ToolStep& step) {
    for (engine::ParticleSystem* p : step.particles)
        if (p) p->stopSystem();
}

}  // namespace

// --------------------------------------------------------------- rub progress

void RubProgress::build(engine::Node* layoutRoot) {
    bar_ = layoutRoot ? engine::findNode(layoutRoot, "bar") : nullptr;
    fill_ = bar_ ? engine::findNode(bar_, "bar1") : nullptr;
    if (bar_) bar_->setVisible(false);
}

bool RubProgress::advance(double increment, float* q) {
    if (!fill_) return false;
    float p = fill_->getScaleX();
    if (p >= 1.0f) return false;
    // Not capped at 1, so the last value can overshoot; overlayOpacity() does the limiting.
    float next = static_cast<float>(static_cast<double>(p) + increment);
    fill_->setScaleX(next);
    show();
    if (q) *q = next;
    return true;
}

void RubProgress::clear() {
    if (fill_) fill_->setScaleX(0);
    if (bar_) bar_->setVisible(false);
}

void RubProgress::show() {
    if (bar_) bar_->setVisible(true);
}

float RubProgress::value() const { return fill_ ? fill_->getScaleX() : 0.0f; }

uint8_t overlayOpacity(float q, bool reveals) {
    // At q = 0.25 a revealing overlay gets 63.75, cut to 63, and a fading one 191.25, cut to 191.
    // The limits below are needed because converting a float outside the range of uint8_t is
    // undefined.
    float v = reveals ? 255.0f * q : 255.0f - 255.0f * q;
    if (!(v > 0.0f)) return 0;  // NaN too
    if (v >= 255.0f) return 255;
    return static_cast<uint8_t>(v);  // truncation
}

// One pulse serves both for arming and for the arrival home. As `release` is set, ended() also
// adds the pause and the onHome call to the way back.
ToolStep pulsedStep(const char* name, StepKind kind, engine::Node* tool, engine::Node* target, engine::Vec2 home,
                    StepPulse pulse, std::optional<engine::Vec2> hint) {
    return ToolStep{.name = name,
                    .kind = kind,
                    .tool = tool,
                    .target = target,
                    .home = home,
                    .arming = pulse,
                    .release = pulse,
                    .hintOffset = hint};
}

ToolStep rubStep(const char* name, engine::Node* tool, engine::Node* target, engine::Vec2 home, StepPulse pulse,
                 engine::Vec2 hint, const char* sound) {
    ToolStep s = pulsedStep(name, StepKind::Rub, tool, target, home, pulse, hint);
    s.loopSound = sound;
    return s;
}

// ------------------------------------------------------------------ the chain

void ToolChain::attach(SceneFrame& scene) {
    scene_ = &scene;
    engine::Node* root = scene.layoutRoot();
    progress_.build(root);
    for (int i = 0; i < 3; ++i) {
        explosions_[size_t(i)] =
            root ? engine::findNodeAs<engine::ParticleSystem>(root, "explosion_" + std::to_string(i)) : nullptr;
        if (explosions_[size_t(i)]) explosions_[size_t(i)]->stopSystem();
    }
}

// A step with a bad slot is still stored, so the returned reference is valid; setArmed() simply
// ignores its slot. The count starts at 0 whatever the caller filled in.
ToolStep& ToolChain::add(ToolStep step) {
    if (step.kind != StepKind::Parts && !validSlot(step.slot))
        engine::logf(engine::LogPriority::Error, "toolstep", "step '%s': slot %d is outside 0..%d; it never arms",
                     step.name, step.slot, kSlots - 1);
    // The flags for parts are indexed by part number without a further check, so no step may hold
    // more than kParts.
    if (step.parts.size() > size_t(kParts)) {
        engine::logf(engine::LogPriority::Error, "toolstep", "step '%s': %zu parts, only the first %d are used",
                     step.name, step.parts.size(), kParts);
        step.parts.resize(size_t(kParts));
    }
    step.count = 0;
    steps_.push_back(std::move(step));
    return steps_.back();
}

// A Parts step ignores its slot: one armed part is enough to call it armed. These part flags
// belong to the chain and are common to its Parts steps.
bool ToolChain::isArmed(const ToolStep& step) const {
    if (step.kind != StepKind::Parts) return armed(step.slot);
    for (size_t k = 0; k < step.parts.size(); ++k)
        if (partArmed_[k]) return true;
    return false;
}

bool ToolChain::isHeld(const ToolStep& step) const {
    if (step.kind != StepKind::Parts) return held(step.slot);
    for (size_t k = 0; k < step.parts.size(); ++k)
        if (partHeld_[k]) return true;
    return false;
}

// Keeps the rule that a held slot is armed. Disarming therefore also takes the tool out of the
// hand, and ended() will then neither stop anything nor send it home.
void ToolChain::setArmed(int slot, bool on) {
    if (!validSlot(slot)) return;
    armed_[size_t(slot)] = on;
    if (!on) held_[size_t(slot)] = false;
}

void ToolChain::setHeld(int slot, bool on) {
    if (validSlot(slot)) held_[size_t(slot)] = on && armed_[size_t(slot)];
}

void ToolChain::play(const std::string& file, bool loop) {
    if (scene_ && !file.empty()) scene_->playEffect(file, loop);
}

void ToolChain::pulse(engine::Node* node, const std::optional<StepPulse>& p) {
    if (scene_ && node && p) scene_->scaleUpDown(node, p->duration, p->up, p->down);
}

engine::Vec2 ToolChain::toolPoint(const ToolStep& step, const TouchPoint& point) const {
    return step.toolSpace == PointSpace::Parent ? SceneFrame::inParentOf(step.tool, point.world) : point.layer;
}

// A step with pickups never falls back to the target hint. While carrying it shows the fixed
// carryHint; otherwise the hint stands by the pickup that `count` selects, so after one counted
// drop it is at pickups[1].
void ToolChain::showHint(const ToolStep& step) {
    if (!step.pickups.empty()) {
        if (step.phase == PickupPhase::Carrying) {
            if (step.carryHint) hint_.showAt(*step.carryHint);
        } else if (step.hintOffset && size_t(step.count) < step.pickups.size() && step.pickups[size_t(step.count)]) {
            hint_.showAt(step.pickups[size_t(step.count)]->getPosition() + *step.hintOffset);
        }
        return;
    }
    if (!step.hintOffset) return;
    const engine::Node* from = step.hintFrom ? step.hintFrom : step.target;
    if (from) hint_.showAt(from->getPosition() + *step.hintOffset);
}

// ------------------------------------------------------------------- arming

void ToolChain::arm(ToolStep& step) {
    // `count` is left as it is, so countDrop() can arm a step again without losing its place.
    // Parts are armed all together, hidden ones included; began() lets only visible ones be
    // picked.
    switch (step.kind) {
        case StepKind::TapCounter:
            for (engine::Node* t : step.targets) pulse(t, step.arming);
            setArmed(step.slot, true);
            break;
        case StepKind::Parts:
            for (size_t k = 0; k < step.parts.size(); ++k) {
                pulse(step.parts[k].part, step.arming);
                partArmed_[k] = true;
            }
            break;
        case StepKind::Choice:
            setArmed(step.slot, true);
            break;
        default:
            pulse(step.tool, step.arming);
            setArmed(step.slot, true);
            break;
    }
}

void ToolChain::disarm(ToolStep& step) {
    if (step.kind != StepKind::Parts) {
        setArmed(step.slot, false);
        return;
    }
    for (size_t k = 0; k < step.parts.size(); ++k) partArmed_[k] = partHeld_[k] = false;
}

// dropped() leaves a CountedDrop disarmed and uncounted; this call counts it and either arms it
// again or ends it. The old count is compared, so the step takes limit + 2 drops: with a limit of
// 2 the counts 0, 1 and 2 arm again and the fourth drop calls onDone.
void ToolChain::countDrop(ToolStep& step) {
    int old = step.count;
    step.count = old + 1;
    if (old <= step.limit) {
        arm(step);  // the tool pulses where it was dropped
        return;
    }
    if (step.onDone) step.onDone();
}

// Only a taking in progress can become carrying, so a call in another phase changes nothing.
void ToolChain::carry(ToolStep& step) {
    if (step.phase == PickupPhase::Taking) step.phase = PickupPhase::Carrying;
}

void ToolChain::burstExplosion() {
    long r = engine::Random::getInstance()->lrand48();
    // The index needs a number that is not negative: r = 7 gives explosion 1.
    if (engine::ParticleSystem* p = explosions_[size_t(r % 3)]) p->resetSystem();
}

// The effects are stopped first; the other way round, the completion sound would be silenced too.
void ToolChain::completionCue() {
    if (!scene_) return;
    scene_->stopAllEffect();
    burstExplosion();
    play("sounds/completion.mp3", false);
}

// ----------------------------------------------------------------- handlers

void ToolChain::began(const StepOrder& order, const TouchPoint& point) {
    // The touch goes on to the later steps even after one has taken it. If a callback arms a step
    // further down the order, that step can react to the same touch.
    for (ToolStep* s : order)
        if (s) began(*s, point);
}

void ToolChain::moved(const StepOrder& order, const TouchPoint& point) {
    for (ToolStep* s : order)
        if (s) moved(*s, point);
}

void ToolChain::ended(const StepOrder& order) {
    for (ToolStep* s : order)
        if (s) ended(*s);
}

void ToolChain::began(ToolStep& step, const TouchPoint& point) {
    switch (step.kind) {
        case StepKind::Drop:
        case StepKind::Rub:
        case StepKind::CountedDrop:
        case StepKind::SpotRub:
            if (armed(step.slot) && holds(step.tool, toolPoint(step, point))) pick(step);
            break;
        case StepKind::TimedTap:
            if (armed(step.slot) && holds(step.tool, toolPoint(step, point))) {
                // Cleared before onDone, so a callback that arms this slot again is not overruled.
                if (step.disarmOnTap) setArmed(step.slot, false);
                if (step.onDone) step.onDone();
            }
            break;
        case StepKind::TapCounter:
            // Armed is tested before each target: the last tap disarms the rest.
            for (engine::Node* t : step.targets) {
                if (!armed(step.slot)) break;
                if (holds(t, SceneFrame::inParentOf(t, point.world))) tapTarget(step, t);
            }
            break;
        case StepKind::Choice:
            for (engine::Node* icon : step.targets) {
                if (!armed(step.slot)) break;
                if (holds(icon, SceneFrame::inParentOf(icon, point.world))) choose(step, icon, point);
            }
            // A choice stays open after a picture has been applied: the slot is still armed and
            // another icon can be tried. Touching the tick, which applyChoice() shows, is what
            // closes the step.
            if (armed(step.slot) && step.tick && step.tick->isVisible() &&
                holds(step.tick, SceneFrame::inParentOf(step.tick, point.world))) {
                play(step.pickSound, false);
                step.tick->setVisible(false);
                setArmed(step.slot, false);
                if (step.onDone) step.onDone();
            }
            break;
        case StepKind::Parts:
            for (size_t k = 0; k < step.parts.size(); ++k) {
                engine::Node* part = step.parts[k].part;
                // A part waiting for its revealAt is armed but hidden, so visibility is what keeps
                // it from being picked early.
                if (partArmed_[k] && part && part->isVisible() &&
                    holds(part, SceneFrame::inParentOf(part, point.world))) {
                    pickPart(step, int(k));
                    if (step.onePartPerTouch) break;
                }
            }
            break;
    }
}

void ToolChain::moved(ToolStep& step, const TouchPoint& point) {
    switch (step.kind) {
        case StepKind::Drop:
        case StepKind::Rub:
        case StepKind::CountedDrop: {
            if (!held(step.slot) || !step.tool) return;
            step.tool->setPosition(step.followSpace == PointSpace::Parent ? SceneFrame::inParentOf(step.tool, point.world)
                                                                          : point.layer);
            // Called after the move, so whatever follows the tool sees its new place.
            if (follow_) follow_();
            // With pickups the trip has two stages, a pickup and then the target, and both are
            // judged by box contact instead of the step's own test.
            if (step.kind == StepKind::CountedDrop && !step.pickups.empty()) {
                movedCounted(step);
                return;
            }
            // BoxOverlap looks at the tool's box, the other test at the finger itself.
            bool passes = step.test == DropTest::BoxOverlap
                              ? overlapsIn(step.followSpace, step.tool, step.target)
                              : holds(step.target, step.zoneSpace == PointSpace::Parent
                                                       ? SceneFrame::inParentOf(step.target, point.world)
                                                       : point.layer);
            if (!passes) return;  // a rub's sound and particles go on, the bar keeps its value
            if (step.kind == StepKind::Rub)
                rub(step);
            else
                dropped(step);
            return;
        }
        case StepKind::SpotRub:
            if (!held(step.slot) || !step.tool) return;
            step.tool->setPosition(point.layer);
            if (follow_) follow_();
            rubSpots(step);
            return;
        case StepKind::Choice: {
            if (!held(step.slot) || !step.tool) return;
            step.tool->setPosition(point.layer);
            if (follow_) follow_();
            if (!step.zones.empty()) {
                // Every zone holding the finger takes the picture, also after the first.
                for (const ChoiceZone& z : step.zones)
                    if (holds(z.zone, SceneFrame::inParentOf(z.zone, point.world))) applyChoiceTo(step, z);
                return;
            }
            engine::Vec2 p = step.zoneSpace == PointSpace::Parent ? SceneFrame::inParentOf(step.target, point.world)
                                                                  : point.layer;
            if (holds(step.target, p)) applyChoice(step);
            return;
        }
        case StepKind::Parts: {
            int k = partInHand_;
            // partInHand_ belongs to the chain, so it is checked against this step's list, which
            // may be shorter than that of the step it was set for.
            if (!partHeld(k) || size_t(k) >= step.parts.size()) return;
            engine::Node* part = step.parts[size_t(k)].part;
            if (!part) return;
            part->setPosition(SceneFrame::inParentOf(part, point.world));
            if (follow_) follow_();
            engine::Vec2 p = step.zoneSpace == PointSpace::Parent ? SceneFrame::inParentOf(step.target, point.world)
                                                                  : point.layer;
            if (holds(step.target, p)) placePart(step, k);
            return;
        }
        case StepKind::TapCounter:
        case StepKind::TimedTap:
            return;
    }
}

void ToolChain::ended(ToolStep& step) {
    switch (step.kind) {
        case StepKind::Drop:
        case StepKind::Rub:
        case StepKind::CountedDrop:
        case StepKind::SpotRub: {
            // A tool that reached its target was disarmed there and is no longer held, so only an
            // unfinished one gets past this. It stays armed and can be picked up again.
            if (!held(step.slot)) return;
            releaseCommon(step);
            held_[size_t(step.slot)] = false;
            // The loop has just been stopped along with the other effects; without this, contact()
            // would take it for running and the next rub would be silent.
            loopSound_ = false;
            if (step.pose && step.tool) step.tool->setRotation(step.pose->rest);
            if (step.onRelease) step.onRelease();
            if (!step.tool) return;
            // The pulse and onHome follow only when `release` is set. With a releasePause of 0.3
            // they come 0.5 s after the release, 0.2 s of it for the move. The callback gets
            // copies of the pulse and of onHome, so later changes to the step do not reach it.
            std::vector<engine::FiniteTimeAction*> back{engine::MoveTo::create(kReleaseMove, step.home)};
            if (step.release) {
                engine::Node* tool = step.tool;
                StepPulse p = *step.release;
                std::function<void()> home = step.onHome;
                back.push_back(engine::DelayTime::create(step.releasePause));
                back.push_back(engine::CallFunc::create([this, tool, p, home] {
                    pulse(tool, p);
                    if (home) home();
                }));
            }
            step.tool->runAction(engine::Sequence::create(back));
            return;
        }
        case StepKind::Choice:
            if (!held(step.slot)) return;
            releaseCommon(step);
            held_[size_t(step.slot)] = false;
            if (step.onRelease) step.onRelease();
            // The picture is only a copy of the icon, so it vanishes instead of flying home.
            if (step.tool) {
                step.tool->setVisible(false);
                step.tool->setPositionX(kParkedX);
            }
            return;
        case StepKind::Parts: {
            int k = partInHand_;
            if (!partHeld(k) || size_t(k) >= step.parts.size()) return;
            releaseCommon(step);
            partHeld_[size_t(k)] = false;
            if (step.onRelease) step.onRelease();
            const StepPart& part = step.parts[size_t(k)];
            if (part.part) part.part->runAction(engine::MoveTo::create(kReleaseMove, part.home));
            return;
        }
        case StepKind::TapCounter:
        case StepKind::TimedTap:
            return;
    }
}

// This silences the whole scene, not just the step's own loop.
void ToolChain::releaseCommon(ToolStep& step) {
    if (!step.hintStaysOnRelease) hint_.hide();
    if (scene_) scene_->stopAllEffect();
    stopParticles(step);
}

// ------------------------------------------------------------------- rules

void ToolChain::pick(ToolStep& step) {
    play(step.pickSound, false);
    // A pulse or a move home may still be running, and the move would pull the tool away from the
    // finger.
    if (step.stopActionsOnPick && step.tool) step.tool->stopAllActions();
    if (step.pickRotation && step.tool) step.tool->setRotation(*step.pickRotation);
    held_[size_t(step.slot)] = true;
    showHint(step);
    if (step.onPick) step.onPick();
}

void ToolChain::dropped(ToolStep& step) {
    hint_.hide();
    step.phase = PickupPhase::Empty;
    play(step.dropSound, false);
    // Done before the callbacks, so that they can arm the same slot again. It also ends the hold,
    // which leaves the tool where it was dropped when the finger lifts.
    setArmed(step.slot, false);
    if (step.kind == StepKind::CountedDrop) {
        // The count passed is the one before this drop, 0 for the first; countDrop() raises it.
        if (step.onDrop) step.onDrop(step.count);
        return;
    }
    if (step.onDone) step.onDone();
}

void ToolChain::movedCounted(ToolStep& step) {
    // The phases go Empty, Taking, Carrying and back to Empty in dropped(). While Taking, moves
    // have no effect here; the step waits for carry().
    if (step.phase == PickupPhase::Empty) {
        engine::Node* zone = size_t(step.count) < step.pickups.size() ? step.pickups[size_t(step.count)] : nullptr;
        if (!SceneFrame::boxesMeet(step.tool, zone)) return;
        // Guarded at once: the shrunk zone still meets the tool until the
        // scene's sequence has it carry.
        step.phase = PickupPhase::Taking;
        zone->setScale(0);
        hint_.hide();
        if (step.onTake) step.onTake(step.count);
        return;
    }
    if (step.phase == PickupPhase::Carrying && SceneFrame::boxesMeet(step.tool, step.target)) dropped(step);
}

void ToolChain::contact(ToolStep& step) {
    // The first emitter speaks for all of them. They are restarted only once it is idle, since a
    // reset on each move would keep starting them over.
    if (!step.particles.empty() && step.particles.front() && !step.particles.front()->isActive()) {
        if (step.beforeParticles) step.beforeParticles();
        for (engine::ParticleSystem* p : step.particles)
            if (p) p->resetSystem();
    }
    // Loop sound, contact pose and onContact come once per stretch of rubbing, until a release or
    // the completion clears the flag. The flag is set even when the step names no sound.
    if (!loopSound_) {
        loopSound_ = true;
        play(step.loopSound, true);
        if (step.pose && step.tool) step.tool->setRotation(step.pose->contact);
        if (step.onContact) step.onContact();
    }
}

void ToolChain::rubSpots(ToolStep& step) {
    if (!scene_ || !step.collider) return;
    engine::Rect reach = scene_->getChildRect(step.tool, step.collider);
    // Several spots under the collider in one move each advance the bar.
    for (size_t k = 0; k < step.targets.size(); ++k) {
        engine::Node* spot = step.targets[k];
        if (!spot || !reach.intersectsRect(spot->getBoundingBox())) continue;
        spot->setScale(0);
        hint_.hide();
        progress_.show();
        // marks[k] belongs to targets[k]; the list may be shorter or have gaps.
        if (k < step.marks.size() && step.marks[k]) step.marks[k]->setColor(engine::Color3B::white());
        contact(step);
        if (!progress_.advance(step.increment)) {
            completeRub(step);
            // The bar has been cleared and onDone may have armed another step, so going on would
            // add progress that belongs to no rub.
            return;
        }
        ++step.count;
    }
}

// Progress counts move events on the target, not distance. The move that fills the bar does not
// end the rub; the next one does, when advance() refuses.
void ToolChain::rub(ToolStep& step) {
    hint_.hide();
    progress_.show();
    contact(step);
    float q = 0;
    if (!progress_.advance(step.increment, &q)) {
        completeRub(step);
        return;
    }
    for (const StepOverlay& o : step.overlays)
        if (o.node) o.node->setOpacity(overlayOpacity(q, o.reveals));
}

void ToolChain::completeRub(ToolStep& step) {
    setArmed(step.slot, false);
    if (step.pose && step.tool) step.tool->setRotation(step.pose->rest);
    // Set outright, because the last step may not land on the end value, and a bar without a fill
    // completes with no steps at all.
    for (const StepOverlay& o : step.overlays)
        if (o.node) o.node->setOpacity(o.reveals ? 255 : 0);
    for (engine::Node* mark : step.marks)
        if (mark) mark->setColor(engine::Color3B::white());
    // The sound, bar, loop flag and particles are all reset before onDone, so a rub or a sound
    // started from there begins fresh and is not cut off.
    if (scene_) scene_->stopAllEffect();
    progress_.clear();
    loopSound_ = false;
    stopParticles(step);
    if (step.onDone) step.onDone();
}

void ToolChain::tapTarget(ToolStep& step, engine::Node* target) {
    // Ends the arming pulse, which also works on the scale and would fight the shrinking.
    target->stopAllActions();
    if (!step.particles.empty() && step.particles.front()) {
        // The position is copied unconverted, so emitter and target need to share a parent space.
        step.particles.front()->setPosition(target->getPosition());
        step.particles.front()->resetSystem();
    }
    play(step.tapSound, false);
    target->runAction(engine::ScaleTo::create(kTapShrink, 0));
    ++step.count;
    // The target can still be hit while it shrinks, so touches are shut off to keep a double tap
    // from counting twice. With three targets the first two taps reopen them after 0.4 s; the
    // third leaves that to onDone.
    if (scene_) scene_->disableSceneTouch();
    if (step.count >= int(step.targets.size())) {
        setArmed(step.slot, false);
        if (step.onDone) step.onDone();  // its sequence reopens the gate
        return;
    }
    if (SceneFrame* scene = scene_)
        scene->runAction(engine::Sequence::create(
            {engine::DelayTime::create(kTapGate), engine::CallFunc::create([scene] { scene->enableSceneTouch(); })}));
}

void ToolChain::choose(ToolStep& step, engine::Node* icon, const TouchPoint& point) {
    play(step.pickSound, false);
    if (step.tool) {
        step.tool->setVisible(true);
        step.tool->setPosition(point.layer);
        giveTexture(dynamic_cast<engine::Sprite*>(step.tool), icon);
    }
    // The slot stays armed while held, so a further icon under the same point also gets its turn
    // and replaces the picture.
    held_[size_t(step.slot)] = true;
    showHint(step);
    if (step.onPick) step.onPick();
}

// The caller has checked that the tool exists and is held. Only the hold ends here: further moves
// of this touch are ignored, but the step stays armed for another choice.
void ToolChain::applyChoice(ToolStep& step) {
    if (step.tick) step.tick->setVisible(true);
    hint_.hide();
    step.tool->setVisible(false);
    step.tool->setPositionX(kParkedX);
    for (engine::Sprite* d : step.displays) giveTexture(d, step.tool);
    play("sounds/completion.mp3", false);
    burstExplosion();
    held_[size_t(step.slot)] = false;
}

void ToolChain::applyChoiceTo(ToolStep& step, const ChoiceZone& z) {
    // Transparent but still in the hit test, which looks only at the box, so a later choice can
    // land on the same zone.
    if (z.zone) z.zone->setOpacity(0);
    if (z.display) {
        z.display->setVisible(true);
        giveTexture(z.display, step.tool);
    }
    applyChoice(step);
}

void ToolChain::pickPart(ToolStep& step, int k) {
    play(step.pickSound, false);
    if (step.stopActionsOnPick) step.parts[size_t(k)].part->stopAllActions();
    partHeld_[size_t(k)] = true;
    partInHand_ = k;
    showHint(step);
    if (step.onPick) step.onPick();
}

void ToolChain::placePart(ToolStep& step, int k) {
    hint_.hide();
    play(step.dropSound, false);
    // Both flags go, so the part cannot be picked again and ended() does not fly it home.
    partArmed_[size_t(k)] = partHeld_[size_t(k)] = false;
    const StepPart& part = step.parts[size_t(k)];
    part.part->setVisible(false);
    if (part.twin) part.twin->setVisible(true);
    ++step.count;
    // With revealAt = 2 a part appears when the second one is placed; 0 means it is not revealed
    // here.
    for (const StepPart& later : step.parts)
        if (later.revealAt > 0 && later.revealAt == step.count && later.part) later.part->setVisible(true);
    if (step.count >= int(step.parts.size()) && step.onDone) step.onDone();
}
