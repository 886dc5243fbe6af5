/*
 * Computes easing curves and feeds their results to a wrapped interval action. The wrapper runs on
 * the clock, and the inner action is never stepped: it only gets update calls with the bent
 * progress. Both are started and stopped together, so the inner action reads its starting values
 * when the wrapper starts.
 */
#include "engine/action/Ease.h"

#include <cmath>

#include "engine/base/Log.h"

namespace engine {
namespace ease {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kBack = 1.70158;           // about 10 % overshoot
constexpr double kBackInOut = kBack * 1.525;

// The curves are computed in double; the ends are pinned so that an eased
// action lands exactly on its target.
float pinned(float t, double v) {
    // Some formulas miss their ends: exponentialIn would give 2^-10, about 0.001, at 0. Only
    // exactly 0 and 1 are replaced; values outside that range pass through.
    if (t == 0.0f) return 0.0f;
    if (t == 1.0f) return 1.0f;
    return static_cast<float>(v);
}

// Four parabolas of the same width factor, 7.5625 = 2.75 * 2.75, which meet at height 1. The later
// three dip to 0.75, 0.9375 and 0.984375, so each bounce is a quarter as deep as the one before.
double bounce(double t) {
    if (t < 1 / 2.75) return 7.5625 * t * t;
    if (t < 2 / 2.75) {
        t -= 1.5 / 2.75;
        return 7.5625 * t * t + 0.75;
    }
    if (t < 2.5 / 2.75) {
        t -= 2.25 / 2.75;
        return 7.5625 * t * t + 0.9375;
    }
    t -= 2.625 / 2.75;
    return 7.5625 * t * t + 0.984375;
}

}  // namespace

float backIn(float t) {
    double x = t;
    // Negative until x = kBack / (kBack + 1), about 0.63, and lowest near x = 0.42.
    return pinned(t, x * x * ((kBack + 1) * x - kBack));
}

float backOut(float t) {
    double x = double(t) - 1;
    return pinned(t, x * x * ((kBack + 1) * x + kBack) + 1);
}

float backInOut(float t) {
    double x = double(t) * 2;
    // Each half is a back curve squeezed to half size; both give 0.5 at t = 0.5, so there is no
    // jump.
    if (x < 1) return pinned(t, 0.5 * (x * x * ((kBackInOut + 1) * x - kBackInOut)));
    x -= 2;
    return pinned(t, 0.5 * (x * x * ((kBackInOut + 1) * x + kBackInOut) + 2));
}

float bounceOut(float t) { return pinned(t, bounce(t)); }

// bounceOut turned by half a turn: time and value both run backwards from 1.
float bounceIn(float t) { return pinned(t, 1 - bounce(1 - double(t))); }

float bounceInOut(float t) {
    double x = t;
    if (x < 0.5) return pinned(t, (1 - bounce(1 - 2 * x)) * 0.5);
    return pinned(t, bounce(2 * x - 1) * 0.5 + 0.5);
}

float cubicIn(float t) {
    double x = t;
    return pinned(t, x * x * x);
}

float cubicOut(float t) {
    double x = double(t) - 1;
    return pinned(t, x * x * x + 1);
}

float cubicInOut(float t) {
    double x = double(t) * 2;
    // At t = 0.25, x is 0.5 and the result 0.0625; at t = 0.75, x becomes -0.5 and the result is
    // 0.9375.
    if (x < 1) return pinned(t, 0.5 * x * x * x);
    x -= 2;
    return pinned(t, 0.5 * (x * x * x + 2));
}

float exponentialIn(float t) { return pinned(t, std::pow(2.0, 10 * (double(t) - 1))); }

float exponentialOut(float t) { return pinned(t, 1 - std::pow(2.0, -10 * double(t))); }

float exponentialInOut(float t) {
    double x = double(t) * 2;
    if (x < 1) return pinned(t, 0.5 * std::pow(2.0, 10 * (x - 1)));
    return pinned(t, 0.5 * (2 - std::pow(2.0, -10 * (x - 1))));
}

float sineIn(float t) { return pinned(t, 1 - std::cos(double(t) * kPi / 2)); }

float sineOut(float t) { return pinned(t, std::sin(double(t) * kPi / 2)); }

float sineInOut(float t) { return pinned(t, -0.5 * (std::cos(kPi * double(t)) - 1)); }

}  // namespace ease

bool ActionEase::init(ActionInterval* inner, Curve curve) {
    if (!inner || !curve) {
        logLine(LogPriority::Error, "engine", "easing: no action to ease");
        return false;
    }
    inner_ = inner;
    curve_ = curve;
    return initWithDuration(inner->getDuration());
}

void ActionEase::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    inner_->startWithTarget(target);
}

void ActionEase::stop() {
    // The inner action has no target if it was never started or has already been stopped, and is
    // then left alone.
    if (inner_->getTarget()) inner_->stop();
    ActionInterval::stop();
}

void ActionEase::update(float t) {
    if (!target_) return;
    inner_->update(curve_(t));
}

}  // namespace engine
