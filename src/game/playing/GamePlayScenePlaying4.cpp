/*
 * Runs the fourth playroom's toys: a digger that uncovers a house, a machine that blows bubbles to
 * pop, and an egg and a watermelon broken by hammers; rope and drum go to the shared playroom
 * code. A held tool goes through pick and dragOnto, then letGo on release or leave once its job is
 * done. Node opacities count the progress of digging and hammering, so reset and set-up must
 * restore their start values. Bubbles come from a step that schedules itself again, and bubbles
 * and birds remove themselves when their flight ends.
 */
#include "game/playing/GamePlayScenePlaying4.h"

#include <string>

#include "engine/particle/ParticleSystem.h"
#include "engine/scene/Sprite.h"
#include "engine/timeline/Timeline.h"

namespace {

using engine::Vec2;
using steps::call;
using steps::moveTo;
using steps::opacityNow;
using steps::run;
using steps::scaleTo;
using steps::wait;

constexpr Vec2 kMachinePlace{463, 90};
constexpr Vec2 kBubbleTargets[] = {{100, 800}, {300, 800}, {400, 800}, {500, 800}, {600, 800}, {700, 800}};
// One bird's flight: the growth time differs from bird to bird while the move takes kBirdFlight.
// The bird is removed when the longer of the two is over, so the one with 2.4 arrives at 2.0 s and
// goes at 2.4 s.
struct BirdFlight {
    float scaleTime;
    Vec2 target;
};
constexpr BirdFlight kBirdFlights[GamePlayScenePlaying4::kBirds] = {
    {2.4f, {700, 800}}, {2.3f, {300, 800}}, {2.1f, {400, 800}}, {2.0f, {100, 800}}};
constexpr float kBirdFlight = 2.0f;
constexpr int kFlyingZ = 20;
// From 0, 120 moves bring the house to 240 and the mud pile from 255 down to 15; the 121st move
// finishes. Neither value can wrap in its byte.
constexpr int kDigDone = 240, kDigStep = 2;
// 34 blows give 238, still below 240; the 35th gives 245 and the 36th breaks the toy. The largest
// possible sum, 239 + 7 = 246, fits a byte.
constexpr int kCrackDone = 240, kCrackStep = 7;

std::string picture(const char* folder, long index) { return folder + std::to_string(index) + ".png"; }

/// A tool of this room: it works at kToolWorks and leaves for kToolAway.
HeldTool tool(engine::Node* node, engine::Node* target, float pulseHigh, float pulseLow) {
    return {node, target, GamePlayScenePlaying4::kToolWorks, GamePlayScenePlaying4::kToolAway, 0.5f, pulseHigh,
            pulseLow, false};
}

/// One blow on the hidden opacity `counter` of a hammered toy; true once it
/// is full (the blow that finds it full breaks the toy).
bool hammered(engine::Node* counter) {
    if (!counter) return false;
    if (counter->getOpacity() >= kCrackDone) return true;
    opacityNow(counter, uint8_t(counter->getOpacity() + kCrackStep));
    return false;
}

}  // namespace

