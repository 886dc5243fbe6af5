#pragma once
// Easing: a wrapper runs any interval action (a whole Sequence or Spawn too)
// along a curve, passing curve(t) to it as its progress. The curves are the
// usual ones of 2D animation; each maps 0 to 0 and 1 to 1 exactly, so an eased
// action still ends on its target. Back curves leave 0..1 on the way (back-in
// dips below 0 at the start, back-out overshoots 1 before the end); bounce
// curves turn back several times, which a wrapped Sequence follows by rewinding
// its parts (see CompositeAction::seek).
#include "engine/action/Action.h"
#include "engine/base/Ref.h"

namespace engine {

/// The curves, t in 0..1.
namespace ease {
float backIn(float t);
float backOut(float t);
float backInOut(float t);
float bounceIn(float t);
float bounceOut(float t);
float bounceInOut(float t);
float cubicIn(float t);
float cubicOut(float t);
float cubicInOut(float t);
float exponentialIn(float t);
float exponentialOut(float t);
float exponentialInOut(float t);
float sineIn(float t);
float sineOut(float t);
float sineInOut(float t);
}  // namespace ease

/// Runs `inner` (retained) along `curve`; lasts as long as `inner`. Stopping
/// the wrapper stops `inner`.
class ActionEase : public ActionInterval {
public:
    using Curve = float (*)(float);
    /// Null `inner` is logged and makes the wrapper unusable (create yields null).
    bool init(ActionInterval* inner, Curve curve);
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    ActionInterval* getInnerAction() const { return inner_.get(); }

private:
    RefPtr<ActionInterval> inner_;
    Curve curve_ = nullptr;
};

/// One easing kind: `EaseCubicInOut::create(action)`; null when `action` is null.
template <float (*TheCurve)(float)>
class EaseWith final : public ActionEase {
public:
    static EaseWith* create(ActionInterval* inner) { return makeAutoreleased<EaseWith>(inner); }
    bool init(ActionInterval* inner) { return ActionEase::init(inner, TheCurve); }
};

using EaseBackIn = EaseWith<ease::backIn>;
using EaseBackOut = EaseWith<ease::backOut>;
using EaseBackInOut = EaseWith<ease::backInOut>;
using EaseBounceIn = EaseWith<ease::bounceIn>;
using EaseBounceOut = EaseWith<ease::bounceOut>;
using EaseBounceInOut = EaseWith<ease::bounceInOut>;
using EaseCubicIn = EaseWith<ease::cubicIn>;
using EaseCubicOut = EaseWith<ease::cubicOut>;
using EaseCubicInOut = EaseWith<ease::cubicInOut>;
using EaseExponentialIn = EaseWith<ease::exponentialIn>;
using EaseExponentialOut = EaseWith<ease::exponentialOut>;
using EaseExponentialInOut = EaseWith<ease::exponentialInOut>;
using EaseSineIn = EaseWith<ease::sineIn>;
using EaseSineOut = EaseWith<ease::sineOut>;
using EaseSineInOut = EaseWith<ease::sineInOut>;

}  // namespace engine
