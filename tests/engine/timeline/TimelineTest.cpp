/*
 * Plays keyframe timelines on a small node tree and checks frame numbers and node properties after
 * a fixed number of ticks. The fixture loads the rig and puts it in the running scene; a test then
 * attaches a timeline to a node, starts a named range and lets ticks move it on. Keys find their
 * nodes by name in the tree the timeline runs on. Most expected values follow from one rule: at 60
 * fps, a tick of 1/30 s advances two frames.
 */
#include <gtest/gtest.h>

#include "engine/render/SceneFixture.h"
#include "engine/scene/Sprite.h"
#include "engine/timeline/LayoutLoader.h"
#include "engine/timeline/Timeline.h"

using namespace engine;

namespace {

// "ani" blinks the light; "inComing" moves the body and turns its arm; "free"
// has a key outside every animation.
const char* kRig = R"({
  "fps": 60,
  "root": { "name": "rig", "children": [
    { "name": "body", "position": [100, 100], "children": [ { "name": "arm", "position": [10, 0] } ] },
    { "name": "light", "opacity": 0 },
    { "name": "free", "position": [5, 5] }
  ] },
  "animations": { "ani": [0, 20], "inComing": [30, 50] },
  "tracks": [
    { "node": "light", "property": "opacity", "keys": [[0, 0], [10, 255], [20, 0]] },
    { "node": "body", "property": "position", "keys": [[30, 0, 0], [50, 200, 100]] },
    { "node": "arm", "property": "rotation", "keys": [[30, 0], [50, 90]] },
    { "node": "free", "property": "position", "keys": [[70, 1, 1]] }
  ]
})";

// SetUp must write the file before loading it, and adds the root to the running scene so that
// ticks reach the timelines run on it. The node pointers are plain and own nothing; the scene
// keeps the tree alive.
class TimelineTest : public enginetest::SceneFixture {
protected:
    void SetUp() override {
        write("rig.csb", kRig);
        root = loadLayout("rig.csb");
        runScene()->addChild(root);
        body = root->findDescendant("body");
        arm = root->findDescendant("arm");
        light = root->findDescendant("light");
    }
    // Gives a new timeline that is attached but idle: no property changes until play or one of the
    // goto calls.
    Timeline* attach() {
        Timeline* t = createTimeline("rig.csb");
        root->runAction(t);
        return t;
    }
    Node* root = nullptr;
    Node* body = nullptr;
    Node* arm = nullptr;
    Node* light = nullptr;
};

TEST_F(TimelineTest, OnceStopsOnItsLastFrameLoopWrapsAndTheEndCallBackRunsEachTime) {
    struct Case {
        const char* animation;
        bool loop;
        int ticks;
        int frame;
        bool playing;
        int callbacks;
    };
    // 1/30 s at 60 fps is two frames per tick.
    const Case cases[] = {
        {"inComing", false, 5, 40, true, 0},
        {"inComing", false, 10, 50, false, 1},
        {"inComing", false, 14, 50, false, 1},  // stays on the last frame, call-back once
        {"ani", true, 10, 0, true, 1},          // 20 frames: back at the start
        {"ani", true, 25, 10, true, 2},
    };
    // "inComing" starts at frame 30, so 5 ticks reach 40 and 10 reach its end at 50. "ani" has 20
    // frames: 25 ticks make 50 frames, which is two full rounds and 10 more, hence two call-backs.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.animation) + " after " + std::to_string(c.ticks) + " ticks");
        Timeline* t = attach();
        int callbacks = 0;
        t->setLastFrameCallback([&] { ++callbacks; });
        t->play(c.animation, c.loop);
        tick(1.0f / 30, c.ticks);
        EXPECT_EQ(t->getCurrentFrame(), c.frame);
        EXPECT_EQ(t->isPlaying(), c.playing);
        EXPECT_EQ(callbacks, c.callbacks);
        // The call-back refers to a local of this loop body, so the timeline is taken off before
        // that local goes away. It also keeps one case from running on into the next.
        root->stopAction(t);
    }
}

TEST_F(TimelineTest, ValuesInterpolateBetweenKeysAndLandExactlyOnTheLastOne) {
    Timeline* t = attach();
    t->play("inComing", false);
    EXPECT_EQ(body->getPosition(), Vec2(0, 0));  // the first frame shows at once
    tick(1.0f / 30, 5);
    // Frame 40 is halfway between the keys at 30 and 50, so the body is halfway from (0, 0) to
    // (200, 100) and the arm at 45 of 90 degrees.
    EXPECT_FLOAT_EQ(body->getPositionX(), 100);
    EXPECT_FLOAT_EQ(body->getPositionY(), 50);
    EXPECT_FLOAT_EQ(arm->getRotation(), 45);
    // Twelve ticks make 24 frames, more than the 20 of the range. The surplus must not carry the
    // values past the last key, which is why the comparison below is exact.
    tick(1.0f / 30, 7);
    EXPECT_EQ(body->getPosition(), Vec2(200, 100));
    EXPECT_EQ(arm->getRotation(), 90);
}