void GamePlayScenePlaying4::buildToys() {
    mud_ = node("mud");
    setShown(mud_, false);
    mudPile_ = mud_ ? engine::findNode(mud_, "mudPile") : nullptr;
    // The mud pile starts opaque and the house transparent; dig fades one out while the other
    // fades in.
    opacityNow(mudPile_, 255);
    house_ = mud_ ? engine::findNodeAs<engine::Sprite>(mud_, "house") : nullptr;
    opacityNow(house_, 0);
    digger_ = tool(node("digger"), node("dummyHouse"), 0.58f, 0.5f);
    setShown(digger_.target, false);
    spark_ = particle("sparkParticle");
    stopParticle(spark_);

    machine_ = node("bubbleMachine");
    setShown(machine_, false);
    // Just the position of this hidden node is used, as the place where bubbles start; birdStart_
    // below serves the birds likewise.
    bubbleStart_ = node("bubble");
    setShown(bubbleStart_, false);
    blast_ = particle("blastParticle");
    stopParticle(blast_);
    // Stays hidden: its use is to carry popBubbles' delayed hiding of the praise.
    praiseCarrier_ = node("swingBtn");
    setShown(praiseCarrier_, false);

    egg_ = engine::findNodeAs<engine::Sprite>(layoutRoot(), "egg");
    crack1_ = engine::findNodeAs<engine::Sprite>(layoutRoot(), "egg_crack1");
    crack2_ = crack1_ ? engine::findNodeAs<engine::Sprite>(crack1_, "egg_crack2") : nullptr;
    birdStart_ = node("bird");
    setShown(birdStart_, false);
    placeAt(birdStart_, {487, 145});
    hammer_ = tool(node("hammer"), egg_, 0.5f, 0.4f);
    eggBurst_ = particle("eggParticle");
    stopParticle(eggBurst_);

    melon_ = node("waterMelon");
    setShown(melon_, false);
    for (int i = 0; i < 4; ++i) {
        melonParts_[size_t(i)] = node("wPart" + std::to_string(i + 1));
        opacityNow(melonParts_[size_t(i)], 255);
        setShown(melonParts_[size_t(i)], false);
    }
    melonHammer_ = tool(node("hammer_0"), melon_, 0.5f, 0.4f);
    melonBurst_ = particle("watermelonParticle");
    stopParticle(melonBurst_);
}

bool GamePlayScenePlaying4::isToolHeld(int toy) const {
    switch (toy) {
        case Digging: return digger_.held;
        case Rope: return rope_.pulled;
        case Egg: return hammer_.held;
        case Drum: return drum_.sticks[0].held;
        case Watermelon: return melonHammer_.held;
        default: return false;
    }
}

void GamePlayScenePlaying4::resetPlay() {
    setShown(mud_, false);
    stopParticle(spark_);
    // Stops a pending hideTexts() from popBubbles, which could otherwise hide a text of the next
    // stage.
    halt(praiseCarrier_);
    setShown(praiseCarrier_, false);
    digger_.held = false;
    halt(machine_);
    setShown(machine_, false);
    opacityNow(mudPile_, 255);
    opacityNow(house_, 0);
    setShown(digger_.tool, false);
    halt(digger_.tool);
    placeAt(digger_.tool, kToolAway);
    setShown(egg_, false);
    setShown(crack1_, false);
    // A hammer still on its way back would otherwise land in the next stage.
    halt(hammer_.tool);
    placeAt(hammer_.tool, kToolAway);
    setShown(melon_, false);
    halt(melonHammer_.tool);
    placeAt(melonHammer_.tool, kToolAway);
    for (engine::Node* part : melonParts_) {
        opacityNow(part, 255);
        setShown(part, false);
    }
}

void GamePlayScenePlaying4::setUpStage(int toy) {
    switch (toy) {
        case Digging:
            if (house_) house_->setTexture(picture("scenes/playing4/house/", draw() % 3));
            setShown(mud_, true);
            setShown(digger_.tool, true);
            arrive(digger_);
            return;
        case Bubbles:
            // Drops an earlier bubble step first; left pending, it would run beside the new one
            // and blow extra bubbles.
            stopToySequences();
            if (engine::Timeline* t = secondLayoutTimeline()) t->gotoFrameAndPause(0);
            setShown(machine_, true);
            makeBubble();
            break;
        case Rope:
            setUpPull(rope_);
            break;
        case Egg: {
            setShown(egg_, true);
            opacityNow(egg_, 255);
            setShown(crack1_, false);
            // crack1_ counts the blows while hidden. A broken egg leaves it at 255, and without
            // this line the first blow would break the next egg.
            opacityNow(crack1_, 0);
            // One draw picks both the whole and the broken picture, so that the two match; crack2_
            // takes over crack1_'s texture.
            long r = draw() % 3;
            if (egg_) egg_->setTexture(picture("scenes/playing4/egg1/", r));
            if (crack1_) crack1_->setTexture(picture("scenes/playing4/eggBroken1/", r));
            if (crack2_ && crack1_) crack2_->setTexture(crack1_->getTexture());
            arrive(hammer_);
            return;
        }
        case Drum:
            setUpDrum(drum_, {-10, -35});
            break;
        case Watermelon:
            setShown(melon_, true);
            opacityNow(melon_, 255);
            // The first part is the melon's blow counter. resetPlay sets it to 255, which hammered
            // would take for full.
            opacityNow(melonParts_[0], 0);
            arrive(melonHammer_);
            return;
        default:
            return;
    }
    enableSceneTouch();
}

