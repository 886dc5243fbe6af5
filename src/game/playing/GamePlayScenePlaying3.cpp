/*
 * Runs the third playroom's toys: a can poured over a growing plant, a swing, guitar strings, a
 * drum with two sticks and a roll that winds thread. setUpStage readies one toy and resetPlay puts
 * them away, while can_.held decides whether a move pours and a release sends the can back.
 * Progress lives in the nodes themselves: the scales of the plant and the thread are the counters.
 */
#include "game/playing/GamePlayScenePlaying3.h"

#include <string>

#include "engine/particle/ParticleSystem.h"
#include "engine/timeline/Timeline.h"

namespace {

using engine::Vec2;
using steps::call;
using steps::moveTo;
using steps::run;
using steps::wait;

constexpr int kSwingRest = 95;
// Rounded to float at each sum, 100 moves end just short of 1, so the 101st takes the plant to
// about 1.01 and the 102nd finds it full.
constexpr double kGrowth = 0.01;  // the plant, a pouring move
constexpr double kThreadStep = 0.1;
// Lies between the seventh step (0.7) and the eighth (0.8), so rounding in the 0.1 steps cannot
// shift the turn: the eighth tap ends the winding.
constexpr float kThreadFull = 0.75f;

/// `value` + `step` formed in double precision and stored as a float.
float grown(float value, double step) { return float(double(value) + step); }

}  // namespace

void GamePlayScenePlaying3::buildToys() {
    hint2_.build(layoutRoot(), "indication_2.csb", true, "indication2");

    mud_ = node("mud");
    setShown(mud_, false);
    plant_ = mud_ ? engine::findNode(mud_, "plant") : nullptr;
    if (plant_) plant_->setScale(0);
    can_ = {.tool = node("shower"), .works = kCanRest, .away = kCanGone, .scale = 0.9f, .pulseHigh = 0.95f,
            .pulseLow = 0.9f};
    setShown(can_.tool, false);
    canParticle_ = particleUnder(can_.tool, "showerParticle");
    stopParticle(canParticle_);
    // pour hands this hidden node to dragOnto as the place to water.
    can_.target = node("dummyPlant");
    setShown(can_.target, false);
    spark_ = particle("sparkParticle");
    stopParticle(spark_);

    buildPull(swing_, "swingBtn", "swingAni", kSwingRest);
    setShown(node("swing"), false);
    buildKeys(guitar_, "piano");
    roll_ = node("wollenRoll");
    setShown(roll_, false);
    thread_ = node("thread");
    setShown(thread_, false);
    if (thread_) thread_->setScale(0);

    for (int i = 1; i < kCharacters; ++i)
        if (engine::Node* patient = characterNode(i)) setShown(engine::findNode(patient, "nap2"), false);
}

void GamePlayScenePlaying3::resetPlay() {
    hint2_.hide();
    resetKeys(guitar_);
    setShown(mud_, false);
    setShown(can_.tool, false);
    halt(plant_);
    if (plant_) plant_->setScale(0);
    halt(can_.tool);
    if (can_.tool) {
        can_.tool->setRotation(kCanTilt);
        can_.tool->setPosition(kCanGone);
    }
    stopParticle(canParticle_);
    stopParticle(spark_);
    // Cleared so that a finger still down can neither pour nor send the can back after the reset.
    can_.held = false;
    resetPull(swing_);
    setShown(roll_, false);
    halt(roll_);
    halt(thread_);
    setShown(thread_, false);
    if (thread_) thread_->setScale(0);
}

void GamePlayScenePlaying3::setUpStage(int toy) {
    switch (toy) {
        case WateringCan:
            setShown(mud_, true);
            halt(plant_);
            if (plant_) plant_->setScale(0);
            setShown(can_.tool, true);
            if (can_.tool) can_.tool->setRotation(kCanTilt);
            arrive(can_);
            return;
        case Swing:
        case Rope:
            setUpPull(toy == Swing ? swing_ : rope_);
            break;
        case Guitar:
            setUpKeys(guitar_);
            break;
        case Drum:
            setUpDrum(drum_, {-10, -35});
            if (engine::Node* second = drum_.sticks[1].stick) hint2_.showAt(second->getPosition() + Vec2{-10, -35});
            break;
        case WoollenRoll:
            setShown(roll_, true);
            halt(roll_);
            halt(thread_);
            setShown(thread_, true);
            if (thread_) thread_->setScale(0);
            stopToySequences();
            unwinding_ = false;
            hintAt(roll_, {-10, -35});
            break;
        default:
            return;
    }
    enableSceneTouch();
}

