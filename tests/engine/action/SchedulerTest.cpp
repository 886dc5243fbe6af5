/*
 * Checks on which frames the scheduled call-backs of a node run, by letting them note the frame
 * number or count their runs while the fixture ticks at 1/30 s. A call-back belongs to a node and
 * is found by its key. The tests cover timing, replacing and cancelling by key, changes made while
 * a frame is running, and what happens when the node is paused or removed.
 */
#include "engine/action/Scheduler.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "TickFixture.h"

using namespace engine;

namespace {

class Scheduling : public enginetest::TickFixture {
protected:
    /// The frames (1-based) on which the call-back ran, over `frames` ticks.
    std::vector<int> framesRun(int frames, const std::function<void(Node::ScheduleCallback)>& schedule) {
        std::vector<int> out;
        int frame = 0;
        // The call-back refers to locals of this function, so the caller must stop it before the
        // next tick; the timing test removes the node for that.
        schedule([&](float) { out.push_back(frame); });
        for (frame = 1; frame <= frames; ++frame) tick();
        return out;
    }
};

struct TimingCase {
    const char* name;
    float interval;
    unsigned repeat;
    float delay;
    std::vector<int> frames;  // over 12 ticks
};

TEST_F(Scheduling, TimingOfKeyedCallBacks) {
    // Without a delay the first run still waits for one interval: 0.1 s is frame 3. A delay comes
    // on top of it, so 0.2 s and 0.1 s make 0.3 s, frame 9.
    const TimingCase cases[] = {
        {"every frame", 0, Node::kRepeatForever, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
        {"every 0.1 s", 0.1f, Node::kRepeatForever, 0, {3, 6, 9, 12}},
        {"repeat 1 runs twice", 0.1f, 1, 0, {3, 6}},
        {"after a delay", 0.1f, Node::kRepeatForever, 0.2f, {9, 12}},
        {"once after 0.4 s", 0, 0, 0.4f, {12}},
    };
    for (const TimingCase& c : cases) {
        SCOPED_TRACE(c.name);
        Node* n = addNode();
        EXPECT_EQ(framesRun(12, [&](auto cb) { n->schedule(cb, "k", c.interval, c.repeat, c.delay); }), c.frames);
        n->removeFromParent();
    }
}

TEST_F(Scheduling, ElapsedIsTheTimeSinceTheLastRun) {
    std::vector<float> seen;
    node->schedule([&](float dt) { seen.push_back(dt); }, "k", 0.1f);
    tick(6);
    ASSERT_EQ(seen.size(), 2u);
    // The argument covers the three frames since the last run, 0.1 s, and not just the current
    // frame of 0.0333 s.
    EXPECT_NEAR(seen[0], 0.1f, 1e-6f);
    EXPECT_NEAR(seen[1], 0.1f, 1e-6f);
}

TEST_F(Scheduling, ScheduleOnceAndCancel) {
    int once = 0, cancelled = 0;
    node->scheduleOnce([&](float) { ++once; }, 0.1f, "once");
    node->scheduleOnce([&](float) { ++cancelled; }, 0.1f, "cancel");
    EXPECT_TRUE(node->isScheduled("cancel"));
    node->unschedule("cancel");
    EXPECT_FALSE(node->isScheduled("cancel"));
    tick(10);
    // Ten ticks are more than three times the 0.1 s, so a second run would show here.
    EXPECT_EQ(once, 1);
    EXPECT_EQ(cancelled, 0);
    EXPECT_FALSE(node->isScheduled("once"));
}

TEST_F(Scheduling, TheSameKeyReplaces) {
    std::string which;
    node->schedule([&](float) { which += "a"; }, "k");
    node->schedule([&](float) { which += "b"; }, "k");
    tick(2);
    EXPECT_EQ(which, "bb");
}

TEST_F(Scheduling, CancelledDuringAFrameNeverRunsAgain) {
    Node* second = addNode();
    int runs = 0;
    // This call-back is scheduled first and gets its turn first, so it cancels the other in the
    // very frame in which that one was due.
    node->schedule([&](float) { second->unschedule("k"); }, "k");
    second->schedule([&](float) { ++runs; }, "k");
    tick(3);
    EXPECT_EQ(runs, 0);
}

TEST_F(Scheduling, ScheduledDuringAFrameFirstRunsInTheNext) {
    std::vector<int> frames;
    int frame = 0;
    // The outer call-back runs on frame 1 and adds the inner one, which must wait for frame 2
    // although it has no delay.
    node->scheduleOnce([&](float) { node->schedule([&](float) { frames.push_back(frame); }, "later"); }, 0, "first");
    for (frame = 1; frame <= 3; ++frame) tick();
    EXPECT_EQ(frames, (std::vector<int>{2, 3}));
}

TEST_F(Scheduling, StopsWithTheNode) {
    int kept = 0, cleaned = 0, paused = 0;
    Node* a = addNode();
    Node* b = addNode();
    Node* c = addNode();
    a->schedule([&](float) { ++kept; }, "k");
    b->schedule([&](float) { ++cleaned; }, "k");
    c->schedule([&](float) { ++paused; }, "k");
    c->pause();
    b->removeFromParent();  // cleanup stops its call-backs
    tick(3);
    EXPECT_EQ(kept, 3);
    EXPECT_EQ(cleaned, 0);
    EXPECT_EQ(paused, 0);
    c->resume();
    tick();
    EXPECT_EQ(paused, 1);
    EXPECT_EQ(kept, 4);

    // Removed without cleanup: it waits while off stage, and is dropped with the node.
    a->retain();
    // The extra reference keeps the node alive after the scene lets go of it, so it can still be
    // asked about its key.
    a->removeFromParent(false);
    tick(2);
    EXPECT_EQ(kept, 4);
    EXPECT_TRUE(a->isScheduled("k"));
    a->release();
    // A tick after the last release shows that nothing is called for a node that is gone.
    tick();
    EXPECT_EQ(kept, 4);
}

}  // namespace