// --------------------------------------------------------------------- touches

void GamePlayScenePlaying4::toysBegan(const TouchPoint& point) {
    pick(digger_, digger_.tool, mud_, point);
    popBubbles(point);
    pick(hammer_, egg_, egg_, point);
    pick(melonHammer_, melon_, melon_, point);
}

void GamePlayScenePlaying4::toysMoved(const TouchPoint& point) {
    if (digger_.held && dragOnto(digger_.tool, digger_.target, point)) dig();
    for (HeldTool* t : {&hammer_, &melonHammer_}) {
        if (!t->held || !dragOnto(t->tool, t->target, point)) continue;
        // The looped animation starts when startLoopSound returns true, not on every move, which
        // would keep restarting it.
        if (startLoopSound("sounds/hammer.mp3"))
            if (engine::Timeline* toys = secondLayoutTimeline()) toys->play("hammerAni", true);
        if (t == &hammer_)
            crack();
        else
            split();
    }
}

void GamePlayScenePlaying4::dig() {
    if (!isActive(spark_)) restart(spark_);
    startLoopSound("sounds/rub.mp3");
    if (!house_ || !mudPile_) return;
    if (house_->getOpacity() < kDigDone) {
        opacityNow(house_, uint8_t(house_->getOpacity() + kDigStep));
        opacityNow(mudPile_, uint8_t(mudPile_->getOpacity() - kDigStep));
        return;
    }
    stopAllEffect();
    stopParticle(spark_);
    opacityNow(house_, 255);
    opacityNow(mudPile_, 0);
    Celebration();
    leave(digger_);
}

// Called for each move that brings the held hammer onto the egg, so a blow is a touch move;
// nothing but the hidden counter changes until the last one.
void GamePlayScenePlaying4::crack() {
    if (!hammered(crack1_)) return;
    stopAllEffect();
    restart(eggBurst_);
    opacityNow(egg_, 0);
    setShown(crack1_, true);
    opacityNow(crack1_, 255);
    playEffect("sounds/egg-crack.mp3", false);
    Celebration();
    if (engine::Timeline* t = secondLayoutTimeline()) t->gotoFrameAndPause(0);
    leave(hammer_);
    birdsFlyOut();
}

void GamePlayScenePlaying4::split() {
    if (!hammered(melonParts_[0])) return;
    stopAllEffect();
    restart(melonBurst_);
    setShown(melon_, false);
    for (engine::Node* part : melonParts_) {
        // Full opacity also turns the first part from a counter back into a picture.
        opacityNow(part, 255);
        setShown(part, true);
    }
    if (engine::Timeline* t = secondLayoutTimeline()) t->play("waterMelonAni", false);
    playEffect("sounds/egg-crack.mp3", false);
    Celebration();
    leave(melonHammer_);
}

void GamePlayScenePlaying4::releaseHammer(HeldTool& t, engine::ParticleSystem* burst) {
    // toysEnded calls this for both hammers. Without the test, any release would rewind the toy
    // timeline and cut off waterMelonAni.
    if (!t.held) return;
    stopParticle(burst);
    if (engine::Timeline* toys = secondLayoutTimeline()) toys->gotoFrameAndPause(0);
    letGo(t);
}