TEST_F(TimelineTest, FrameRateComesFromTheFile) {
    std::string slow = kRig;
    // 9 is the length of the text "fps": 60 with its quotes, colon and space.
    slow.replace(slow.find("\"fps\": 60"), 9, "\"fps\": 30");
    write("slow.csb", slow);
    Timeline* fast = attach();
    Timeline* late = createTimeline("slow.csb");
    root->runAction(late);
    fast->play("inComing", false);
    late->play("inComing", false);
    tick(1.0f / 30, 3);
    // Three ticks are 0.1 s: 6 frames at 60 fps and 3 at 30 fps, both counted from frame 30.
    EXPECT_EQ(fast->getCurrentFrame(), 36);
    EXPECT_EQ(late->getCurrentFrame(), 33);
}

TEST_F(TimelineTest, TwoTimelinesOnOneNodeAnimateTogether) {
    Timeline* blink = attach();
    Timeline* enter = attach();
    ASSERT_NE(blink, enter);
    blink->play("ani", true);
    enter->play("inComing", false);
    tick(1.0f / 30, 5);
    EXPECT_EQ(blink->getCurrentFrame(), 10);
    EXPECT_EQ(enter->getCurrentFrame(), 40);
    // The two ranges key different nodes, so neither timeline overwrites the other: the light is
    // at its peak on frame 10 while the body is halfway at frame 40.
    EXPECT_EQ(light->getOpacity(), 255);
    EXPECT_FLOAT_EQ(body->getPositionX(), 100);
}

TEST_F(TimelineTest, APlayAskedForBeforeTheTimelineRunsStartsWhenItDoes) {
    RefPtr<Timeline> t = createTimeline("rig.csb");  // kept across frames until attached
    t->play("inComing", false);
    tick(1.0f / 30, 3);
    EXPECT_EQ(body->getPosition(), Vec2(100, 100));  // not attached: nothing moved
    root->runAction(t.get());
    // Attaching applies the first frame at once. The three earlier ticks do not count, so five
    // more bring the play to frame 40.
    EXPECT_EQ(body->getPosition(), Vec2(0, 0));
    tick(1.0f / 30, 5);
    EXPECT_FLOAT_EQ(body->getPositionX(), 100);
}

TEST_F(TimelineTest, AnAttachedTimelineThatPlaysNothingLeavesThePoseOfTheFile) {
    attach();
    tick(1.0f / 30, 5);
    // The body's first key would put it at (0, 0). Seeing (100, 100) shows that an idle timeline
    // does not apply even its starting frame.
    EXPECT_EQ(body->getPosition(), Vec2(100, 100));
    EXPECT_EQ(light->getOpacity(), 0);
}

TEST_F(TimelineTest, APlaySetsOnlyThePropertiesKeyedInItsRange) {
    Timeline* t = attach();
    t->play("ani", true);
    body->setPosition(7, 7);  // the game moves a node the playing range does not key
    // 24 frames take the loop past its end at 20, so the wrap is covered too. The body's keys at
    // 30 and 50 lie outside "ani" and must not be applied at either point.
    tick(1.0f / 30, 12);
    EXPECT_EQ(body->getPosition(), Vec2(7, 7));
    EXPECT_EQ(root->findDescendant("free")->getPosition(), Vec2(5, 5));
}

TEST_F(TimelineTest, GotoFrameAndPauseSetsEveryTrackAndHolds) {
    Timeline* t = attach();
    // Unlike play, this applies all tracks whatever range their keys are in, so "free" moves
    // although its key is at frame 70.
    t->gotoFrameAndPause(40);
    EXPECT_FALSE(t->isPlaying());
    EXPECT_FLOAT_EQ(body->getPositionX(), 100);
    EXPECT_FLOAT_EQ(arm->getRotation(), 45);
    EXPECT_EQ(root->findDescendant("free")->getPosition(), Vec2(1, 1));  // before its only key: held
    tick(1.0f / 30, 5);
    EXPECT_EQ(t->getCurrentFrame(), 40);
    EXPECT_FLOAT_EQ(body->getPositionX(), 100);

    t->gotoFrameAndPause(500);  // clamped to the last frame
    // 70 is the last key of any track, well past the end of the last named animation at 50.
    EXPECT_EQ(t->getCurrentFrame(), 70);

    // With no named range the play runs on to frame 70; 5 ticks cover exactly the 10 frames left.
    t->gotoFrameAndPlay(60, false);  // to the end of the whole timeline
    tick(1.0f / 30, 5);
    EXPECT_EQ(t->getCurrentFrame(), 70);
    EXPECT_FALSE(t->isPlaying());
}

