// The director's frame and its fade: what runs in which tick, and when scenes
// enter, finish entering, exit and are released.
#include "engine/scene/Director.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/action/Actions.h"
#include "engine/base/Context.h"
#include "engine/scene/Scene.h"

using namespace engine;

namespace {

// These tests drive a Director by hand in steps of 1/30 s and compare the exact sequence of scene
// callbacks with an expected list. The fixture's tick() advances the journal's counter and then
// the director. RecordingScene objects write their callbacks, and finally their destruction, into
// that shared journal, and take() hands over the lines gathered so far. A tick number in an
// expectation is therefore a count of frames, with 0 meaning before the first tick.
constexpr float kDt = 1.0f / 30;

/// Journal lines are "<tick> <scene>:<event>".
class Journal {
public:
    void add(const std::string& what) { lines.push_back(std::to_string(tick) + " " + what); }
    int tick = 0;
    std::vector<std::string> lines;
};

// The overrides call the base class first, so a line is written once the base has handled the
// event. The journal is dereferenced unchecked, so scenes must come from create(), which sets it.
class RecordingScene : public Scene {
public:
    // The result is autoreleased: unless something such as the director retains it, it goes when
    // the pool drains, which decides where "released" lines appear.
    static RecordingScene* create(Journal* journal, const std::string& name) {
        RecordingScene* s = makeAutoreleased<RecordingScene>();
        s->journal_ = journal;
        s->name_ = name;
        return s;
    }
    ~RecordingScene() override { journal_->add(name_ + ":released"); }
    void onEnter() override {
        Scene::onEnter();
        journal_->add(name_ + ":enter");
    }
    void onEnterTransitionDidFinish() override {
        Scene::onEnterTransitionDidFinish();
        journal_->add(name_ + ":ready");
    }
    void onExitTransitionDidStart() override {
        Scene::onExitTransitionDidStart();
        journal_->add(name_ + ":leaving");
    }
    void onExit() override {
        Scene::onExit();
        journal_->add(name_ + ":exit");
    }

private:
    Journal* journal_ = nullptr;
    std::string name_;
};

class DirectorFrames : public ::testing::Test {
protected:
    void tick(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            // Counted before the director runs, so events inside the first frame read "1", not
            // "0".
            ++journal.tick;
            ctx.director().tick(kDt);
        }
    }
    RecordingScene* scene(const std::string& name) { return RecordingScene::create(&journal, name); }
    // Swapping empties the journal as well, so the next check sees only later events; tests also
    // call it just to discard setup lines.
    std::vector<std::string> take() {
        std::vector<std::string> out;
        out.swap(journal.lines);
        return out;
    }

    // Members are destroyed in reverse order, so this must stay declared above ctx.
    Journal journal;  // outlives the context, which releases the last scenes
    Context ctx;
};

using Lines = std::vector<std::string>;

TEST_F(DirectorFrames, FadeOrderAtExactTicks) {
    RecordingScene* a = scene("A");
    ctx.director().runWithScene(a);
    EXPECT_EQ(take(), (Lines{"0 A:enter", "0 A:ready"}));

    RecordingScene* b = scene("B");
    ctx.director().replaceScene(b, 0.5f);
    EXPECT_EQ(ctx.director().getRunningScene(), a);  // nothing before the next tick
    EXPECT_TRUE(take().empty());

    tick();  // the fade starts: 15 frames of 1/30 s, this one included
    EXPECT_EQ(take(), (Lines{"1 A:leaving", "1 B:enter"}));
    EXPECT_EQ(ctx.director().getRunningScene(), b);
    EXPECT_EQ(ctx.director().getOutgoingScene(), a);
    EXPECT_TRUE(a->isLeaving());
    tick(13);
    EXPECT_TRUE(take().empty());
    EXPECT_TRUE(ctx.director().isInTransition());
    tick();
    // 0.5 s is 15 frames: tick 1 started the fade, 13 more reached tick 14, and this one ends it.
    EXPECT_EQ(take(), (Lines{"15 A:exit", "15 B:ready", "15 A:released"}));
    EXPECT_FALSE(ctx.director().isInTransition());
}

TEST_F(DirectorFrames, ReplaceWithoutFadeAtTheNextTick) {
    ctx.director().runWithScene(scene("A"));
    tick();  // the pool lets go of A; the director holds it alone
    ctx.director().replaceScene(scene("B"));
    take();
    tick();
    EXPECT_EQ(take(), (Lines{"2 A:leaving", "2 A:exit", "2 A:released", "2 B:enter", "2 B:ready"}));
}

