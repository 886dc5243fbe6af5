// The area-3 playroom: the watering can, the swing and the rope, the guitar,
// the drum with two sticks and the woollen roll.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/timeline/Timeline.h"
#include "game/playing/GamePlayScenePlaying3.h"
#include "tests/game/playing/PlayroomPlay.h"

namespace {

using engine::Vec2;
using Scene = GamePlayScenePlaying3;

class Playing3 : public PlayroomPlay<Scene> {};

// Counts pouring moves over two holds: 40 and 60 make 100, then one more grows the plant past full
// size and the 102nd finishes. Each move adds 0.01, and the rounding of the repeated float sums
// decides that the 100th lands just under 1.0.
TEST_F(Playing3, TheCanGrowsThePlantAndTheHundredAndSecondPouringMoveFinishes) {
    stage();
    tap(scene->toyButton(Scene::WateringCan));
    // The gate is still closed 1.1 s after the tap and open at 1.3 s, so the can arrives between
    // the two.
    game.advance(1.1);
    EXPECT_FALSE(gateOpen()) << "closed while the can comes in";
    game.advance(0.2);
    ASSERT_TRUE(gateOpen());
    engine::Node* can = node("shower");
    engine::Node* plant = under("mud", "plant");
    engine::Node* zone = node("dummyPlant");
    EXPECT_EQ(can->getPosition(), Vec2(136, 104));

    press(can);
    ASSERT_TRUE(scene->isCanHeld());
    // The can tilts to -70 degrees while held away from the plant, stands straight over it and
    // tilts again when let go.
    EXPECT_FLOAT_EQ(can->getRotation(), -70.0f);
    moveOnto(zone, 40);
    EXPECT_FLOAT_EQ(can->getRotation(), 0.0f) << "straight while pouring";
    EXPECT_TRUE(game.audio().isPlaying("sounds/shower.mp3"));
    moveTo({850, 100});  // beside the plant: counts nothing
    // Kept so that the comparison after the release can be exact: the scale must be the very same
    // value and not merely about 0.40.
    float after40 = plant->getScaleX();
    EXPECT_NEAR(after40, 0.40f, 1e-4f);
    lift();
    EXPECT_FLOAT_EQ(can->getRotation(), -70.0f);
    EXPECT_FALSE(game.audio().isPlaying("sounds/shower.mp3"));
    game.advance(0.7);
    EXPECT_EQ(can->getPosition(), Vec2(136, 104));
    EXPECT_EQ(plant->getScaleX(), after40) << "the plant keeps what it grew";

    press(can);
    moveOnto(zone, 60);
    EXPECT_LT(plant->getScaleX(), 1.0f) << "the 100th move leaves it just below 1.0";
    moveOnto(zone);
    EXPECT_GT(plant->getScaleX(), 1.0f) << "the 101st still grows it";
    EXPECT_TRUE(scene->isCanHeld());
    // Set just before the finishing move, so that only the sounds of the Celebration are counted.
    size_t mark = audioMark();
    moveOnto(zone);
    EXPECT_FALSE(scene->isCanHeld());
    // Compared exactly, since finishing has to set the scale to 1.0 and not leave the slight
    // overshoot of the move before.
    EXPECT_EQ(plant->getScaleX(), 1.0f);
    EXPECT_EQ(playedSince(mark).size(), 3u) << "the Celebration";
    lift();
    game.advance(0.6);
    // The finished can goes 300 below its working place, 104 - 300 = -196, and the late release
    // must not bring it back.
    EXPECT_EQ(can->getPosition(), Vec2(136, -196));
}

// Runs the same hold on both toys. Praise is due 1.0 s after the press and then 3.0 s later, so
// three sounds are expected at 1.05 s, still three at 3.05 s and six at 4.05 s.
TEST_F(Playing3, TheSwingAndTheRopePlayWhileHeldAndRestOnTheirFrames) {
    stage();
    struct Row {
        int toy;
        const char* button;
        const char* animation;
        int rest;
    };
    const Row rows[] = {{Scene::Swing, "swingBtn", "swingAni", 95}, {Scene::Rope, "ropeBtn", "ropeAni", 30}};
    // Swing and rope share this one timeline, so the frame and the animation found on it belong to
    // whichever stage was opened last.
    engine::Timeline* toys = scene->secondLayoutTimeline();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.button);
        openStage(r.toy);
        EXPECT_EQ(toys->getCurrentFrame(), r.rest);
        press(node(r.button));
        EXPECT_EQ(toys->getCurrentAnimation(), r.animation);
        EXPECT_TRUE(toys->isLooping());
        size_t mark = audioMark();
        game.advance(1.05);
        EXPECT_EQ(playedSince(mark).size(), 3u) << "praise 1.0 s after the press";
        game.advance(2.0);
        EXPECT_EQ(playedSince(mark).size(), 3u);
        game.advance(1.0);
        EXPECT_EQ(playedSince(mark).size(), 6u) << "and every 3.0 s";
        lift();
        EXPECT_EQ(toys->getCurrentFrame(), r.rest);
        // The random draw isn't scripted here, so which praise was shown is unknown and all five
        // must be hidden.
        for (int i = 0; i < 5; ++i) EXPECT_FALSE(scene->textPopUp(i)->isVisible());
    }
}