void GamePlayScenePlaying4::toysEnded(const TouchPoint&) {
    if (digger_.held) {
        stopParticle(spark_);
        letGo(digger_);
    }
    releaseHammer(hammer_, eggBurst_);
    releaseHammer(melonHammer_, melonBurst_);
}

// ------------------------------------------------------------ bubbles and birds

void GamePlayScenePlaying4::makeBubble() {
    // A shake cut off midway may leave the machine displaced, so it is put back before the next
    // one; otherwise the offsets could add up.
    halt(machine_);
    placeAt(machine_, kMachinePlace);
    engine::Sprite* bubble = engine::Sprite::create("scenes/bubble1/bubble1.png");
    bubble->setScale(0);
    // The start node sits in the layout and the bubble directly in the scene, so the place is
    // converted through world space.
    if (bubbleStart_) bubble->setPosition(convertToNodeSpace(bubbleStart_->getParent()->convertToWorldSpace(bubbleStart_->getPosition())));
    addChild(bubble, kFlyingZ);
    int slot = bubbleCounter_;
    bubbles_[size_t(slot)] = bubble;  // a bubble the slot held goes on flying, no longer tapped
    if (machine_) shakeNodeEase(machine_, 0, 10, 0.5f);
    Vec2 target = kBubbleTargets[draw() % 6];
    run(bubble, {steps::spawn({scaleTo(0.3f, 1.0f), moveTo(kBubbleFlight, target)}), call([this, bubble, slot] {
                     // Gone above the screen: it leaves the scene, and its slot with it.
                     if (bubbles_[size_t(slot)] == bubble) bubbles_[size_t(slot)] = nullptr;
                     // The slot is cleared before the removal, because popBubbles would otherwise
                     // test a sprite that has left the scene. If a newer bubble has taken the
                     // slot, it stays there.
                     bubble->removeFromParent();
                 })});
    // Schedules the next bubble and moves the slot index round the ring; the chain goes on until
    // the toy sequences are stopped.
    runToySequence({wait(kBubbleInterval), call([this] {
                        bubbleCounter_ = (bubbleCounter_ + 1) % kBubbleSlots;
                        makeBubble();
                    })});
}

void GamePlayScenePlaying4::popBubbles(const TouchPoint& point) {
    // The loop goes on after a hit, so overlapping bubbles pop together.
    for (engine::Sprite* bubble : bubbles_) {
        // A popped bubble is hidden and takes no more taps.
        if (!boxHolds(bubble, point.layer)) continue;
        playEffect("success_0.mp3", false);
        if (blast_) {
            // Takes the bubble's anchor point through world space, as the blast may hang under a
            // different parent.
            blast_->setPosition(blast_->getParent()->convertToNodeSpace(bubble->convertToWorldSpaceAR({0, 0})));
            blast_->resetSystem();
        }
        // The hidden bubble flies on and is removed by its own last step.
        bubble->setVisible(false);
        showNewText();
        stopAllEffect();
        Celebration();
        // The praise shows for a second; a newer pop's praise is not cut
        // short by the hide of an earlier one.
        halt(praiseCarrier_);
        run(praiseCarrier_, {wait(1.0f), call([this] { hideTexts(); })});
    }
}

// The picture is drawn once, so the birds from one egg look alike.
void GamePlayScenePlaying4::birdsFlyOut() {
    std::string file = picture("scenes/playing4/bird1/", draw() % 4);
    Vec2 start = birdStart_ ? convertToNodeSpace(birdStart_->getParent()->convertToWorldSpace(birdStart_->getPosition()))
                            : Vec2{487, 145};
    for (const BirdFlight& f : kBirdFlights) {
        engine::Sprite* bird = engine::Sprite::create(file);
        bird->setScale(0.5f);
        bird->setPosition(start);
        addChild(bird, kFlyingZ);
        ++birdsFlying_;
        run(bird, {steps::spawn({scaleTo(f.scaleTime, 1.0f), moveTo(kBirdFlight, f.target)}), call([this, bird] {
                       --birdsFlying_;
                       bird->removeFromParent();
                   })});
    }
}
