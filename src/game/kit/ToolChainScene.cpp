/*
 * Ties a tool chain to a scene: it builds the characters and steps, passes touches to the chain
 * and runs the shared closing sequences. Steps live in the chain, while a table of pointers by
 * slot serves the lookups here. Characters must be built before the patient's timeline can be
 * used, and steps added before an order names them.
 */
#include "game/kit/ToolChainScene.h"

#include <string>
#include <utility>

#include "engine/action/Actions.h"
#include "engine/timeline/LayoutLoader.h"
#include "engine/timeline/Timeline.h"

const ToolStep* ToolChainScene::stepIfAdded(int slot) const {
    return slot >= 0 && slot < ToolChain::kSlots ? steps_[size_t(slot)] : nullptr;
}

bool ToolChainScene::isArmed(int slot) const {
    const ToolStep* s = stepIfAdded(slot);
    // A slot without a record falls back to the chain's own flag for that number.
    return s ? chain_.isArmed(*s) : chain_.armed(slot);
}

bool ToolChainScene::isHeld(int slot) const {
    const ToolStep* s = stepIfAdded(slot);
    return s ? chain_.isHeld(*s) : chain_.held(slot);
}

int ToolChainScene::countOf(int slot) const {
    const ToolStep* s = stepIfAdded(slot);
    return s ? s->count : 0;
}

engine::Node* ToolChainScene::characterNode(int i) const {
    return i >= 0 && i < kCharacters ? characters_[size_t(i)].node : nullptr;
}

engine::Timeline* ToolChainScene::characterTimeline(int i) const {
    // Before the build the reference is empty, so this gives null for a valid number too.
    return i >= 0 && i < kCharacters ? characters_[size_t(i)].second.get() : nullptr;
}

// ------------------------------------------------------------------ build step

void ToolChainScene::attachChain(const char* hintFile) {
    chain_.attach(*this);
    chain_.hint().build(layoutRoot(), hintFile, true);
}

void ToolChainScene::buildCharacters(const std::array<const char*, kCharacters>& rigs, bool doctorShown,
                                     const char* idle) {
    CharactersShown shown = doctorShown ? CharactersShown::PatientAndDoctor : CharactersShown::PatientOnly;
    characters_ = buildRoomCharacters(layoutRoot(), rigs, handOver(), {.shown = shown, .idle = idle});
    // Comes after characters_ is filled, because patientTimeline reads it. The idle name becomes a
    // std::string here, so it must not be null.
    rewards_.attach(*this, patientTimeline(), handOver(), patientSounds(area_), idle);
}

ToolStep& ToolChainScene::addStep(int slot, ToolStep record) {
    // Overwrites whatever slot the record came with, so the chain and the table agree on the
    // number.
    record.slot = slot;
    ToolStep& added = chain_.add(std::move(record));
    if (slot >= 0 && slot < ToolChain::kSlots) steps_[size_t(slot)] = &added;
    return added;
}

StepOrder ToolChainScene::order(std::initializer_list<int> slots) {
    StepOrder o;
    // The order keeps pointers to the records, and step does not check for an empty slot.
    for (int s : slots) o.push_back(&step(s));
    return o;
}

// --------------------------------------------------------------------- touches

bool ToolChainScene::touchBeganOwn(const TouchPoint& point) {
    chain_.began(beganOrder_, point);
    // Claimed even when no step reacted to the touch.
    return true;
}

void ToolChainScene::touchMovedOwn(const TouchPoint& point) { chain_.moved(movedOrder_, point); }

void ToolChainScene::touchEndedOwn(const TouchPoint&) {
    // Hidden before the walk, so a hint that a step shows while ending stays visible.
    chain_.hint().hide();
    chain_.ended(endedOrder_);
}

// ------------------------------------------------------------------- sequences

void ToolChainScene::cueAndHappy() {
    chain_.completionCue();
    happyAni();
}

void ToolChainScene::finishOnTool(ToolStep& s, engine::Vec2 spot, std::function<void()> cue,
                                  std::vector<engine::FiniteTimeAction*> rest) {
    // The cue runs 0.7 s after the start (0.2 + 0.5), and the actions of `rest` follow it.
    std::vector<engine::FiniteTimeAction*> steps{engine::MoveTo::create(0.2f, spot), engine::DelayTime::create(0.5f),
                                                 engine::CallFunc::create(std::move(cue))};
    steps.insert(steps.end(), rest.begin(), rest.end());
    // The tool carries the whole sequence; without one, neither the cue nor `rest` runs.
    if (s.tool) s.tool->runAction(engine::Sequence::create(steps));
}
