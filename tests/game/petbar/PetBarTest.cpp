// The area-1 playroom and eating scene, played by a finger: an item pulled out
// of the bar goes to its pet as soon as the finger is inside the pet's box,
// the pet plays or eats for its time, the button comes back at 0.8 and the
// Celebration plays; an item let go elsewhere flies back, also while another
// is picked; the banana feeds the rabbit by a tap.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/SettingsKeys.h"
#include "engine/particle/ParticleSystem.h"
#include "engine/platform/Random.h"
#include "engine/scene/Sprite.h"
#include "engine/storage/UserStore.h"
#include "engine/timeline/LayoutLoader.h"
#include "engine/timeline/Timeline.h"
#include "game/petbar/GamePlaySceneEating.h"
#include "game/petbar/GamePlayScenePlaying.h"
#include "support/ChainPlay.h"
#include "support/GameHarness.h"
#include "support/StagedScene.h"

namespace {

using engine::Vec2;
constexpr double kFrame = 1.0 / 30;
constexpr Vec2 kFloor{480, 60};  // on nothing the scenes take

class PetBarTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(game.boot()); }

    // Stores charS before the scene is created, so that the scene finds it, then waits up to 2 s
    // for the ready flag. The result is null when staging fails, which is why callers assert it. A
    // second call in one test replaces `scene`, so nodes taken from the old one must not be kept.
    PetBarScene* stage(bool eating, int charS = 0) {
        game.store().setIntegerForKey(keys::charS, charS);
        engine::Scene* s = eating ? GamePlaySceneEating::createScene() : GamePlayScenePlaying::createScene();
        scene = stageScene<PetBarScene>(game, s);
        if (scene) game.advanceUntil([&] { return scene->isReady(); }, 2);
        return scene;
    }
    engine::Node* button(int i) const { return scene->drag().button(i); }
    engine::Node* pet(int k) const { return scene->character(k); }
    /// Pulls item `i` out of the bar and moves the finger into pet `k`'s box.
    void carryTo(int i, int k) {
        // The finger stays down afterwards. A test that wants to pull out another item has to
        // release first, because a second press is ignored while one finger is down.
        game.press(centreOf(button(i)));
        game.move(centreOf(pet(k)));
    }

    GameHarness game{undrawnHost()};
    PetBarScene* scene = nullptr;
};

// ------------------------------------------------------------ deliveries

struct DeliveryCase {
    bool eating;
    // Button index in the bar. Pets are numbered too: 1 is the rabbit, 2 the dog and 3 the cat.
    int item;
    int pet;
    const char* action;
    const char* sound;
    // Seconds from the delivery until the button is back and the pet is free.
    double closesAt;
    bool loops = false;              // the delivery's sound
    const char* prop = nullptr;      // on "bannana" at the delivery
    // With 0 the action starts at the delivery itself, and the "not yet" check is skipped.
    double actionAt = 0;             // when the pet's action starts
    const char* closing = nullptr;   // a sound with the closing step
};

/// Whether the last start of `file` asked for a loop.
bool startedLooped(const GameHarness& game, const std::string& file) {
    bool looped = false;
    // Each matching start overwrites the answer, so the last one decides; a file that was not
    // played gives false.
    for (const engine::AudioEvent& e : game.audio().events())
        if (e.kind == engine::AudioEvent::Kind::PlayEffect && e.file == file) looped = e.loop;
    return looped;
}

class Delivery : public PetBarTest, public ::testing::WithParamInterface<DeliveryCase> {};