TEST_F(TimelineTest, PauseHoldsResumeGoesOnAndPlayingOnAPausedTimelinePlays) {
    Timeline* t = attach();
    t->play("inComing", false);
    tick(1.0f / 30, 5);
    t->pause();
    tick(1.0f / 30, 5);
    EXPECT_EQ(t->getCurrentFrame(), 40);
    EXPECT_FALSE(t->isPlaying());
    t->resume();
    tick(1.0f / 30, 5);
    // It goes on from 40, so the five ticks spent paused were not added.
    EXPECT_EQ(t->getCurrentFrame(), 50);

    t->resume();  // an ended play stays ended
    EXPECT_FALSE(t->isPlaying());

    // Pausing first checks that play clears the pause by itself, with no resume in between.
    t->pause();
    t->play("ani", true);
    EXPECT_TRUE(t->isPlaying());
    tick(1.0f / 30, 5);
    EXPECT_EQ(t->getCurrentFrame(), 10);
}

TEST_F(TimelineTest, AnUnknownAnimationChangesNothingLogsOnceAndIsAudited) {
    auto& audit = context.service<LayoutAudit>();
    Timeline* t = attach();
    EXPECT_TRUE(t->hasAnimation("ani"));
    EXPECT_FALSE(t->hasAnimation("nope"));
    t->play("inComing", false);
    // Brings the play to frame 34, so that a restart or a stop caused by the unknown name would
    // show up below.
    tick(1.0f / 30, 2);

    t->play("nope", true);  // audit off: logged, not recorded
    EXPECT_TRUE(audit.misses().empty());
    audit.setEnabled(true);
    t->play("nope", true);
    t->play("nope", false);

    EXPECT_EQ(t->getCurrentAnimation(), "inComing");
    EXPECT_TRUE(t->isPlaying());
    tick(1.0f / 30, 3);
    // 34 plus three ticks is 40: the failed calls neither restarted nor held the running
    // animation.
    EXPECT_EQ(t->getCurrentFrame(), 40);
    // Each of the three failed calls logs a line, but the audit holds one entry: the first call
    // came before it was enabled, and the repeat of the same file and name is not added again.
    EXPECT_EQ(logsWith({"rig.csb", "nope"}), 3u);
    ASSERT_EQ(audit.misses().size(), 1u);
    EXPECT_EQ(audit.misses()[0], (LayoutAudit::Miss{"rig.csb", "nope"}));
}

TEST_F(TimelineTest, ATimelineOfOneFileAnimatesTheSameNamesInAnotherFilesTree) {
    write("other.csb", R"({ "root": { "name": "other", "children": [
        { "name": "wrapper", "children": [ { "name": "body", "position": [1, 2] } ] } ] } })");
    Node* other = loadLayout("other.csb");
    root->addChild(other);
    Timeline* t = createTimeline("rig.csb");
    other->runAction(t);
    t->play("inComing", false);  // "arm" and "light" are not in this tree: skipped
    tick(1.0f / 30, 10);
    // Ten ticks reach frame 50, the last key. The body sits under "wrapper" here, so nodes are
    // matched by name at any depth rather than by their path in the rig file.
    EXPECT_EQ(other->findDescendant("body")->getPosition(), Vec2(200, 100));
    // The rig's own body has the same name but lies outside the tree of the node the timeline runs
    // on.
    EXPECT_EQ(body->getPosition(), Vec2(100, 100));
}

TEST_F(TimelineTest, EachCreateTimelineIsIndependent) {
    Timeline* a = attach();
    Timeline* b = attach();
    a->play("inComing", false);
    tick(1.0f / 30, 2);
    EXPECT_EQ(a->getCurrentFrame(), 34);
    // Frame and play state belong to the timeline object, not to the file both were made from, so
    // the second one stays at 0.
    EXPECT_EQ(b->getCurrentFrame(), 0);
    EXPECT_FALSE(b->isPlaying());
}

TEST_F(TimelineTest, APictureTrackSwapsTheSpritesPicture) {
    write("face.csb", R"({ "root": { "children": [ { "name": "face", "type": "sprite", "picture": "home.png" } ] },
        "animations": { "swap": [0, 10] },
        "tracks": [ { "node": "face", "property": "picture", "keys": [[0, "home.png"], [10, "next_btn.png"]] } ] })");
    Node* face = loadLayout("face.csb");
    root->addChild(face);
    Timeline* t = createTimeline("face.csb");
    face->runAction(t);
    auto* sprite = dynamic_cast<Sprite*>(face->findDescendant("face"));
    ASSERT_NE(sprite, nullptr);
    t->play("swap", false);
    // The first key is applied by play itself. The name is searched for a part, so a folder in
    // front of it would not matter.
    EXPECT_NE(sprite->getFileName().find("home.png"), std::string::npos);
    // The file gives no "fps", so reaching frame 10 in five ticks, a sixth of a second, relies on
    // a default of at least 60.
    tick(1.0f / 30, 5);
    EXPECT_NE(sprite->getFileName().find("next_btn.png"), std::string::npos);
}

}  // namespace
