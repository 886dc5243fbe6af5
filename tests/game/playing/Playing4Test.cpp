// The area-4 playroom: the digger, the bubble machine, the egg and its birds,
// the drum and the watermelon.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/scene/Sprite.h"
#include "engine/timeline/Timeline.h"
#include "game/playing/GamePlayScenePlaying4.h"
#include "tests/game/playing/PlayroomPlay.h"

namespace {

using engine::Vec2;
using Scene = GamePlayScenePlaying4;

// Adds a way to count birds and bubbles, which are put on the scene layer as they are needed and
// have no fixed node names to look up.
class Playing4 : public PlayroomPlay<Scene> {
protected:
    /// Sprites on the scene layer whose picture file has `prefix` in its path.
    int flying(const std::string& prefix) const {
        int n = 0;
        // Looks only at direct children of the scene and skips those that aren't sprites. The text
        // may stand anywhere in the path, and hidden sprites count too, so a popped bubble is
        // included until it is removed.
        for (engine::Node* c : scene->getChildren())
            if (auto* s = dynamic_cast<engine::Sprite*>(c); s && s->getFileName().find(prefix) != std::string::npos) ++n;
        return n;
    }
};

// The three tools: rubbed on their target, each finishes on a fixed move.
TEST_F(Playing4, EachToolFinishesOnItsOwnMoveAndALetGoKeepsTheProgress) {
    struct Row {
        int toy;
        const char* tool;
        const char* target;
        const char* loop;
        int moves;  // the move that finishes
        const char* finished;  // shown once done
    };
    // The target, the loop sound and the number of moves differ from tool to tool, while the way
    // in, the way back and the end position are the same for all three.
    const Row rows[] = {
        {Scene::Digging, "digger", "dummyHouse", "sounds/rub.mp3", 121, "mud/house"},
        {Scene::Egg, "hammer", "egg", "sounds/hammer.mp3", 36, "egg_crack1"},
        {Scene::Watermelon, "hammer_0", "waterMelon", "sounds/hammer.mp3", 36, "wPart4"},
    };
    stage();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.tool);
        engine::Node* tool = node(r.tool);
        engine::Node* target = node(r.target);
        tap(scene->toyButton(r.toy));
        // The tool takes more than 1.1 s to arrive, and by 1.3 s it must be in place with the gate
        // open.
        game.advance(1.1);
        EXPECT_FALSE(gateOpen()) << "the tool is still coming in";
        game.advance(0.2);
        ASSERT_TRUE(gateOpen());
        EXPECT_EQ(tool->getPosition(), Vec2(136, 104));

        press(tool);
        ASSERT_TRUE(scene->isToolHeld(r.toy));
        // These ten moves must still count after the release below; the second hold only makes up
        // the rest.
        moveOnto(target, 10);
        EXPECT_TRUE(game.audio().isPlaying(r.loop));
        moveTo({900, 300});  // beside the target: counts nothing
        lift();
        EXPECT_FALSE(game.audio().isPlaying(r.loop));
        game.advance(0.8);
        EXPECT_EQ(tool->getPosition(), Vec2(136, 104)) << "back where it works";
        // A running action on the resting tool shows that its pulse has started again after the
        // way back.
        EXPECT_NE(tool->getNumberOfRunningActions(), 0u) << "pulsing again";

        press(tool);
        // Brings the total to one short of the end: 10 + 110 = 120 of 121 for the digger and 10 +
        // 25 = 35 of 36 for the hammers. The single move further down then has to finish.
        moveOnto(target, r.moves - 11);
        EXPECT_TRUE(scene->isToolHeld(r.toy)) << "not done before move " << r.moves;
        // Only tests the egg and the watermelon; for the digging the condition is false whatever
        // the node shows.
        EXPECT_FALSE(node(r.finished)->isVisible() && r.toy != Scene::Digging);
        size_t mark = audioMark();
        moveOnto(target);
        EXPECT_FALSE(scene->isToolHeld(r.toy)) << "done at move " << r.moves;
        EXPECT_TRUE(node(r.finished)->isVisible());
        EXPECT_GE(playedSince(mark).size(), 3u) << "the Celebration";
        // The tool was already dropped by the finishing move, so this release must not start its
        // way back to work.
        lift();
        game.advance(0.6);
        EXPECT_EQ(tool->getPosition(), Vec2(136, -196));
    }
    // Two more toys were chosen after the digging was finished, so its house must have been faded
    // out again.
    EXPECT_EQ(node("mud/house")->getOpacity(), 0) << "every toy-bar tap resets the digging";
}