TEST_P(Delivery, TheItemGoesToItsPetOnEntryAndComesBackAtItsTime) {
    const DeliveryCase& c = GetParam();
    ASSERT_TRUE(stage(c.eating));
    carryTo(c.item, c.pet);
    // All times below are measured from here. Without taking the frame off, each check would come
    // one frame late, and the closing step is pinned to a window of only two frames.
    double given = game.time() - kFrame;  // the move was handled before its frame
    EXPECT_FALSE(scene->drag().isHeld()) << "given without lifting the finger";
    EXPECT_FALSE(scene->drag().picture()->isVisible());
    EXPECT_EQ(button(c.item)->getScale(), 0.0f);
    EXPECT_FALSE(scene->idleTimeline(c.pet)->isPlaying()) << "the idle loop pauses";
    EXPECT_EQ(plays(game, c.sound), 1);
    EXPECT_EQ(startedLooped(game, c.sound), c.loops);
    if (c.prop) {
        EXPECT_EQ(scene->propTimeline()->getCurrentAnimation(), c.prop);
    }
    game.release(centreOf(pet(c.pet)));
    EXPECT_EQ(plays(game, "whooshOut.mp3"), 0) << "a release after the delivery does nothing";

    if (c.actionAt > 0) {
        advanceTo(game, given, c.actionAt - kFrame);
        EXPECT_NE(scene->actionTimeline(c.pet)->getCurrentAnimation(), c.action) << "not yet";
    }
    advanceTo(game, given, c.actionAt + 2 * kFrame);
    EXPECT_EQ(scene->actionTimeline(c.pet)->getCurrentAnimation(), c.action);
    // Brackets the closing step: for 2.667 s the button must still be empty one frame before and
    // back at 0.8 one frame after.
    advanceTo(game, given, c.closesAt - kFrame);
    EXPECT_EQ(button(c.item)->getScale(), 0.0f);
    // Marked just before the closing step, so the sounds of the meal or the game itself are not
    // counted as praise.
    size_t from = audioMark(game);
    advanceTo(game, given, c.closesAt + kFrame);
    EXPECT_FLOAT_EQ(button(c.item)->getScale(), 0.8f);
    EXPECT_TRUE(scene->idleTimeline(c.pet)->isPlaying());
    EXPECT_FALSE(scene->isPetBusy(c.pet));
    if (c.closing) {
        EXPECT_EQ(plays(game, c.closing, from), 1);
    }
    // Read from the end, because a closing sound such as dogW.mp3 may be in the list as well. The
    // last three are the praise, starting with ex_ and ending with mu_7; rfind at position 0 is a
    // test for the prefix.
    std::vector<std::string> praise = effectsSince(game, from);
    ASSERT_GE(praise.size(), 3u);
    EXPECT_EQ(praise[praise.size() - 3].rfind("ex_", 0), 0u) << praise[praise.size() - 3];
    EXPECT_EQ(praise.back().rfind("mu_7", 0), 0u) << praise.back();
}

// Food 4, the banana, is not in the table: a tap gives it and its meal has two stages, so it has
// tests of its own below. Cases are named by room and button, such as toy0 or food5.
INSTANTIATE_TEST_SUITE_P(
    Items, Delivery,
    ::testing::Values(DeliveryCase{false, 0, 3, "play_0", "catMeow.mp3", 2.667},
                      DeliveryCase{false, 1, 2, "play_0", "frisbeeS.mp3", 3.5, false, nullptr, 0, "dogW.mp3"},
                      DeliveryCase{false, 2, 1, "play_0", "star-particles-3.mp3", 3.83},
                      DeliveryCase{false, 3, 3, "play_1", "skatting-item-come.mp3", 2.0},
                      DeliveryCase{false, 4, 2, "play_1", "ball-move.mp3", 5.0},
                      DeliveryCase{false, 5, 1, "play_1", "baloon-filling.mp3", 3.667},
                      DeliveryCase{true, 0, 2, "eat_1", "drink.mp3", 3.337, true},
                      DeliveryCase{true, 1, 1, "eat_1", "rabbitEating_1.mp3", 3.337, true},
                      DeliveryCase{true, 2, 3, "eat_0", "drink.mp3", 2.16, true, "working_2"},
                      DeliveryCase{true, 3, 2, "eat_0", "eating.mp3", 2.5, true, "working_1", 0.5},
                      DeliveryCase{true, 5, 3, "eat_1", "ice.mp3", 2.66, true}),
    [](const auto& info) { return (info.param.eating ? "food" : "toy") + std::to_string(info.param.item); });

TEST_F(PetBarTest, AToyOverAnotherPetDoesNothingThere) {
    ASSERT_TRUE(stage(false));
    carryTo(0, 2);  // the cat's toy over the dog
    EXPECT_TRUE(scene->drag().isHeld());
    EXPECT_TRUE(scene->idleTimeline(2)->isPlaying());
    // The wrong pet has not used the toy up: the same finger carries it on to the cat, which takes
    // it.
    game.move(centreOf(pet(3)));
    EXPECT_FALSE(scene->drag().isHeld());
}

