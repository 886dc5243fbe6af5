/*
 * Runs a scene in which items dragged from a button bar are given to characters, with one table
 * row per scene kind supplying files, timings and rules. buildOwn wires the bar, the drag and two
 * timelines per character, and the end of the intro sets the scene ready. A touch then picks an
 * item, its moves test the receiving character's box, and deliver starts the response, which
 * closeDelivery ends on a timer. A release while the item is still held sends it back. Where a row
 * makes its pets wait, busy_ blocks a second delivery.
 */
#include "game/petbar/PetBarScene.h"

#include <string>

#include "engine/particle/ParticleSystem.h"
#include "engine/scene/Sprite.h"
#include "engine/timeline/LayoutLoader.h"
#include "engine/timeline/Timeline.h"
#include "framework/Steps.h"
#include "game/kit/BarIntro.h"

namespace {

constexpr const char* kRigs[4] = {"char_doctor.csb", "char_rabbit_0.csb", "char_dog_0.csb", "char_cat_0.csb"};

// Deliveries are indexed by item number, so their order must match the bar's buttons. Each gives
// the character, its action and that action's delay, the prop animation, the sound and whether it
// loops, the closing time and the closing sound.
constexpr PetBarRow kRows[] = {
    {.kind = SceneKind::Playing,
     .barFile = "playingBtn.csb",
     .picturePrefix = "playing/item_",
     .deliveries = {{
         {3, "play_0", 0, nullptr, "catMeow.mp3", false, 2.667f, nullptr},
         {2, "play_0", 0, nullptr, "frisbeeS.mp3", false, 3.5f, "dogW.mp3"},
         {1, "play_0", 0, nullptr, "star-particles-3.mp3", false, 3.83f, nullptr},
         {3, "play_1", 0, nullptr, "skatting-item-come.mp3", false, 2.0f, nullptr},
         {2, "play_1", 0, nullptr, "ball-move.mp3", false, 5.0f, nullptr},
         {1, "play_1", 0, nullptr, "baloon-filling.mp3", false, 3.667f, nullptr},
     }},
     .petsWait = false,
     .bananaButton = -1},
    {.kind = SceneKind::Eating,
     .barFile = "eatingBtn.csb",
     .picturePrefix = "eating/item_",
     .deliveries = {{
         {2, "eat_1", 0, nullptr, "drink.mp3", true, 3.337f, nullptr},
         {1, "eat_1", 0, nullptr, "rabbitEating_1.mp3", true, 3.337f, nullptr},
         {3, "eat_0", 0, "working_2", "drink.mp3", true, 2.16f, nullptr},
         {2, "eat_0", 0.5f, "working_1", "eating.mp3", true, 2.5f, nullptr},
         // The banana carried to the rabbit: the second half of the banana meal.
         {1, "eat_0", 0, nullptr, "rabbitEating_0.mp3", false, PetBarScene::kBananaEnds - PetBarScene::kBananaEats,
          nullptr},
         {3, "eat_1", 0, nullptr, "ice.mp3", true, 2.66f, nullptr},
     }},
     .petsWait = true,
     .bananaButton = 4},
};

// An unlisted kind falls back to the first row, so row_ is never null and is used without a test.
const PetBarRow& rowOf(SceneKind kind) {
    for (const PetBarRow& row : kRows)
        if (row.kind == kind) return row;
    return kRows[0];
}

std::string numbered(const char* prefix, int i) { return prefix + std::to_string(i); }

}  // namespace

PetBarScene::PetBarScene(SceneKind kind) : kind_(kind), row_(&rowOf(kind)) {}

// An index outside 0 to 3 gives null, which callers test before playing.
engine::Timeline* PetBarScene::actionTimeline(int i) const { return i >= 0 && i < 4 ? actions_[size_t(i)].get() : nullptr; }
engine::Timeline* PetBarScene::idleTimeline(int i) const { return i >= 0 && i < 4 ? idles_[size_t(i)].get() : nullptr; }

// ------------------------------------------------------------------ build step

bool PetBarScene::buildOwn() {
    engine::Node* root = layoutRoot();
    busy_.fill(false);

    // The hand keeps the look the layout gives it until the first release.
    engine::Node* hand = engine::findNode(root, "indication");
    // Read before hint_.build and put back after it, so that the build does not decide whether the
    // hand shows.
    bool handShown = hand && hand->isVisible();
    hint_.build(root, "indication.csb", false);
    steps::visibleNow(hand, handShown);

    engine::Node* bar = engine::findNode(root, "btns");
    barTimeline_ = engine::createTimeline(row_->barFile);
    if (bar) bar->runAction(barTimeline_.get());
    toggle_.attach(bar, barTimeline_.get(), kBarToggleQuiet);
    std::vector<engine::Node*> buttons;
    // A missing button is stored as null rather than skipped, so that position i still means item
    // i.
    for (int i = 0; i < kItems; ++i) buttons.push_back(bar ? engine::findNode(bar, numbered("item_", i)) : nullptr);
    drag_.attach(engine::findNodeAs<engine::Sprite>(root, "dumy"), buttons, frameParticle("moveParticle"),
                 row_->picturePrefix);

    if (row_->bananaButton >= 0) {
        if (engine::Node* prop = engine::findNode(root, "bannana")) {
            prop_ = engine::createTimeline("bannana.csb");
            prop->runAction(prop_.get());
        }
    }
    for (int i = 0; i < 4; ++i) {
        characters_[size_t(i)] = engine::findNode(root, numbered("char_", i));
        engine::Node* body = characters_[size_t(i)] ? engine::findNode(characters_[size_t(i)], "char") : nullptr;
        // Both timelines drive the same body but are separate objects, so the idle one can be
        // paused and later resumed around an action.
        actions_[size_t(i)] = engine::createTimeline(kRigs[i]);
        idles_[size_t(i)] = engine::createTimeline(kRigs[i]);
        if (body) {
            body->runAction(actions_[size_t(i)].get());
            body->runAction(idles_[size_t(i)].get());
        }
        idles_[size_t(i)]->play(i == 0 ? "mainAni" : "breathing", true);
    }
    rewards_.attach(*this, nullptr, 0, patientSounds(1));
    return true;
}

