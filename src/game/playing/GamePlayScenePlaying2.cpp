/*
 * Runs the second playroom's toys: two balls that patients chase and kick away, piano keys and a
 * pen that colours a picture; rope and drum are handed to the shared playroom code. A throw passes
 * through startThrow, kickAway and tryAgain as timed steps, with the touch gate closed from the
 * tap to the kick. penHeld_ ties the pen's touch phases together: a move colours and a release
 * returns the pen just while it is set.
 */
#include "game/playing/GamePlayScenePlaying2.h"

#include "engine/particle/ParticleSystem.h"
#include "engine/timeline/Timeline.h"

namespace {

using engine::Vec2;
using steps::call;
using steps::moveTo;
using steps::rotateBy;
using steps::run;
using steps::scaleTo;
using steps::spawn;
using steps::start;
using steps::wait;

engine::ActionInterval* cubicOut(engine::ActionInterval* inner) { return steps::eased<engine::EaseCubicOut>(inner); }

// By the text index drawn at the throw.
constexpr Vec2 kLanding[] = {{505, 387}, {431, 387}, {560, 388}, {478, 434}};
// The y of -232 lies below kOffScreenY (-100), which tryAgain tests before it brings a ball back.
constexpr Vec2 kKickAway[] = {{163, -232}, {789, -232}, {446, -232}, {199, -232}};
// Each place is the landing of the same index moved by (-93, -31), so the panda stops beside the
// ball: (505, 387) gives (412, 356). Change the two tables together.
constexpr Vec2 kPandaRuns[] = {{412, 356}, {338, 356}, {467, 357}, {385, 403}};
constexpr Vec2 kLanding2[] = {{336, 458}, {770, 360}, {216, 414}, {455, 542}};
constexpr Vec2 kLlamaRuns{657, 314};
constexpr Vec2 kBounce2{618, 526};

constexpr Vec2 kPenRest{135, 115};
// The parked places lie 500 below the shown ones: 115 - 500 = -385 here, 153 - 500 = -347 for the
// picture.
constexpr Vec2 kPenParked{135, -385};
constexpr Vec2 kPenGone{141, -400};
constexpr Vec2 kShapeShown{444, 153};
constexpr Vec2 kShapeParked{444, -347};
constexpr float kBallScale = 0.8f, kBall2Scale = 0.5f;

constexpr int kPanda = 3, kLlama = 2;

}  // namespace

void GamePlayScenePlaying2::buildToys() {
    ball_ = node("ball");
    tryAgain_ = node("tryAgain");
    setShown(tryAgain_, false);
    ball2_ = node("ball2");
    buildKeys(piano_, "piano");
    zoomInShape_ = node("zoomInShape");
    shape_ = zoomInShape_ ? engine::findNode(zoomInShape_, "shape_0") : nullptr;
    if (shape_) shape_->setOpacity(0);
    dummyShape_ = node("dummyShape");
    setShown(dummyShape_, false);
    pen_ = node("pen");
}

void GamePlayScenePlaying2::resetPlay() {
    setShown(tryAgain_, false);
    for (engine::Node* ball : {ball_, ball2_}) {
        placeAt(ball, kBallParked);
        halt(ball);
    }
    resetKeys(piano_);
    setShown(zoomInShape_, false);
    placeAt(zoomInShape_, kShapeParked);
    halt(pen_);
    run(pen_, {moveTo(0.5f, kPenParked)});
}

void GamePlayScenePlaying2::ballUp(engine::Node* ball, float scale) {
    halt(ball);
    // This path opens the gate at its own end, 0.1 + 0.5 + 0.5 + 0.5 = 1.6 s after the start,
    // which is why setUpStage returns early for both balls.
    run(ball, {wait(0.1f), moveTo(0.5f, kBallStart), scaleTo(0.5f, scale), wait(0.5f), call([this, ball] {
                   hintAt(ball, {-18, -20});
                   enableSceneTouch();
               })});
}

void GamePlayScenePlaying2::setUpStage(int toy) {
    switch (toy) {
        case Ball:
            ballUp(ball_, kBallScale);
            return;
        case SecondBall:
            ballUp(ball2_, kBall2Scale);
            return;
        case Rope:
            setUpPull(rope_);
            break;
        case Piano:
            setUpKeys(piano_);
            break;
        case Drum:
            setUpDrum(drum_, {10, -35});
            break;
        case Colouring:
            setShown(zoomInShape_, true);
            placeAt(zoomInShape_, kShapeShown);
            halt(pen_);
            setShown(pen_, true);
            run(pen_, {moveTo(0.5f, kPenRest)});
            if (pen_) scaleUpDown(pen_, 0.3f, 1.1f, 1.0f);
            if (shape_) shape_->setOpacity(0);
            stopToySequences();
            hintAt(dummyShape_, {10, -35});
            hint_.hide();
            break;
        default:
            return;
    }
    enableSceneTouch();
}

// --------------------------------------------------------------------- touches

void GamePlayScenePlaying2::toysBegan(const TouchPoint& point) {
    if (boxHolds(ball_, point.layer)) throwBall();
    if (boxHolds(ball2_, point.layer)) throwSecondBall();
    keysBegan(piano_, point);
    if (stageOpen(Colouring) && boxHolds(pen_, point.layer)) {
        playEffect("pick.mp3", false);
        // Ends the pulse and any move still bringing the pen in, which would pull against the
        // finger.
        pen_->stopAllActions();
        penHeld_ = true;
        hintAt(dummyShape_, {10, -35});
    }
}