TEST_F(PetBarTest, TheDogFinishesOneFoodBeforeItTakesTheNext) {
    ASSERT_TRUE(stage(true));
    carryTo(3, 2);
    game.release(centreOf(pet(2)));
    EXPECT_TRUE(scene->isPetBusy(2));
    carryTo(0, 2);
    EXPECT_TRUE(scene->drag().isHeld()) << "the busy dog takes nothing; the picture follows the finger";
    carryTo(2, 3);  // (a second press goes nowhere while one finger is down)
    // Food 3 keeps the dog for 2.5 s, so it is free after this wait. The drink from button 0 is
    // still the item in the hand.
    game.advance(2.6);
    // The finger was last sent to the cat, so it has to enter the dog's box again for the drink to
    // be given.
    game.move(centreOf(pet(2)));
    EXPECT_FALSE(scene->drag().isHeld()) << "free again, it takes the drink";
}

TEST_F(PetBarTest, TheCatPlaysWithTwoToysAtOnceAndBothComeBack) {
    ASSERT_TRUE(stage(false));
    carryTo(0, 3);
    game.release(centreOf(pet(3)));
    // Unlike the dog with its food, the cat takes a second toy while the first is still running.
    carryTo(3, 3);
    game.release(centreOf(pet(3)));
    // Longer than both games, which close 2.667 s and 2.0 s after their deliveries.
    game.advance(3.0);
    EXPECT_FLOAT_EQ(button(0)->getScale(), 0.8f);
    EXPECT_FLOAT_EQ(button(3)->getScale(), 0.8f);
}

// -------------------------------------------------------------- returns

TEST_F(PetBarTest, AnItemLetGoElsewhereFliesBackInAFifthOfASecond) {
    // charS is 2 so that the idle loop restarted by the release can be told from that of the
    // default pet 0.
    ASSERT_TRUE(stage(true, 2));
    engine::Sprite* picture = scene->drag().picture();
    game.press(centreOf(button(1)));
    game.move(kFloor);
    game.release(kFloor);
    double let = game.time() - kFrame;
    EXPECT_EQ(plays(game, "whooshOut.mp3"), 1);
    EXPECT_EQ(scene->hint().timeline()->getCurrentAnimation(), "base");
    EXPECT_EQ(scene->idleTimeline(2)->getCurrentAnimation(), "breathing") << "the charS pet's idle loop restarts";
    // The item counts as out until the picture lands, not just until the finger lifts.
    EXPECT_TRUE(scene->drag().isOut(1));
    advanceTo(game, let, 0.2 + kFrame);
    EXPECT_FALSE(scene->drag().isOut(1));
    EXPECT_FALSE(picture->isVisible());
    EXPECT_FLOAT_EQ(button(1)->getScale(), 0.8f);
    // After landing, the hidden picture rests at the button it came from.
    EXPECT_EQ(picture->getPosition(), button(1)->getPosition());
}

// The way home is the picture's flight only: a new finger during it neither
// carries the item to its pet nor lets it go again.
TEST_F(PetBarTest, TouchesDuringAFlyBackLeaveTheItemOnItsWayHome) {
    struct Case {
        bool eating;
        int item;
        int pet;
        const char* sound;  // the pet's, had it been given
    };
    // Each item is paired with the pet that would take it, so a touch that still carried the item
    // would really give it.
    for (Case c : {Case{false, 0, 3, "catMeow.mp3"}, Case{true, 0, 2, "drink.mp3"}}) {
        SCOPED_TRACE(c.eating ? "eating" : "playroom");
        ASSERT_TRUE(stage(c.eating));
        game.press(centreOf(button(c.item)));
        game.move(kFloor);
        game.release(kFloor);
        double let = game.time() - kFrame;
        size_t from = audioMark(game);
        game.press(kFloor);
        game.move(centreOf(pet(c.pet)));
        game.release(centreOf(pet(c.pet)));
        // The three touches take a frame each, so about four frames, 0.133 s, have passed since
        // the release. Past 0.2 s the item would be home and the checks below would say nothing
        // about the flight.
        ASSERT_LT(game.time() - let, 0.2) << "all within the flight";
        EXPECT_EQ(plays(game, c.sound, from), 0) << "not given";
        EXPECT_EQ(plays(game, "whooshOut.mp3", from), 0) << "not let go twice";
        EXPECT_TRUE(scene->idleTimeline(c.pet)->isPlaying());
        EXPECT_TRUE(scene->drag().isOut(c.item)) << "still flying";
        advanceTo(game, let, 0.2 + kFrame);
        EXPECT_FALSE(scene->drag().isOut(c.item));
        EXPECT_FALSE(scene->drag().picture()->isVisible());
        EXPECT_EQ(scene->drag().picture()->getPosition(), button(c.item)->getPosition());
        EXPECT_FLOAT_EQ(button(c.item)->getScale(), 0.8f);
        // The mark is still the one set during the flight, so a count of 1 covers both: nothing
        // was given on the way home, and one delivery came after it.
        carryTo(c.item, c.pet);
        EXPECT_EQ(plays(game, c.sound, from), 1) << "home again, it can be taken and given";
        game.release(centreOf(pet(c.pet)));
    }
}

