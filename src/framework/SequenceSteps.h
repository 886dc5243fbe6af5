#pragma once
// The small builders a scene's timed sequences are written with, so that a
// sequence reads as its list of steps:
//
//     runAction(seq({wait(1.0f), call([this] { playEffect("stitch.mp3", false); })}));
//
// Each returns a new autoreleased action.
#include <functional>
#include <utility>
#include <vector>

#include "engine/action/Actions.h"

namespace steps {

inline engine::DelayTime* wait(float seconds) { return engine::DelayTime::create(seconds); }
inline engine::CallFunc* call(std::function<void()> f) { return engine::CallFunc::create(std::move(f)); }
inline engine::Sequence* seq(std::initializer_list<engine::FiniteTimeAction*> actions) {
    return engine::Sequence::create(actions);
}
/// Forever: rotate by `degrees` in `seconds`, then back.
inline engine::RepeatForever* rockForever(float degrees, float seconds) {
    return engine::RepeatForever::create(engine::Sequence::create(
        {engine::RotateBy::create(seconds, degrees), engine::RotateBy::create(seconds, -degrees)}));
}

}  // namespace steps