// kickAway reopens the gate, so a ball can be tapped while it is still leaving. The old motion and
// the pending tryAgain are therefore dropped before the new flight starts.
void GamePlayScenePlaying2::startThrow(engine::Node* ball) {
    playEffect("pick.mp3", false);
    hideTexts();
    disableSceneTouch();
    halt(ball);
    stopToySequences();
    hint_.hide();
    showNewText();
    setShown(tryAgain_, false);
}

void GamePlayScenePlaying2::throwBall() {
    startThrow(ball_);
    // Copied because the delayed steps need the index of this throw, while textIndex_ may change
    // with a later text.
    int r = textIndex_;
    start(ball_, cubicOut(spawn({rotateBy(1.0f, kThrowTurn), scaleTo(1.0f, 0.3f), moveTo(1.0f, kLanding[r])})));
    start(characterNode(kPanda), spawn({scaleTo(1.0f, 0.16f), moveTo(1.0f, kPandaRuns[r])}));
    // The kick comes at 1.0 s and tryAgain at 4.0 s. By then 3 of the kick's 4 s have run and the
    // cubic ease-out has covered 63/64 of the way: from y 387 to about -222, past the -100 that
    // tryAgain tests.
    runToySequence({wait(1.0f), call([this, r] {
                        kickAway(ball_, kPanda, r, kBallScale);
                        start(ball_, rotateBy(2.0f, kThrowTurn));
                    }),
                    wait(3.0f), call([this] { tryAgain(ball_, kBallScale); })});
}

void GamePlayScenePlaying2::throwSecondBall() {
    startThrow(ball2_);
    int r = textIndex_;
    start(ball2_, cubicOut(spawn({scaleTo(0.7f, 0.3f), moveTo(1.0f, kLanding2[r])})));
    // The negative x scale mirrors the llama.
    start(characterNode(kLlama), spawn({scaleTo(1.0f, -0.32f, 0.32f), moveTo(0.7f, kLlamaRuns)}));
    // Bounce at 0.5 s, kick at 0.5 + 0.4 = 0.9 s, tryAgain at 3.9 s; its 0.1 s move ends the round
    // at 4.0 s.
    runToySequence({wait(0.5f), call([this] { start(ball2_, cubicOut(moveTo(0.4f, kBounce2))); }), wait(0.4f),
                    call([this, r] { kickAway(ball2_, kLlama, r, kBall2Scale); }),
                    wait(3.0f), call([this] { tryAgain(ball2_, kBall2Scale); })});
}

void GamePlayScenePlaying2::kickAway(engine::Node* ball, int patient, int r, float scale) {
    hideText(r);
    enableSceneTouch();
    if (engine::Timeline* t = characterTimeline(patient)) t->play("happy", false);
    start(ball, cubicOut(moveTo(4.0f, kKickAway[r])));
    Celebration();
    // The growth is set for 4 s, but tryAgain halts it after 3 s and completes it in 0.1 s.
    start(ball, scaleTo(4.0f, scale));
}

// Runs whatever stage is open: a ball thrown before its stage was set up comes
// back too. A toy-bar tap drops the pending step, so no ball returns into
// another toy's stage.
void GamePlayScenePlaying2::tryAgain(engine::Node* ball, float scale) {
    if (!ball || ball->getPositionY() > kOffScreenY) return;
    stopToySequences();
    halt(ball);
    hideTexts();
    setShown(tryAgain_, true);
    run(ball, {moveTo(0.1f, kBallStart), scaleTo(0.1f, scale)});
}

void GamePlayScenePlaying2::keyPlayed(int j) {
    playEffect("sounds/piano_1.mp3", false);
    if (j % 2 == 0) playEffect("exp/mu_" + std::to_string(draw() % 6) + ".mp3", false);
}

void GamePlayScenePlaying2::toysMoved(const TouchPoint& point) {
    if (penHeld_) colour(point);
}

void GamePlayScenePlaying2::colour(const TouchPoint& point) {
    if (!dragOnto(pen_, dummyShape_, point)) return;
    startLoopSound("sounds/pencil-rub.mp3");
    if (!shape_) return;
    // From 0, 110 moves of 2 reach 220 and the next one finishes. The sum stays well below 255, so
    // the cast cannot wrap.
    if (shape_->getOpacity() < kColourDone) {
        // The opacity is a whole number: 2.5 a move, truncated, adds 2.
        shape_->setOpacity(uint8_t(float(shape_->getOpacity()) + 2.5f));
        return;
    }
    // Cleared so that lifting the finger makes toysEnded return at once instead of sending the pen
    // back to its rest place.
    penHeld_ = false;
    closeStage(Colouring);
    shape_->setOpacity(255);
    stopAllEffect();
    loopSound_ = false;
    run(pen_, {moveTo(0.5f, kPenGone), wait(0.5f), call([this] {
                   stopAllEffect();
                   restart(explosions_[size_t(draw() % 3)]);
                   playEffect("sounds/completion.mp3", false);
               })});
}

void GamePlayScenePlaying2::toysEnded(const TouchPoint&) {
    if (!penHeld_) return;
    penHeld_ = false;
    stopAllEffect();
    loopSound_ = false;
    run(pen_, {moveTo(0.2f, kPenRest), wait(0.4f), call([this] { scaleUpDown(pen_, 0.3f, 1.1f, 1.0f); })});
}