// The strings are found under the node names piano and pBtn1 to pBtn5. Strings 1, 3 and 5 give the
// note and the Celebration's three sounds, four in all, and stop what was playing; strings 2 and 4
// give the note alone.
TEST_F(Playing3, OddGuitarStringsAddTheCelebrationWhichCutsTheNote) {
    stage();
    openStage(Scene::Guitar);
    for (int j = 0; j < 5; ++j) {
        SCOPED_TRACE("string " + std::to_string(j + 1));
        size_t mark = audioMark();
        tap(under("piano", "pBtn" + std::to_string(j + 1)));
        auto played = playedSince(mark);
        ASSERT_FALSE(played.empty());
        EXPECT_EQ(played[0].rfind("guitar_", 0), 0u);
        bool celebrates = j % 2 == 0;
        EXPECT_EQ(played.size(), celebrates ? 4u : 1u);
        EXPECT_EQ(stoppedAllSince(mark), celebrates);
    }
}

// Stick 1 is taken first, while the second hint hand is still shown; by the second row the hand
// has to have stayed hidden. Each stick is checked against its own sound and its own place of
// rest.
TEST_F(Playing3, EachDrumStickDrumsWithItsOwnLoopAndGoesBackToItsRest) {
    stage();
    openStage(Scene::Drum);
    EXPECT_TRUE(scene->secondHintHand().isShown());
    struct Row {
        int stick;
        const char* name;
        const char* sound;
        Vec2 rest;
    };
    const Row rows[] = {{1, "stick_0", "sounds/drumSound3.mp3", {470, 262}},
                        {0, "stick", "sounds/drumSound2.mp3", {328, 295}}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        press(node(r.name));
        EXPECT_TRUE(scene->isStickHeld(r.stick));
        EXPECT_FALSE(scene->secondHintHand().isShown());
        size_t mark = audioMark();
        moveOnto(node("drum"), 4);
        EXPECT_EQ(startsOf(r.sound, mark), 1);
        EXPECT_EQ(scene->characterTimeline(2)->getCurrentAnimation(), "dance");
        lift();
        EXPECT_FALSE(game.audio().isPlaying(r.sound));
        // Covers both the way back of the stick and the end of the dance, which comes later than
        // the release.
        game.advance(0.7);
        EXPECT_EQ(node(r.name)->getPosition(), r.rest);
        EXPECT_EQ(scene->characterTimeline(2)->getCurrentAnimation(), "ani1");
    }
}

// Eight taps wind the thread from 0.1 to 0.8 and turn the roll to 720 degrees, and the eighth
// switches to unwinding. Nine taps then turn it back past zero to 720 - 810 = -90 degrees, and
// only the ninth ends the unwinding.
TEST_F(Playing3, TheRollTurnsAQuarterATapWindsToThreeQuartersThenUnwinds) {
    stage();
    openStage(Scene::WoollenRoll);
    engine::Node* roll = node("wollenRoll");
    engine::Node* thread = node("thread");
    // One tap with its lock: the gate must be closed right away and still at 1.25 s, and open at
    // 1.4 s. Leaving the lock behind lets the next call tap the roll again at once.
    auto tapRoll = [&] {
        double tapped = game.time();
        tap(roll);
        EXPECT_FALSE(gateOpen());
        game.tap(centreOf(scene->homeButton()));  // refused while locked
        advanceTo(game, tapped, 1.3 - 0.05);
        EXPECT_FALSE(gateOpen());
        advanceTo(game, tapped, 1.3 + 0.1);
        EXPECT_TRUE(gateOpen());
    };
    for (int t = 1; t <= 8; ++t) {
        SCOPED_TRACE("winding tap " + std::to_string(t));
        tapRoll();
        EXPECT_NEAR(thread->getScaleX(), 0.1f * t, 1e-5f);
        EXPECT_NEAR(roll->getRotation(), 90.0f * t, 1e-3f);
        EXPECT_EQ(scene->isUnwinding(), t == 8);
    }
    // The home button was tapped during each lock so far; had one of those taps been taken, the
    // scene would have changed by now.
    EXPECT_EQ(game.sceneClass(), "GamePlayScenePlaying3");
    for (int t = 1; t <= 9; ++t) {
        SCOPED_TRACE("unwinding tap " + std::to_string(t));
        tapRoll();
        EXPECT_NEAR(roll->getRotation(), 720.0f - 90.0f * t, 1e-3f);
        EXPECT_EQ(scene->isUnwinding(), t < 9);
    }
    // The thread must end at exactly 0, without the small remainder that repeated steps of 0.1 can
    // leave.
    EXPECT_EQ(thread->getScaleX(), 0.0f);
}

TEST_F(Playing3, EveryToyBarTapResetsEveryStageAndTheMonkeyGoesHome) {
    stage();
    for (int i = 1; i <= 3; ++i) EXPECT_FALSE(engine::findNode(scene->characterNode(i), "nap2")->isVisible());
    openStage(Scene::WoollenRoll);
    tap(node("wollenRoll"));
    // Outlasts the roll's lock of 1.3 s, so that the toy bar takes the next tap.
    game.advance(1.4);
    // Moves the character away by hand, so that finding it at (412, 356) afterwards can only come
    // from the reset.
    scene->characterNode(3)->setPosition({100, 100});
    openStage(Scene::Drum);
    EXPECT_EQ(scene->characterNode(3)->getPosition(), Vec2(412, 356));
    EXPECT_FALSE(node("wollenRoll")->isVisible());
    EXPECT_FALSE(node("thread")->isVisible());
    EXPECT_TRUE(node("stick_0")->isVisible());
    tap(scene->nextButton());
    EXPECT_TRUE(game.advanceUntilScene("GamePlaySceneEating3", 3));
}

}  // namespace