// --------------------------------------------------------------------- touches

void GamePlayScenePlaying3::toysBegan(const TouchPoint& point) {
    keysBegan(guitar_, point);
    pick(can_, can_.tool, mud_, point);
    pullBegan(swing_, point);
    if (boxHolds(roll_, point.layer)) windRoll();
}

void GamePlayScenePlaying3::keyPlayed(int j) {
    playEffect("guitar_" + std::to_string(draw() % 5) + ".mp3", false);
    if (j % 2 == 0) Celebration();
}

// The first stick hides both hands, the second only its own.
void GamePlayScenePlaying3::stickPicked(int stick) {
    if (stick == 0) hint_.hide();
    hint2_.hide();
}

void GamePlayScenePlaying3::windRoll() {
    playEffect("pick.mp3", false);
    hint_.hide();
    hideTexts();
    disableSceneTouch();
    // The check at 1.3 s comes after the 0.8 s scaling has ended, so it reads the settled scale.
    // Being queued before the null test below, it reopens the gate even without a thread.
    runToySequence({wait(kRollLock), call([this] {
                        enableSceneTouch();
                        if (!thread_) return;
                        if (thread_->getScaleX() >= kThreadFull) unwinding_ = true;
                        // Rounding can carry the unwinding past zero, and a negative scale would
                        // mirror the thread, so it is set to exactly 0 and the next tap winds
                        // again.
                        if (thread_->getScaleX() <= 0) {
                            unwinding_ = false;
                            thread_->setScale(0);
                        }
                    })});
    if (!thread_) return;
    // unwinding_ holds what the check after the previous tap decided: at 0.8 it turned true, and
    // this tap goes to 0.7.
    double step = unwinding_ ? -kThreadStep : kThreadStep;
    // A fixed quarter turn a tap: the roll's angle never runs away.
    steps::start(roll_, steps::rotateBy(0.8f, unwinding_ ? -kRollTurn : kRollTurn));
    steps::start(thread_, steps::scaleTo(0.8f, grown(thread_->getScaleX(), step)));
}

void GamePlayScenePlaying3::toysMoved(const TouchPoint& point) {
    if (can_.held) pour(point);
}

void GamePlayScenePlaying3::pour(const TouchPoint& point) {
    if (!dragOnto(can_.tool, can_.target, point)) return;
    // Restarting on every move would keep the spray at its beginning, so it is started just when
    // idle.
    if (!isActive(canParticle_)) {
        restart(canParticle_);
        restart(spark_);
    }
    if (startLoopSound("sounds/shower.mp3")) can_.tool->setRotation(0);
    // Without a plant the can still sprays and sounds, but the pouring does not finish.
    if (!plant_) return;
    if (plant_->getScaleX() < 1.0f) {
        plant_->setScale(grown(plant_->getScaleX(), kGrowth), grown(plant_->getScaleY(), kGrowth));
        return;
    }
    stopAllEffect();
    stopParticle(spark_);
    plant_->setScale(1.0f);
    stopParticle(canParticle_);
    can_.tool->setRotation(kCanTilt);
    Celebration();
    leave(can_);
}

// A release before the plant is full keeps its scale, so the next pour goes on from there.
void GamePlayScenePlaying3::canBack() {
    stopParticle(canParticle_);
    can_.tool->setRotation(kCanTilt);
    stopParticle(spark_);
    letGo(can_);
}

void GamePlayScenePlaying3::toysEnded(const TouchPoint&) {
    if (can_.held) canBack();
    pullEnded(swing_);
}