// Let go and another toy chosen while the tool is still going back to work.
TEST_F(Playing4, AToolOnItsWayBackStaysAwayWhenAnotherToyIsChosen) {
    const std::pair<int, const char*> tools[] = {
        {Scene::Digging, "digger"}, {Scene::Egg, "hammer"}, {Scene::Watermelon, "hammer_0"}};
    stage();
    for (const auto& [toy, name] : tools) {
        SCOPED_TRACE(name);
        engine::Node* tool = node(name);
        openStage(toy);
        press(tool);
        moveTo({900, 300});
        lift();
        // Tapped with no time passing after the release, so the way back has only just begun. If
        // it weren't stopped, the tool would be at its working place within the second that
        // follows.
        tap(scene->toyButton(Scene::Drum));
        game.advance(1.0);
        EXPECT_EQ(tool->getPosition(), Vec2(136, -196));
    }
}

// Stops at 35 moves, one before the egg breaks, so that the random values can be set right before
// the move that uses them.
TEST_F(Playing4, FourBirdsOfOnePictureFlyOutOfTheEggAndLeaveTheScene) {
    stage();
    openStage(Scene::Egg);
    press(node("hammer"));
    moveOnto(node("egg"), 35);
    game.scriptRandom({0, 0, 0, 6});  // the Celebration's three, then the birds' picture
    moveOnto(node("egg"));
    lift();
    EXPECT_EQ(scene->birdsFlying(), 4);
    EXPECT_EQ(flying("scenes/playing4/bird1/2.png"), 4);
    game.advance(2.5);
    EXPECT_EQ(scene->birdsFlying(), 0);
    // Searches for the whole bird1 folder and not just the one picture, so a bird left behind with
    // another picture would also be found.
    EXPECT_EQ(flying("scenes/playing4/bird1/"), 0) << "gone once above the screen";
}

TEST_F(Playing4, TheMachineBlowsABubbleEvery1_5SecondsIntoTwentySlotsThatWrap) {
    stage();
    // Taken before the machine starts and compared at the end, so that bubbles left on the scene
    // would show up as extra children.
    size_t children = scene->getChildrenCount();
    openStage(Scene::Bubbles);
    ASSERT_NE(scene->bubbleSlot(0), nullptr);
    EXPECT_EQ(scene->bubbleCounter(), 0);
    // Bubbles come at 0, 1.5, 3.0 s and so on, which puts the 21st at 20 x 1.5 = 30 s. The sum
    // leaves out 0.6 s as already spent and adds 0.05 s to land just after it.
    game.advance(1.5 * 20 - 0.6 + 0.05);  // the 21st bubble comes at 30 s
    EXPECT_EQ(scene->bubbleCounter(), 0) << "20 wraps to 0";
    // The bubble in slot 5 came at 7.5 s and has long since left. The slot must be null by then,
    // or it would point to a removed sprite.
    EXPECT_EQ(scene->bubbleSlot(5), nullptr) << "a bubble that has flown off clears its slot";
    EXPECT_LE(flying("scenes/bubble1/"), 7) << "only the bubbles still in the air";
    // Slot 15 was filled at 22.5 s, so at about 30 s its bubble is some 7.5 s old and still in the
    // air, like the four after it.
    for (int s = 15; s < 20; ++s) EXPECT_NE(scene->bubbleSlot(s), nullptr) << s;

    openStage(Scene::Drum);  // the machine stops; the bubbles in the air fly on and leave
    // Allows 8 s for the last bubble to fly off, and half a second to spare.
    game.advance(8.0 + 0.5);
    EXPECT_EQ(flying("scenes/bubble1/"), 0);
    EXPECT_EQ(scene->getChildrenCount(), children);
}

