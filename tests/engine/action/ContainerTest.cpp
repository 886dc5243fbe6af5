// Sequence, Spawn, Repeat and RepeatForever: leftover time, zero-length parts,
// and stopping from inside a call-back.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "TickFixture.h"
#include "engine/action/Actions.h"
#include "engine/action/Animation.h"
#include "engine/action/Ease.h"
#include "engine/base/Log.h"
#include "engine/scene/Sprite.h"

using namespace engine;

namespace {

// The call-backs append to the fixture's log string, so comparing one string checks both which of
// them ran and in what order.
class Containers : public enginetest::TickFixture {
protected:
    CallFunc* note(const std::string& text) {
        // The text is copied into the call-back, which runs in a later tick when the argument may
        // be gone.
        return CallFunc::create([this, text] { log += text; });
    }
    /// Ticks one frame at a time and records the log after each.
    std::vector<std::string> logPerTick(int frames) {
        std::vector<std::string> out;
        for (int i = 0; i < frames; ++i) {
            tick();
            // The entries add up, as log is not cleared between ticks: a frame in which nothing
            // ran repeats the entry before it.
            out.push_back(log);
        }
        return out;
    }
};

TEST_F(Containers, SequencePassesLeftoverTimeToTheNextPart) {
    node->runAction(Sequence::create({DelayTime::create(0.05f), MoveBy::create(0.1f, {30, 0})}));
    tick(2);  // 0.0667 s: 0.0167 s into the move
    // 0.0167 s is a sixth of the 0.1 s move, so x is 10 + 30 / 6 = 15.
    EXPECT_NEAR(node->getPositionX(), 15, 1e-3f);
    tick(3);  // 0.1667 s: past the end (0.15 s)
    // No tolerance here: a finished move has to land exactly on 10 + 30.
    EXPECT_EQ(node->getPositionX(), 40);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(Containers, CallBacksDueInOneFrameAllRunInOrder) {
    // The 0.01 s delay is shorter than a frame, so a, b and c are all due in the first one. d is
    // due at 0.11 s, after frame 3 (0.1 s) and before frame 4 (0.1333 s).
    node->runAction(Sequence::create({note("a"), DelayTime::create(0.01f), note("b"), DelayTime::create(0),
                                      note("c"), DelayTime::create(0.1f), note("d")}));
    EXPECT_EQ(logPerTick(4), (std::vector<std::string>{"abc", "abc", "abc", "abcd"}));
}

TEST_F(Containers, DelaysInASequenceEndOnTheFrameTheyAreDue) {
    // Thirty 0.1 s steps: each call-back on every third frame, none late by
    // the rounding of 1/30 s or of 0.1 in 32-bit floats.
    std::vector<FiniteTimeAction*> parts;
    std::vector<int> firedAt;
    int frame = 0;
    for (int k = 0; k < 30; ++k) {
        parts.push_back(DelayTime::create(0.1f));
        parts.push_back(CallFunc::create([&] { firedAt.push_back(frame); }));
    }
    node->runAction(Sequence::create(parts));
    // The loop counts in the outer variable, which the call-backs hold by reference, so each of
    // them notes the tick that ran it.
    for (frame = 1; frame <= 90; ++frame) tick();
    ASSERT_EQ(firedAt.size(), 30u);
    // Step k is due at (k + 1) * 0.1 s, three frames for each step: k = 0 on frame 3, k = 29 on
    // frame 90.
    for (int k = 0; k < 30; ++k) EXPECT_EQ(firedAt[size_t(k)], 3 * (k + 1)) << "step " << k;
}

TEST_F(Containers, FourTenthsOfASecondIsTwelveFrames) {
    node->runAction(Sequence::create({DelayTime::create(0.4f), note("x")}));
    // 0.4 s at 30 frames a second is 12 frames, so tick 11 is too early, and rounding must not
    // push the call-back to tick 13.
    tick(11);
    EXPECT_EQ(log, "");
    tick();
    EXPECT_EQ(log, "x");
}

TEST_F(Containers, NestedContainersShareTheirTime) {
    // A sequence in a repeat in a sequence: the inner boundaries fall on the
    // same frames as if written flat.
    auto inner = Sequence::create({DelayTime::create(0.1f), note("i")});
    node->runAction(Sequence::create({note("<"), Repeat::create(inner, 2), note(">")}));
    // The two runs of the repeat end at 0.1 s and 0.2 s, frames 3 and 6. The closing note has no
    // delay of its own, so it shares frame 6 with the second i.
    EXPECT_EQ(logPerTick(6), (std::vector<std::string>{"<", "<", "<i", "<i", "<i", "<ii>"}));
}

TEST_F(Containers, EmptySequenceAndNullPartsAreHarmless) {
    std::vector<std::string> lines;
    setLogSink([&](const LogRecord& r) { lines.push_back(r.line); }, true);
    node->runAction(Sequence::create({}));
    node->runAction(Sequence::create({nullptr, note("a")}));
    node->runAction(Spawn::create({note("b"), nullptr}));
    EXPECT_EQ(Repeat::create(nullptr, 2), nullptr);
    EXPECT_EQ(RepeatForever::create(nullptr), nullptr);
    setLogSink(nullptr);
    // Four nulls are passed above, two as parts and two as the action to repeat. That leaves no
    // line for the empty sequence.
    EXPECT_EQ(lines.size(), 4u);  // one line each
    tick();
    // A null part is skipped without taking the rest of its container with it, so both notes still
    // run.
    EXPECT_EQ(log, "ab");
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(Containers, SpawnRunsPartsTogetherForTheLongest) {
    node->runAction(Spawn::create({MoveTo::create(0.1f, {40, 20}), ScaleTo::create(0.3f, 2), note("now")}));
    tick();
    EXPECT_EQ(log, "now");
    tick(2);
    EXPECT_EQ(node->getPositionX(), 40);
    // The scale goes from 1 to 2 in 0.3 s, so at 0.1 s it is a third of the way, while the shorter
    // move has already ended.
    EXPECT_NEAR(node->getScale(), 4.0f / 3, 1e-5f);
    // Eight ticks in all are 0.2667 s: the spawn still counts as running although only its scale
    // has work left.
    tick(5);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    tick();
    EXPECT_EQ(node->getScale(), 2);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(log, "now");
}

TEST_F(Containers, RepeatRestartsItsActionEachRun) {
    int runs = 0;
    node->runAction(Repeat::create(
        Sequence::create({MoveBy::create(0.1f, {10, 0}), CallFunc::create([&] { ++runs; })}), 3));
    tick(3);
    EXPECT_EQ(runs, 1);
    tick(3);
    EXPECT_EQ(runs, 2);
    // 10 + 2 * 10: each run moves on from where the last one ended and does not go back to the
    // first start.
    EXPECT_EQ(node->getPositionX(), 30);
    tick(3);
    EXPECT_EQ(runs, 3);
    EXPECT_EQ(node->getPositionX(), 40);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(Containers, RepeatCountIsUnsigned) {
    int runs = 0;
    node->runAction(Repeat::create(Sequence::create({DelayTime::create(0.1f), CallFunc::create([&] { ++runs; })}),
                                   static_cast<unsigned>(-1)));
    // A count of 0 does not run its action even once, and the repeat does not stay among the
    // running actions: only the first one is left at the end.
    node->runAction(Repeat::create(CallFunc::create([this] { log += "never"; }), 0));
    tick(300);
    // 300 frames are 10 s, which makes 100 runs of 0.1 s.
    EXPECT_EQ(runs, 100);
    EXPECT_EQ(log, "");
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
}

TEST_F(Containers, RepeatForeverShakeComesBackEachCycle) {
    node->runAction(
        RepeatForever::create(Sequence::create({MoveBy::create(0.1f, {5, -3}), MoveBy::create(0.1f, {-5, 3})})));
    // Each cycle is held to the same two positions, (10 + 5, 20 - 3) and the start, so an error
    // that adds up would show in the later cycles.
    for (int cycle = 1; cycle <= 20; ++cycle) {
        tick(3);
        EXPECT_EQ(node->getPosition(), Vec2(15, 17));
        tick(3);
        EXPECT_EQ(node->getPosition(), Vec2(10, 20)) << "cycle " << cycle;
    }
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
}

// Zero-length actions inside repeats run once a frame and never hold one up.
struct ZeroLengthCase {
    const char* name;
    // Builds the action around the call-back it is given; the loop below supplies one that counts.
    std::function<Action*(std::function<void()>)> make;
    // The total after each tick, not the runs within it: {1, 2, 3, 3} is one run in each of three
    // frames and then none.
    std::vector<int> countPerTick;
};

TEST_F(Containers, ZeroLengthRepeats) {
    // The last case stays at 1 although its repeat asks for 3: inside a sequence the whole
    // zero-length repeat is a single instant, so its action runs once.
    const ZeroLengthCase cases[] = {
        {"Repeat(call, 3)", [](auto f) { return Repeat::create(CallFunc::create(f), 3); }, {1, 2, 3, 3}},
        {"RepeatForever(sequence of a call)",
         [](auto f) { return RepeatForever::create(Sequence::create({CallFunc::create(f)})); }, {1, 2, 3, 4}},
        {"RepeatForever(DelayTime(0) then call)",
         [](auto f) { return RepeatForever::create(Sequence::create({DelayTime::create(0), CallFunc::create(f)})); },
         {1, 2, 3, 4}},
        {"Repeat(call, -1)",
         [](auto f) { return Repeat::create(CallFunc::create(f), static_cast<unsigned>(-1)); }, {1, 2, 3, 4}},
        {"a zero-length Repeat inside a sequence is one instant part",
         [](auto f) { return Sequence::create({Repeat::create(CallFunc::create(f), 3)}); }, {1, 1, 1, 1}},
    };
    for (const ZeroLengthCase& c : cases) {
        SCOPED_TRACE(c.name);
        Node* n = addNode();
        int count = 0;
        n->runAction(c.make([&count] { ++count; }));
        std::vector<int> seen;
        for (size_t i = 0; i < c.countPerTick.size(); ++i) {
            tick();
            seen.push_back(count);
        }
        EXPECT_EQ(seen, c.countPerTick);
        // The endless cases still hold a reference to count, so their node must leave the scene
        // before count goes out of scope.
        n->removeFromParent();
    }
}

TEST_F(Containers, AnimationWithoutFramesRepeatedForeverDoesNotHang) {
    Sprite* sprite = Sprite::create();
    scene->addChild(sprite);
    // Asking for 0 pictures gives an animation without frames and with length 0, not null.
    Animation* none = Animation::createWithNumberedFiles("no-such-frame", 0, 0.1f);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->getDuration(), 0);
    // A run of length 0 uses up no time, so a repeat that kept starting runs until the frame's
    // time was spent would never return from tick().
    sprite->runAction(Repeat::create(Animate::create(none), static_cast<unsigned>(-1)));
    sprite->runAction(RepeatForever::create(Animate::create(none)));
    tick(3);
    EXPECT_EQ(sprite->getNumberOfRunningActions(), 2u);
    EXPECT_EQ(sprite->getTexture(), nullptr);
}

// A call-back that stops every action of its node cancels every pending
// call-back of that node: later in the same sequence, in another action due
// later in the same frame, and in later frames, wherever it sits in a
// container.
struct StopCase {
    const char* name;
    // Builds the actions to run; `stop` stops all actions of the node, `late`
    // must never run.
    std::function<std::vector<Action*>(std::function<void()> stop, std::function<void()> late)> make;
};

TEST_F(Containers, StopAllFromACallBackCancelsPendingCallBacks) {
    auto call = [](std::function<void()> f) { return CallFunc::create(std::move(f)); };
    const StopCase cases[] = {
        {"later in the same sequence, same frame",
         [&](auto stop, auto late) { return std::vector<Action*>{Sequence::create({call(stop), call(late)})}; }},
        {"another action due later in the same frame",
         [&](auto stop, auto late) {
             // stop is an action of its own, started first, so it has to cancel a sequence that
             // has not had its turn in this frame.
             return std::vector<Action*>{call(stop), Sequence::create({DelayTime::create(0), call(late)})};
         }},
        {"a later frame",
         [&](auto stop, auto late) {
             return std::vector<Action*>{call(stop), Sequence::create({DelayTime::create(0.2f), call(late)})};
         }},
        {"inside a spawn inside a repeat",
         [&](auto stop, auto late) {
             // Both parts are due at the same moment, and the repeat has two more runs to go:
             // neither late nor a second stop may come from them.
             return std::vector<Action*>{Repeat::create(Spawn::create({call(stop), call(late)}), 3)};
         }},
        {"inside an eased sequence inside a repeat-forever",
         [&](auto stop, auto late) {
             // The delays put stop at 0.05 s of a 0.15 s cycle, so it is called in the middle of
             // an eased run, not at its start or end.
             return std::vector<Action*>{RepeatForever::create(EaseSineInOut::create(
                 Sequence::create({DelayTime::create(0.05f), call(stop), call(late), DelayTime::create(0.1f)})))};
         }},
        {"a zero-length repeat",
         [&](auto stop, auto late) {
             return std::vector<Action*>{RepeatForever::create(Sequence::create({call(stop), call(late)}))};
         }},
    };
    for (const StopCase& c : cases) {
        SCOPED_TRACE(c.name);
        Node* n = addNode();
        Node* other = addNode();
        int stops = 0, lates = 0, others = 0;
        other->runAction(Sequence::create({DelayTime::create(0.2f), CallFunc::create([&] { ++others; })}));
        // The actions are started in list order, which the cases that put stop in a separate
        // action depend on.
        for (Action* a : c.make([&, n] { ++stops; n->stopAllActions(); }, [&] { ++lates; })) n->runAction(a);
        tick(10);
        // A repeat that carried on after being stopped would call stop again and raise this count.
        EXPECT_EQ(stops, 1);
        EXPECT_EQ(lates, 0);
        EXPECT_EQ(others, 1);  // other nodes keep theirs
        EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
        n->removeFromParent();
        other->removeFromParent();
    }
}

TEST_F(Containers, StoppedMovesStayWhereTheyAre) {
    node->runAction(MoveTo::create(0.3f, {40, 20}));
    node->runAction(Sequence::create({DelayTime::create(0.1f), CallFunc::create([this] { node->stopAllActions(); })}));
    // The stop comes on the third tick. If the move were still running, the other three would take
    // x on to 30.
    tick(6);
    // The move ran first in the frame of the stop: a third of the way.
    EXPECT_NEAR(node->getPositionX(), 20, 1e-4f);
}

TEST_F(Containers, ActionsStartedInACallBackRunFromTheNextFrame) {
    // The move covers 10 a frame, so x shows when it began: still 10 after the frame that starts
    // it, 20 after the next.
    node->runAction(CallFunc::create([this] { node->runAction(MoveBy::create(0.1f, {30, 0})); }));
    tick();
    EXPECT_EQ(node->getPositionX(), 10);
    tick();
    EXPECT_NEAR(node->getPositionX(), 20, 1e-4f);
}

}  // namespace
