// The rules of single steps of the area-2 fracture care: the touch guard, the
// release of every held tool, the picker's release and its one reaction per
// splinter, the germs' taps and the touch gate, and the sticker's release.
#include <cmath>
#include <string>

#include "engine/particle/ParticleSystem.h"
#include "tests/game/fracture2/Finger.h"

namespace {

using engine::Vec2;
using S = Frac2::Step;

class Fracture2Steps : public Fracture2Test {
protected:
    void SetUp() override {
        Fracture2Test::SetUp();
        ASSERT_TRUE(stage(1));
        game.advance(3.5);  // the torch is armed; nothing else is
    }
    void disarmAll() {
        for (int slot = 0; slot < ToolChain::kSlots; ++slot) scene->chain().setArmed(slot, false);
    }
};

TEST_F(Fracture2Steps, TouchesAreRefusedByTheGateAndTakenOtherwise) {
    EXPECT_TRUE(claims(game, scene, kEmpty)) << "a touch on nothing is taken";
    scene->disableSceneTouch();
    EXPECT_FALSE(claims(game, scene, centre(tool(S::Torch))));
    EXPECT_FALSE(scene->isHeld(S::Torch));
    scene->enableSceneTouch();
    EXPECT_TRUE(claims(game, scene, centre(tool(S::Torch))));
    EXPECT_TRUE(scene->isHeld(S::Torch));
}

// Every tool with a row in the release table goes home in 0.2 s and pulses
// again 0.4 s later; its step stays armed and its progress stays.
TEST_F(Fracture2Steps, AReleasedToolGoesHomeAndPulsesAgain) {
    struct Row {
        S step;
        Vec2 home;
        float restRotation;  // NaN: the release leaves the rotation alone
    };
    const float keep = std::nanf("");
    const Row rows[] = {
        {S::Torch, {168, 95}, keep},       {S::Picker, {125, 67}, keep},        {S::Magnifier, {197, 88}, keep},
        {S::TongueCleaner, {171, 74}, 60}, {S::CrackRemover, {205, 104}, keep}, {S::Cream, {177, 93}, keep},
        {S::RedRemover, {192, 83}, keep},  {S::Cream2, {177, 93}, keep},        {S::HoleRemover, {192, 83}, 50},
        {S::Braces, {159, 73}, keep},      {S::BracesTool, {148, 59}, 67},      {S::Syrup, {290, 127}, 100},
        {S::Spoon, {113, 75}, keep},       {S::Injection, {122, 52}, keep},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(scene->step(r.step).name);
        disarmAll();
        armAlone(r.step);
        engine::Node* t = tool(r.step);
        game.advance(1.2);  // past a pulse's first phase
        game.press(centre(t));
        ASSERT_TRUE(scene->isHeld(r.step));
        game.move(Vec2(880, 250));  // off every target
        game.release(Vec2(880, 250));
        EXPECT_FALSE(scene->isHeld(r.step));
        EXPECT_TRUE(scene->isArmed(r.step));
        EXPECT_FALSE(scene->chain().hint().isShown());
        EXPECT_FALSE(scene->chain().loopSoundFlag());
        if (!std::isnan(r.restRotation)) {
            EXPECT_FLOAT_EQ(t->getRotation(), r.restRotation);
        }
        game.advance(0.2 + kFrame);
        EXPECT_EQ(t->getPosition(), r.home);
        EXPECT_EQ(t->getNumberOfRunningActions(), 1u) << "waiting for its pulse";
        game.advance(0.4 + kFrame);
        EXPECT_EQ(t->getNumberOfRunningActions(), 1u) << "pulsing";
        t->stopAllActions();
    }
}

TEST_F(Fracture2Steps, AReleasedRubKeepsItsProgressAndStartsItsSoundAgain) {
    disarmAll();
    armAlone(S::CrackRemover);
    game.advance(1.2);
    game.press(centre(tool(S::CrackRemover)));
    for (int m = 0; m < 40; ++m) game.move(centre(target(S::CrackRemover)));
    float kept = scene->chain().progress().value();
    int faded = node("crack")->getOpacity();
    game.release(centre(target(S::CrackRemover)));
    EXPECT_FALSE(game.audio().isPlaying("sounds/welder.mp3"));
    game.advance(0.7);
    EXPECT_EQ(scene->chain().progress().value(), kept);
    EXPECT_EQ(node("crack")->getOpacity(), faded);
    EXPECT_EQ(rub(S::CrackRemover), 102 - 40);
}

// The tools that rest turned away from the way they work take their working
// rotation again when picked after a release.
TEST_F(Fracture2Steps, ToolsRestingTurnedAwayWorkUprightAgainWhenPicked) {
    struct Row {
        S step;
        float rest;
    };
    for (Row r : {Row{S::TongueCleaner, 60}, Row{S::HoleRemover, 50}, Row{S::BracesTool, 67}}) {
        SCOPED_TRACE(scene->step(r.step).name);
        disarmAll();
        armAlone(r.step);
        engine::Node* t = tool(r.step);
        game.advance(1.0);
        game.press(centre(t));
        game.move(Vec2(880, 250));
        game.release(Vec2(880, 250));
        ASSERT_FLOAT_EQ(t->getRotation(), r.rest);
        game.advance(0.7);
        game.press(centre(t));
        EXPECT_FLOAT_EQ(t->getRotation(), 0);
        game.release(centre(t));
        game.advance(0.7);
        t->stopAllActions();
    }
}

// Rubbed in place on a spot, the braces tool counts it on every move; let go
// and picked again, the same rub goes on counting until the step is done
// (resting at 67 degrees, its collider's rectangle would lie above the spot).
TEST_F(Fracture2Steps, TheBracesToolRubbedInPlaceAfterAReleaseStillCounts) {
    disarmAll();
    armAlone(S::BracesTool);
    game.advance(1.0);
    Vec2 spot = centre(node("4_0"));
    game.press(centre(tool(S::BracesTool)));
    for (int m = 1; m <= 10; ++m) {
        float before = scene->chain().progress().value();
        game.move(spot);
        ASSERT_GT(scene->chain().progress().value(), before) << "move " << m;
    }
    int counted = scene->countOf(S::BracesTool);  // its neighbour met the first move too
    game.release(spot);
    game.advance(0.7);
    game.press(centre(tool(S::BracesTool)));
    int moves = 0;
    while (moves < 60 && scene->isArmed(S::BracesTool)) {
        game.move(spot);
        ++moves;
    }
    EXPECT_EQ(moves, 34 - counted) << "one spot a move; the 34th counted finds the bar full";
    game.release(spot);
}

// The picker let go mid-splinter goes home like the other tools and keeps what
// it carries; a later touch elsewhere does not drag it.
TEST_F(Fracture2Steps, TheReleasedPickerGoesHomeAndKeepsItsSplinter) {
    disarmAll();
    armAlone(S::Picker);
    game.advance(1.0);
    game.press(centre(tool(S::Picker)));
    game.move(centre(node("dummyWood1")));
    game.advance(0.2);
    ASSERT_TRUE(scene->isCarrying());
    game.move(Vec2(700, 560));
    game.release(Vec2(700, 560));
    EXPECT_FALSE(scene->isHeld(S::Picker));
    game.advance(0.2 + kFrame);
    EXPECT_EQ(tool(S::Picker)->getPosition(), Vec2(125, 67));
    EXPECT_TRUE(scene->isCarrying()) << "phase kept";
    EXPECT_TRUE(game.node("picker/wood")->isVisible()) << "splinter kept";
    EXPECT_EQ(scene->splintersTaken(), 0);

    game.press(kEmpty);
    game.move(Vec2(600, 300));
    game.release(Vec2(600, 300));
    EXPECT_EQ(tool(S::Picker)->getPosition(), Vec2(125, 67)) << "not dragged by another touch";

    // Picked again it goes on to the basket.
    game.advance(0.6);
    game.press(centre(tool(S::Picker)));
    EXPECT_EQ(scene->chain().hint().node()->getPosition(), Vec2(529, 29));
    game.move(centre(node("basket")));
    EXPECT_FALSE(scene->isCarrying());
    game.release(centre(node("basket")));
    ASSERT_TRUE(untilArmed(S::Picker, 3));
    EXPECT_EQ(scene->splintersTaken(), 1);
}

// Let go within the 0.1 s of a pull, the picker goes home carrying its
// splinter and nothing of the pull acts afterwards: the hint hand stays hidden.
TEST_F(Fracture2Steps, APickerLetGoDuringAPullShowsNoHintAtHome) {
    disarmAll();
    armAlone(S::Picker);
    game.advance(1.0);
    game.press(centre(tool(S::Picker)));
    game.move(centre(node("dummyWood1")));
    ASSERT_FALSE(scene->isCarrying()) << "still pulling";
    game.release(centre(node("dummyWood1")));
    game.advance(0.3);
    EXPECT_FALSE(scene->chain().hint().isShown());
    EXPECT_EQ(tool(S::Picker)->getPosition(), Vec2(125, 67));
    EXPECT_TRUE(scene->isCarrying());
    EXPECT_EQ(node("basket")->getPosition(), Vec2(549, 62));

    game.advance(0.4);
    game.press(centre(tool(S::Picker)));
    EXPECT_EQ(scene->chain().hint().node()->getPosition(), Vec2(529, 29));
    game.move(centre(node("basket")));
    game.release(centre(node("basket")));
    ASSERT_TRUE(untilArmed(S::Picker, 3));
    EXPECT_EQ(scene->splintersTaken(), 1);
}

// The shrunk splinter target still meets the picker (closed overlaps), so a
// second move within the 0.1 s before the picker carries must not pull again.
TEST_F(Fracture2Steps, ASplinterPullReactsOnce) {
    disarmAll();
    armAlone(S::Picker);
    game.advance(1.0);
    game.press(centre(tool(S::Picker)));
    size_t mark = audioMark();
    game.move(centre(node("dummyWood1")));
    game.move(centre(node("dummyWood1")));
    game.move(centre(node("dummyWood1")));
    game.advance(0.2);
    EXPECT_EQ(played("sounds/pick.mp3", mark), 1);
    EXPECT_TRUE(scene->isCarrying());
    EXPECT_EQ(node("dummyWood2")->getScale(), 1.0f);
    EXPECT_EQ(scene->splintersTaken(), 0);
}

class GermTaps : public Fracture2Steps {
protected:
    void SetUp() override {
        Fracture2Steps::SetUp();
        disarmAll();
        engine::Node* lens = tool(S::Magnifier);
        lens->setPosition({584, 215});
        lens->setScale(1);
        lens->setRotation(0);
        scene->chain().arm(scene->step(S::Germs));
        game.advance(1.0);  // the germs have grown in their pulse
    }
    engine::Node* germ(int k) const { return node("germ" + std::to_string(k)); }
};

TEST_F(GermTaps, AShrunkGermCountsNothing) {
    game.tap(centre(germ(1)));
    EXPECT_EQ(scene->countOf(S::Germs), 1);
    game.advance(0.5);
    ASSERT_EQ(germ(1)->getScale(), 0.0f);
    ASSERT_TRUE(scene->isSceneTouchEnable());
    size_t mark = audioMark();
    game.tap(germ(1)->getParent()->convertToWorldSpace(germ(1)->getPosition()));
    EXPECT_EQ(scene->countOf(S::Germs), 1);
    EXPECT_EQ(played("success_0.mp3", mark), 0);
    EXPECT_TRUE(scene->isSceneTouchEnable());
}

// Two germs under one touch both count, each closing the gate and the one
// that is not the last opening it 0.4 s later. When they are the third and
// the fourth, the third's reopening comes before the 3.4 s of the fourth's
// sequence: the gate follows the taps' own timings, not a refusal of 3.4 s.
TEST_F(GermTaps, TwoGermsUnderOneTouchBothCountAndTheGateOpensAfterTheFirstsPause) {
    game.tap(centre(germ(1)));
    game.advance(0.5);
    game.tap(centre(germ(2)));
    game.advance(0.5);
    germ(4)->setPosition(germ(3)->getPosition());
    double t = nextTouchTime();
    game.tap(centre(germ(3)));
    EXPECT_EQ(scene->countOf(S::Germs), 4);
    EXPECT_FALSE(scene->isArmed(S::Germs));
    EXPECT_FALSE(scene->isSceneTouchEnable());
    advanceTo(game, t, 0.4 + 2 * kFrame);
    EXPECT_TRUE(scene->isSceneTouchEnable());
    EXPECT_FALSE(scene->isArmed(S::TongueCleaner));
    advanceTo(game, t, 3.4 + 2 * kFrame);
    EXPECT_TRUE(scene->isArmed(S::TongueCleaner));
}

TEST_F(Fracture2Steps, AReleasedStickerIsHiddenWithItsTargetsAndParked) {
    disarmAll();
    engine::Node* grid = node("gridSteakers");
    grid->setPosition({43, 300});
    scene->chain().arm(scene->step(S::Stickers));
    game.press(centre(engine::findNode(grid, "0")));
    ASSERT_TRUE(scene->isHeld(S::Stickers));
    game.move(Vec2(700, 200));
    game.release(Vec2(700, 200));
    EXPECT_FALSE(node("dSteaker")->isVisible());
    for (int k = 1; k <= 3; ++k) EXPECT_FALSE(node("dummySteaker" + std::to_string(k))->isVisible());
    game.advance(0.2 + kFrame);
    EXPECT_EQ(node("dSteaker")->getPosition(), Vec2(-200, 59));
    EXPECT_EQ(node("dSteaker")->getNumberOfRunningActions(), 0u) << "no pulse";
    EXPECT_TRUE(scene->isArmed(S::Stickers));
    EXPECT_FALSE(node("tickBtn")->isVisible());
}

TEST_F(Fracture2Steps, OneStickerDropOnTwoTargetsSticksBoth) {
    disarmAll();
    node("gridSteakers")->setPosition({43, 300});
    node("dummySteaker3")->setPosition(node("dummySteaker2")->getPosition());
    scene->chain().arm(scene->step(S::Stickers));
    game.press(centre(engine::findNode(node("gridSteakers"), "2")));
    size_t mark = audioMark();
    game.move(centre(node("dummySteaker2")));
    EXPECT_TRUE(node("steakerM2")->isVisible());
    EXPECT_TRUE(node("steakerM3")->isVisible());
    EXPECT_FALSE(node("steakerM1")->isVisible());
    EXPECT_EQ(played("sounds/completion.mp3", mark), 2);
    EXPECT_TRUE(node("tickBtn")->isVisible());
}

TEST_F(Fracture2Steps, TheCryLoopCallsEveryFourSecondsAndTheNextButtonCannotBeHit) {
    size_t mark = audioMark();
    game.advance(8.0);
    EXPECT_EQ(played("unicornSound.mp3", mark), 2);
    EXPECT_EQ(scene->nextButton()->getScale(), 0.0f);
    game.tap(Vec2(220, 560));
    game.advance(1.0);
    EXPECT_EQ(game.sceneClass(), "GamePlaySceneFracture2");
}

}  // namespace

namespace {

// The spot that finds the bar full completes the step; the spots after it in
// the same move event are not counted.
TEST_F(Fracture2Steps, NoSpotCountsAfterTheOneThatCompletesTheBraces) {
    disarmAll();
    armAlone(S::BracesTool);
    game.advance(1.0);
    scene->chain().progress().fill()->setScaleX(1.0f);
    game.press(centre(tool(S::BracesTool)));
    Vec2 between = (colliderOn(node("4_0")) + colliderOn(node("5_0"))) * 0.5f;
    game.move(between);
    EXPECT_FALSE(scene->isArmed(S::BracesTool));
    EXPECT_EQ(node("4_0")->getScale(), 0.0f);
    EXPECT_EQ(node("5_0")->getScale(), 1.0f) << "tested no more";
    EXPECT_EQ(engine::findNode(node("braces_0"), "5")->getColor(), engine::Color3B::white()) << "all white at the end";
    EXPECT_FLOAT_EQ(tool(S::BracesTool)->getRotation(), 67);
    game.release(between);
}

}  // namespace