TEST_F(Playing4, APoppedBubbleHidesShowsItsPraiseForASecondAndTakesNoMoreTaps) {
    stage();
    openStage(Scene::Bubbles);
    game.advance(0.5);  // the bubble has grown and flies
    engine::Sprite* bubble = scene->bubbleSlot(0);
    ASSERT_NE(bubble, nullptr);
    // Read once before the press, so that the release comes at the same point although the bubble
    // has moved on or been hidden.
    Vec2 at = centreOf(bubble);
    size_t mark = audioMark();
    game.scriptRandom({2});
    // Pressed and released separately, because the pop has to happen at the press and not wait for
    // the release.
    game.press(at);
    EXPECT_EQ(startsOf("success_0.mp3", mark), 1);
    EXPECT_FALSE(bubble->isVisible());
    EXPECT_TRUE(scene->textPopUp(2)->isVisible());
    game.release(at);
    game.advance(0.8);
    EXPECT_TRUE(scene->textPopUp(2)->isVisible()) << "shown for its second";
    game.advance(0.3);
    EXPECT_FALSE(scene->textPopUp(2)->isVisible());

    mark = audioMark();
    // The popped bubble is hidden but still a node, so its centre can be tapped again; no second
    // success sound may follow.
    game.tap(centreOf(bubble));
    EXPECT_EQ(startsOf("success_0.mp3", mark), 0) << "a popped bubble takes no tap";
}

// The pops are 0.5 s apart. The first one's second ends 1.0 s after it, and the check 0.8 s after
// the second pop comes at 1.3 s, so hiding the praise on the first pop's timer would be noticed.
// The last check, at 1.6 s, is past the second pop's own end at 1.5 s.
TEST_F(Playing4, ALaterPopKeepsItsPraiseForItsOwnSecond) {
    stage();
    openStage(Scene::Bubbles);
    game.advance(1.0);  // the second bubble is out and has grown
    engine::Sprite* first = scene->bubbleSlot(0);
    engine::Sprite* second = scene->bubbleSlot(1);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    game.scriptRandom({0});
    game.tap(centreOf(first));
    ASSERT_FALSE(first->isVisible());
    game.advance(0.5);
    // A different value from the first pop gives a different praise, so the two can be told apart.
    game.scriptRandom({3});
    game.tap(centreOf(second));
    ASSERT_FALSE(second->isVisible());
    ASSERT_TRUE(scene->textPopUp(3)->isVisible());
    game.advance(0.8);  // past the first pop's second
    EXPECT_TRUE(scene->textPopUp(3)->isVisible()) << "the later praise keeps its second";
    game.advance(0.3);
    EXPECT_FALSE(scene->textPopUp(3)->isVisible());
}

TEST_F(Playing4, TheDrumLoopStartsOnceUnderTheLoopFlag) {
    stage();
    openStage(Scene::Drum);
    size_t mark = audioMark();
    press(node("stick"));
    EXPECT_EQ(playedSince(mark).size(), 4u) << "pick and the Celebration";
    mark = audioMark();
    moveOnto(node("drum"), 6);
    EXPECT_EQ(startsOf("sounds/drumSound.mp3", mark), 1);
    lift();
    EXPECT_FALSE(game.audio().isPlaying("sounds/drumSound.mp3"));
    // Counting starts afresh after the release: the loop must start once more for the second
    // drumming, which fails if letting go doesn't clear the flag.
    mark = audioMark();
    // Gives the stick time to go back to its rest before it is picked up again.
    game.advance(0.7);
    press(node("stick"));
    moveOnto(node("drum"), 3);
    EXPECT_EQ(startsOf("sounds/drumSound.mp3", mark), 1) << "again with the next drumming";
    lift();
    tap(scene->nextButton());
    EXPECT_TRUE(game.advanceUntilScene("GamePlaySceneEating4", 3));
}

}  // namespace