TEST_F(PetBarTest, APickDuringAFlyBackLandsTheFlyingItemAtOnce) {
    ASSERT_TRUE(stage(false));
    game.press(centreOf(button(2)));
    game.move(kFloor);
    game.release(kFloor);
    // All items share one picture, so the pick must finish the old flight first. Otherwise button
    // 2 would stay empty with nothing left to bring it back.
    game.press(centreOf(button(4)));  // the picture is needed again mid-flight
    EXPECT_FALSE(scene->drag().isOut(2));
    EXPECT_FLOAT_EQ(button(2)->getScale(), 0.8f) << "no button left at scale 0";
    EXPECT_TRUE(scene->drag().isHeld());
    EXPECT_EQ(scene->drag().current(), 4);
    // Outlasts the 0.2 s flight, so an old landing step that was still pending would have hidden
    // the picture by now.
    game.advance(0.3);
    EXPECT_TRUE(scene->drag().picture()->isVisible()) << "the old flight does not hide the new item";
    game.move(centreOf(pet(2)));
    EXPECT_FALSE(scene->drag().isHeld()) << "the new item still reaches its pet";
}

TEST_F(PetBarTest, AnOutOfRangeCharSRestartsTheDoctorsBreathing) {
    // The stored 7 matches no pet and falls back to 0, whose breathing restarts on the release
    // below.
    ASSERT_TRUE(stage(false, 7));
    EXPECT_EQ(scene->handOver(), 0);
    game.press(centreOf(button(0)));
    // There is no move in between: a release straight after the press already counts as letting
    // the item go.
    game.release(kFloor);
    EXPECT_EQ(scene->idleTimeline(0)->getCurrentAnimation(), "breathing");
}

// --------------------------------------------------------------- banana

TEST_F(PetBarTest, ATapOnTheBananaFeedsTheRabbitBySelf) {
    ASSERT_TRUE(stage(true));
    // Taken before the tap, so no frame is subtracted here; the checks allow two frames after each
    // step instead.
    double tapped = game.time();
    game.tap(centreOf(button(4)));
    EXPECT_FALSE(scene->drag().isHeld()) << "no picture is picked";
    EXPECT_TRUE(scene->isPetBusy(1));
    EXPECT_EQ(scene->propTimeline()->getCurrentAnimation(), "working_0");
    EXPECT_EQ(plays(game, "banana-working.mp3"), 1);
    // The meal has two stages: the prop plays working_0 from the tap, and only at 3.33 s does the
    // rabbit start eat_0.
    advanceTo(game, tapped, 3.33 + 2 * kFrame);
    EXPECT_EQ(scene->actionTimeline(1)->getCurrentAnimation(), "eat_0");
    EXPECT_EQ(plays(game, "rabbitEating_0.mp3"), 1);

    // A press on the banana feeds the rabbit only when it is free; while it is busy the press
    // picks the banana like any other item.
    game.press(centreOf(button(4)));  // while the rabbit eats: a pick
    EXPECT_TRUE(scene->drag().isOut(4));
    // The meal ends at 6.99 s and would bring the button back, but the banana is out again. The
    // button returns only when the fly-back lands, 0.2 s after the release below.
    advanceTo(game, tapped, 6.99 + 2 * kFrame);
    EXPECT_EQ(button(4)->getScale(), 0.0f) << "the banana in the hand keeps its button empty";
    game.release(kFloor);
    game.advance(0.3);
    EXPECT_FLOAT_EQ(button(4)->getScale(), 0.8f);

    // The rabbit is freed at the end of its meal even though the banana was in the hand then.
    EXPECT_FALSE(scene->isPetBusy(1));
    EXPECT_TRUE(scene->idleTimeline(1)->isPlaying());
}

