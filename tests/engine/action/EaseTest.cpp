/*
 * Checks easing curves first as plain functions of progress from 0 to 1, by their ends, known
 * values and symmetry, and then as wrappers around actions on a ticked node. A wrapper hands its
 * action the curve's value in place of the plain progress, so the wrapper tests work out most
 * expected values by calling the same curve; they rely on the curve tests for the curves
 * themselves. Some curves leave the range 0 to 1 or turn back, so a wrapped sequence must also
 * cope with time that runs backwards across its parts.
 */
#include "engine/action/Ease.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "TickFixture.h"
#include "engine/action/Actions.h"
#include "engine/base/Log.h"

using namespace engine;
using enginetest::kDt;

namespace {

using Curve = float (*)(float);

// The three forms of one curve as plain function pointers, so that one loop can put every family
// through the same checks.
struct Family {
    const char* name;
    Curve in, out, inOut;
};

const Family kFamilies[] = {
    {"back", ease::backIn, ease::backOut, ease::backInOut},
    {"bounce", ease::bounceIn, ease::bounceOut, ease::bounceInOut},
    {"cubic", ease::cubicIn, ease::cubicOut, ease::cubicInOut},
    {"exponential", ease::exponentialIn, ease::exponentialOut, ease::exponentialInOut},
    {"sine", ease::sineIn, ease::sineOut, ease::sineInOut},
};

TEST(EaseCurves, EveryCurveEndsExactly) {
    for (const Family& f : kFamilies) {
        SCOPED_TRACE(f.name);
        for (Curve c : {f.in, f.out, f.inOut}) {
            // The ends are compared without tolerance: a curve that stopped just short of 1 would
            // leave a wrapped move short of its target.
            EXPECT_EQ(c(0), 0.0f);
            EXPECT_EQ(c(1), 1.0f);
        }
    }
}

TEST(EaseCurves, KnownValues) {
    struct Row {
        const char* name;
        Curve curve;
        float t, expected;
    };
    // The points are chosen to be easy to work out: 0.5 cubed is 0.125, exponentialIn(0.5) is 2 to
    // the power -5, and sineOut(1/3) is the sine of 30 degrees. backIn(t) is t * t * (2.70158 * t
    // - 1.70158), so at 0.5 it is 0.25 * -0.35079 = -0.0876975. Its slope is 0 at 2 * 1.70158 / (3
    // * 2.70158), which gives the lowest point.
    const Row rows[] = {
        {"cubicIn", ease::cubicIn, 0.5f, 0.125f},
        {"cubicOut", ease::cubicOut, 0.5f, 0.875f},
        {"cubicInOut", ease::cubicInOut, 0.25f, 0.0625f},
        {"exponentialIn", ease::exponentialIn, 0.5f, 1.0f / 32},
        {"exponentialOut", ease::exponentialOut, 0.1f, 0.5f},
        {"exponentialInOut", ease::exponentialInOut, 0.75f, 1 - 1.0f / 64},
        {"sineIn", ease::sineIn, 0.5f, 1 - std::sqrt(0.5f)},
        {"sineOut", ease::sineOut, 1.0f / 3, 0.5f},
        {"sineInOut", ease::sineInOut, 0.5f, 0.5f},
        {"bounceOut first arc", ease::bounceOut, 0.2f, 7.5625f * 0.04f},
        {"bounceOut lands at 1", ease::bounceOut, 1 / 2.75f, 1.0f},
        {"bounceOut second bounce top", ease::bounceOut, 1.5f / 2.75f, 0.75f},
        {"bounceOut last bounce top", ease::bounceOut, 2.625f / 2.75f, 0.984375f},
        {"backIn dips below 0", ease::backIn, 0.5f, -0.0876975f},
        {"backOut overshoots 1", ease::backOut, 0.5f, 1.0876975f},
        {"backIn lowest point", ease::backIn, 2 * 1.70158f / (3 * 2.70158f), -0.1000041f},
        {"backInOut middle", ease::backInOut, 0.5f, 0.5f},
    };
    for (const Row& r : rows) EXPECT_NEAR(r.curve(r.t), r.expected, 2e-6f) << r.name << " at " << r.t;
}

TEST(EaseCurves, OutMirrorsInAndInOutJoinsHalves) {
    // out(t) = 1 - in(1 - t); inOut is in() squeezed into the first half and
    // out() into the second. Back in-out is the exception: it overshoots more
    // (its constant is 1.525 times larger), so only its mirror rule is checked.
    for (const Family& f : kFamilies) {
        SCOPED_TRACE(f.name);
        // Compares function addresses, so the back family is recognised by its curve and not by
        // its name.
        const bool joins = f.in != ease::backIn;
        // Steps of 0.05 from 0.05 to 0.95; 0 and 1 are left to the exact test of the ends.
        for (int i = 1; i < 20; ++i) {
            float t = i / 20.0f;
            EXPECT_NEAR(f.out(t), 1 - f.in(1 - t), 1e-5f) << t;
            EXPECT_NEAR(f.inOut(t), 1 - f.inOut(1 - t), 1e-5f) << t;
            if (!joins) continue;
            // For the cubic family, t = 0.25 gives in(0.5) / 2 = 0.0625 and t = 0.75 gives 0.5 +
            // out(0.5) / 2 = 0.9375.
            float joined = t < 0.5f ? f.in(2 * t) / 2 : 0.5f + f.out(2 * t - 1) / 2;
            EXPECT_NEAR(f.inOut(t), joined, 1e-5f) << t;
        }
    }
}

class EaseActions : public enginetest::TickFixture {};

TEST_F(EaseActions, WrapperFeedsTheCurveToItsAction) {
    // The fixture puts the node at (10, 20); starting from 0 makes x the covered part of the move.
    node->setPosition(0, 0);
    node->runAction(EaseCubicIn::create(MoveTo::create(0.3f, {30, 0})));
    tick(3);
    // A third of the time cubed is 1/27, so x is about 1.11, where a move without easing would be
    // at 10.
    EXPECT_NEAR(node->getPositionX(), 30 * ease::cubicIn(1.0f / 3), 1e-4f);
    tick(6);
    EXPECT_EQ(node->getPositionX(), 30);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(EaseActions, BackCurveLeavesTheRangeAndEndsOnTarget) {
    // Below 0 the eased sequence's time is negative: its first move goes
    // backwards, yet the call-back at its start runs on the first step.
    node->setPosition(0, 0);
    node->runAction(EaseBackIn::create(
        Sequence::create({CallFunc::create([this] { log += "start"; }), MoveBy::create(0.3f, {100, 0})})));
    tick();
    EXPECT_EQ(log, "start");
    float lowest = node->getPositionX();
    for (int i = 1; i < 9; ++i) {
        tick();
        lowest = std::min(lowest, node->getPositionX());
    }
    // The lowest of the nine steps is the fourth: at progress 4/9 the curve gives about -0.099, so
    // x is about -9.9.
    EXPECT_LT(lowest, -9);  // about 10 % back
    EXPECT_EQ(node->getPositionX(), 100);
    EXPECT_EQ(log, "start");
}

TEST_F(EaseActions, EasedSequenceRewindsWhenTheCurveTurnsBack) {
    // bounceOut climbs past 0.8 and falls back to 0.75 twice more: the
    // sequence goes back into its first part, undoing the second move, and
    // runs the call-back between them only once.
    int calls = 0;
    node->setPosition(0, 0);
    node->runAction(EaseBounceOut::create(Sequence::create(
        {MoveBy::create(0.8f, {10, 0}), CallFunc::create([&] { ++calls; }), MoveBy::create(0.2f, {0, 10})})));
    bool wentBack = false;
    float prevY = 0;
    for (int i = 1; i <= 30; ++i) {
        tick();
        // The sequence lasts 1 s, so the eased progress e is also its time in seconds, with the
        // part boundary at 0.8. At e = 0.9, x is 10 and y is 5; at e = 0.75, x is back at 9.375
        // and y at 0.
        double e = ease::bounceOut(std::min(1.0f, i * kDt / 1.0f));
        float x = float(10 * std::min(e / 0.8, 1.0));
        float y = float(10 * std::max(0.0, (e - 0.8) / 0.2));
        EXPECT_NEAR(node->getPositionX(), x, 1e-3f) << "tick " << i;
        EXPECT_NEAR(node->getPositionY(), y, 1e-3f) << "tick " << i;
        // Notes any fall of y. Without it the test could pass on a run that never turned back.
        wentBack = wentBack || node->getPositionY() < prevY;
        prevY = node->getPositionY();
    }
    EXPECT_TRUE(wentBack);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(node->getPosition(), Vec2(10, 10));
}

TEST_F(EaseActions, PulseOfABounceEasedCycle) {
    // The tool pulse: forever, bounce in-out over the whole cycle of
    // delay t, scale to 1.1 in t, delay t, scale to 1.0 in t.
    const float t = 0.3f;
    node->runAction(RepeatForever::create(EaseBounceInOut::create(Sequence::create(
        {DelayTime::create(t), ScaleTo::create(t, 1.1f), DelayTime::create(t), ScaleTo::create(t, 1.0f)}))));
    // Gives the scale for a time within one cycle: at tau = 0.45 it is half way through the
    // growth, 1.05.
    auto expected = [&](double tau) {
        if (tau < t) return 1.0;
        if (tau < 2 * t) return 1.0 + 0.1 * (tau - t) / t;
        if (tau < 3 * t) return 1.1;
        return 1.1 - 0.1 * (tau - 3 * t) / t;
    };
    const int perCycle = 36;  // 4 * 0.3 s
    for (int i = 1; i <= 2 * perCycle; ++i) {
        tick();
        // Counts 1 to 36 in each cycle. Tick 36 has to stay 36, the end of its own cycle, and not
        // become 0 of the next one.
        int inCycle = (i - 1) % perCycle + 1;
        double tau = ease::bounceInOut(float(inCycle) / perCycle) * 4 * t;
        EXPECT_NEAR(node->getScale(), expected(tau), 1e-4) << "tick " << i;
        EXPECT_GE(node->getScale(), 1.0f - 1e-6f);
        EXPECT_LE(node->getScale(), 1.1f + 1e-6f);
    }
    EXPECT_EQ(node->getScale(), 1.0f);  // every cycle ends exactly on 1.0
}

TEST_F(EaseActions, EasedShakeReturnsHomeEveryCycle) {
    node->runAction(RepeatForever::create(EaseExponentialInOut::create(
        Sequence::create({MoveBy::create(0.1f, {4, 2}), MoveBy::create(0.1f, {-4, -2})}))));
    // Six ticks are one whole 0.2 s cycle, so the node is looked at only when it should be home; a
    // remainder would grow over the ten cycles.
    for (int cycle = 0; cycle < 10; ++cycle) {
        tick(6);
        EXPECT_EQ(node->getPosition(), Vec2(10, 20));
    }
}

TEST_F(EaseActions, EasedSpawnAndStop) {
    node->runAction(EaseCubicInOut::create(Spawn::create({MoveTo::create(0.4f, {50, 20}), ScaleTo::create(0.4f, 0.5f)})));
    tick(6);
    // x goes from 10 to 50 and the scale from 1 to 0.5, so half way is 30 and 0.75: both parts get
    // the same eased time.
    EXPECT_NEAR(node->getPositionX(), 30, 1e-4f);  // in-out is half way at half time
    EXPECT_NEAR(node->getScale(), 0.75f, 1e-5f);
    node->stopAllActions();
    tick(6);
    EXPECT_NEAR(node->getPositionX(), 30, 1e-4f);
    int lines = 0;
    setLogSink([&](const LogRecord&) { ++lines; }, true);
    EXPECT_EQ(EaseBounceIn::create(nullptr), nullptr);
    setLogSink(nullptr);
    EXPECT_EQ(lines, 1);
}

}  // namespace