void PetBarScene::introSequence() {
    // Until the intro's call-back sets ready, touches skip the item buttons but still reach the
    // bar toggle.
    runBarIntro(this, barTimeline_.get(), layoutTimeline(), [this] { setReady(true); });
}

// --------------------------------------------------------------------- touches

bool PetBarScene::touchBeganOwn(const TouchPoint& point) {
    if (isReady()) {
        for (int i = 0; i < kItems; ++i) {
            engine::Node* b = drag_.button(i);
            if (drag_.isOut(i) || !boxHolds(b, inParentOf(b, point.world))) continue;
            // Pressing the banana while the rabbit is free starts the meal and does not end the
            // touch: the walk goes on to the later buttons and then the toggle. With the rabbit
            // busy, the same press picks the banana up. A row with -1 never matches.
            if (i == row_->bananaButton && !isPetBusy(kRabbit)) {
                bananaMeal();
                continue;
            }
            drag_.pick(i, point.world);
            return true;
        }
    }
    toggle_.tapAt(point.world, this, *this, nullptr, [this](bool busy) { setBusy(busy); });
    return true;
}

void PetBarScene::touchMovedOwn(const TouchPoint& point) {
    if (!drag_.isHeld()) return;
    drag_.follow(point.world);
    int item = drag_.current();
    const PetDelivery& d = row_->deliveries[size_t(item)];
    engine::Node* pet = character(d.pet);
    if (!pet || !pet->getBoundingBox().containsPoint(inParentOf(pet, point.world))) return;
    // The item stays in the hand over a busy pet, so a later move event can still deliver it once
    // the pet is free.
    if (row_->petsWait && isPetBusy(d.pet)) return;
    deliver(item);
}

void PetBarScene::deliver(int item) {
    const PetDelivery& d = row_->deliveries[size_t(item)];
    drag_.give();
    engine::Timeline* idle = idleTimeline(d.pet);
    engine::Timeline* action = actionTimeline(d.pet);
    if (idle) idle->pause();
    // Pets are numbered from 1 here because character 0 has no busy flag.
    if (row_->petsWait) busy_[size_t(d.pet - 1)] = true;
    if (d.prop && prop_) prop_->play(d.prop, false);
    playEffect(d.sound, d.soundLoops);
    engine::Node* picture = drag_.picture();
    auto startAction = steps::call([action, name = d.action] {
        if (action) action->play(name, false);
    });
    if (d.actionAt <= 0) {
        if (action) action->play(d.action, false);
        steps::run(picture, {steps::wait(d.closesAt), steps::call([this, item] { closeDelivery(item); })});
    } else {
        // closesAt counts from the drop, not from the action. Eating item 3 waits 0.5, starts
        // "working_1"'s matching "eat_0", then waits 2.5 - 0.5 = 2.0 before closing.
        steps::run(picture, {steps::wait(d.actionAt), startAction, steps::wait(d.closesAt - d.actionAt),
                             steps::call([this, item] { closeDelivery(item); })});
    }
}

void PetBarScene::closeDelivery(int item) {
    const PetDelivery& d = row_->deliveries[size_t(item)];
    drag_.comeBack(item);
    if (engine::Timeline* idle = idleTimeline(d.pet)) idle->resume();
    if (d.closingSound) playEffect(d.closingSound, false);
    if (row_->petsWait) busy_[size_t(d.pet - 1)] = false;
    rewards_.Celebration();
}

void PetBarScene::bananaMeal() {
    int button = row_->bananaButton;
    engine::Timeline* action = actionTimeline(kRabbit);
    engine::Timeline* idle = idleTimeline(kRabbit);
    // The meal is one timed sequence on the drag picture: prop and sounds first, the rabbit's
    // action at kBananaEats, the close at kBananaEnds.
    steps::run(drag_.picture(),
               {steps::call([this] {
                    busy_[kRabbit - 1] = true;
                    if (prop_) prop_->play("working_0", false);
                    playEffect("banana-working.mp3", false);
                    playEffect("jump_0.mp3", false);
                }),
                steps::wait(kBananaEats), steps::call([this, action] {
                    if (action) action->play("eat_0", false);
                    playEffect("rabbitEating_0.mp3", false);
                }),
                steps::wait(kBananaEnds - kBananaEats), steps::call([this, button, idle] {
                    // A banana picked during the meal keeps its button empty until it is back.
                    if (!drag_.isOut(button)) drag_.comeBack(button);
                    if (idle) idle->resume();
                    rewards_.celebrationSounds();
                    if (engine::ParticleSystem* burst = frameParticle("endScene")) burst->resetSystem();
                    // Cleared last, so until the meal has closed a banana press drags instead of
                    // starting a second meal.
                    busy_[kRabbit - 1] = false;
                })});
}

void PetBarScene::touchEndedOwn(const TouchPoint&) {
    if (!drag_.isHeld()) return;
    // Effects are stopped before the whoosh starts, since the other order would cut it off.
    stopAllEffect();
    playEffect("whooshOut.mp3", false);
    hint_.play("base", true);
    if (engine::Timeline* idle = idleTimeline(handOver())) idle->play("breathing", true);
    drag_.flyBack();
}