TEST_F(PetBarTest, TheBananaMealLastsSevenSeconds) {
    ASSERT_TRUE(stage(true));
    double tapped = game.time();
    game.tap(centreOf(button(4)));
    advanceTo(game, tapped, 6.99 - kFrame);
    EXPECT_TRUE(scene->isPetBusy(1));
    // Set one frame before the end, so the exact count below takes in the closing sounds and not
    // those of the meal.
    size_t from = audioMark(game);
    advanceTo(game, tapped, 6.99 + 2 * kFrame);
    EXPECT_FALSE(scene->isPetBusy(1));
    EXPECT_FLOAT_EQ(button(4)->getScale(), 0.8f);
    EXPECT_EQ(effectsSince(game, from).size(), 3u) << "ex_, success_ and mu_7, nothing stopped";
}

TEST_F(PetBarTest, TheBananaCarriedToTheFreeRabbitIsAMealToo) {
    ASSERT_TRUE(stage(true));
    // This food lasts 3.337 s, which keeps the rabbit busy for the press on the banana and frees
    // it within the 3.5 s wait.
    carryTo(1, 1);  // the rabbit eats button 1's food
    game.release(centreOf(pet(1)));
    game.press(centreOf(button(4)));  // a busy rabbit: the banana is picked
    ASSERT_TRUE(scene->drag().isHeld());
    game.advance(3.5);  // the rabbit is free again
    game.move(centreOf(pet(1)));
    EXPECT_FALSE(scene->drag().isHeld());
    EXPECT_TRUE(scene->isPetBusy(1));
    game.release(centreOf(pet(1)));
    // Too short for the 6.99 s of a tapped banana, but enough for its eating stage alone, 6.99 -
    // 3.33 = 3.66 s. A carried banana therefore ends sooner than a tapped one.
    game.advance(3.8);
    EXPECT_FALSE(scene->isPetBusy(1)) << "the banana meal ends like the others";
    EXPECT_FLOAT_EQ(button(4)->getScale(), 0.8f);
    EXPECT_TRUE(scene->idleTimeline(1)->isPlaying());
}

// ------------------------------------------------------------ bar toggle

TEST_F(PetBarTest, TheBarToggleIsQuietAndRefusesTouchesForASecond) {
    for (bool eating : {false, true}) {
        SCOPED_TRACE(eating ? "eating" : "playroom");
        game.store().setIntegerForKey(keys::charS, 0);
        engine::Scene* s = eating ? GamePlaySceneEating::createScene() : GamePlayScenePlaying::createScene();
        // Staged by hand, because stage() would wait for the ready flag and the toggle has to be
        // tried before it.
        scene = stageScene<PetBarScene>(game, s);
        ASSERT_TRUE(scene);
        game.advance(0.2);  // before the ready flag: the toggle answers already
        size_t from = audioMark(game);
        engine::Node* handle = engine::findNode(engine::findNode(scene->layoutRoot(), "btns"), "handle");
        game.tap(centreOf(handle));
        // The bar starts in state 1, so one tap leads to 0.
        EXPECT_EQ(scene->barState(), 0);
        EXPECT_EQ(scene->barTimeline()->getCurrentAnimation(), "toggle_0");
        EXPECT_TRUE(effectsSince(game, from).empty()) << "no sound in area 1";
        // While the toggle is busy the scene refuses even a touch on the handle. One frame after
        // the second is over it accepts touches again, even on the bare floor.
        EXPECT_FALSE(claims(game, scene, centreOf(handle)));
        game.advance(1.0 + kFrame);
        EXPECT_TRUE(claims(game, scene, kFloor));
    }
}

TEST_F(PetBarTest, NextLeadsOnWithAnInterstitial) {
    struct Road {
        bool eating;
        const char* next;
    };
    for (Road r : {Road{false, "GamePlaySceneEating"}, Road{true, "GamePlaySceneDressUp"}}) {
        ASSERT_TRUE(stage(r.eating));
        // The count goes on through both rounds in the same harness, so each round compares with
        // its own starting value.
        int before = interstitials(game);
        game.tap(centreOf(scene->nextButton()));
        // Checked right after the tap, so the interstitial is asked for before the wait of up to 2
        // s for the next scene.
        EXPECT_EQ(interstitials(game), before + 1);
        EXPECT_TRUE(game.advanceUntilScene(r.next, 2));
    }
}

}  // namespace