TEST_F(DirectorFrames, TheLastRequestBeforeATickWins) {
    ctx.director().runWithScene(scene("A"));
    ctx.director().replaceScene(scene("B"), 0.5f);
    ctx.director().replaceScene(scene("C"), 0.5f);
    take();
    tick();
    // B was replaced before it ever entered, so its release is its only line.
    EXPECT_EQ(take(), (Lines{"1 A:leaving", "1 C:enter", "1 B:released"}));
}

TEST_F(DirectorFrames, ARequestDuringAFadeFinishesItAtOnce) {
    ctx.director().runWithScene(scene("A"));
    ctx.director().replaceScene(scene("B"), 0.5f);
    tick(5);
    ctx.director().replaceScene(scene("C"), 0.5f);
    take();
    tick();
    // The running fade is completed first, so B becomes ready and starts leaving within the same
    // tick.
    EXPECT_EQ(take(), (Lines{"6 A:exit", "6 B:ready", "6 A:released", "6 B:leaving", "6 C:enter"}));
    tick(14);
    // C's fade counts tick 6 as its first frame, so it ends at 6 + 14 = 20.
    EXPECT_EQ(take(), (Lines{"20 B:exit", "20 C:ready", "20 B:released"}));
}

TEST_F(DirectorFrames, OutgoingSceneKeepsMovingButRunsNoCallBacks) {
    RecordingScene* a = scene("A");
    ctx.director().runWithScene(a);
    Node* n = Node::create();
    a->addChild(n);
    int actionCalls = 0, scheduled = 0, sameFrame = 0;
    n->schedule([&](float) { ++scheduled; }, "tick");
    n->runAction(Sequence::create({CallFunc::create([&] { ctx.director().replaceScene(scene("B"), 0.5f); }),
                                   CallFunc::create([&] { ++sameFrame; })}));
    // 0.4 s is 12 ticks of 10 units: 60 after tick 6, 120 after tick 12.
    n->runAction(MoveTo::create(0.4f, {120, 0}));
    n->runAction(RepeatForever::create(Sequence::create({DelayTime::create(0.1f), CallFunc::create([&] { ++actionCalls; })})));
    tick();
    // The change starts at the end of this tick: its later call-backs still ran.
    EXPECT_EQ(sameFrame, 1);
    EXPECT_EQ(scheduled, 1);
    EXPECT_TRUE(a->isLeaving());

    tick();  // the first step of the fade
    tick(4);
    EXPECT_NEAR(n->getPositionX(), 60, 1e-3f);  // half of the 0.4 s move, mid-fade
    tick(6);
    EXPECT_EQ(n->getPositionX(), 120);
    // The 0.1 s delay lasts about three ticks, so it would have fired several times by tick 12 had
    // the scene not been leaving.
    EXPECT_EQ(actionCalls, 0);
    EXPECT_EQ(scheduled, 1);
    take();
    tick(4);
    // The fade's first step was tick 2, so its fifteenth is tick 16.
    EXPECT_EQ(take(), (Lines{"16 A:exit", "16 B:ready", "16 A:released"}));
}

TEST_F(DirectorFrames, OneFrameInOrder) {
    // Posted tasks, then the scheduler, then the actions.
    RecordingScene* a = scene("A");
    ctx.director().runWithScene(a);
    std::string order;
    // Registered in the reverse of the expected order, so registration order cannot produce the
    // result.
    a->runAction(CallFunc::create([&] { order += "action "; }));
    a->scheduleOnce([&](float) { order += "schedule "; }, 0, "once");
    ctx.post([&] { order += "posted "; });
    tick();
    EXPECT_EQ(order, "posted schedule action ");
}

TEST_F(DirectorFrames, StoppedAnimationFreezesTime) {
    RecordingScene* a = scene("A");
    ctx.director().runWithScene(a);
    a->runAction(MoveBy::create(0.1f, {30, 0}));
    ctx.director().stopAnimation();
    tick(10);
    EXPECT_EQ(a->getPositionX(), 0);
    EXPECT_EQ(ctx.director().getFrameCount(), 0u);
    ctx.director().startAnimation();
    tick(3);
    EXPECT_EQ(a->getPositionX(), 30);
    // Only the three running ticks count, 3/30 s; the ten stopped ones are not caught up
    // afterwards.
    EXPECT_NEAR(ctx.director().getTime(), 0.1, 1e-6);
}

}  // namespace
