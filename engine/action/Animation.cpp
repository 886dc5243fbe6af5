/*
 * Builds frame lists, from given frames or numbered pictures, and plays them on a sprite by
 * turning progress into a frame index. The list holds no playing state: the sprite and the index
 * last shown belong to the action. A start must come before the updates, since it finds the sprite
 * and resets that index.
 */
#include "engine/action/Animation.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Context.h"
#include "engine/base/Log.h"
#include "engine/render/Texture.h"

namespace engine {

Animation* Animation::create(const std::vector<SpriteFrame>& frames, float delayPerFrame) {
    return makeAutoreleased<Animation>(frames, delayPerFrame);
}

Animation* Animation::createWithNumberedFiles(const std::string& prefix, int count, float delayPerFrame,
                                              bool reverse) {
    std::vector<SpriteFrame> frames;
    // Without a current context the loop is skipped, and the result is an animation with no
    // frames, not null.
    Context* ctx = Context::current();
    for (int i = 0; ctx && i < count; ++i) {
        const int number = reverse ? count - 1 - i : i;
        Texture* texture = ctx->service<TextureCache>().addImage(prefix + std::to_string(number) + ".png");
        if (!texture) continue;
        frames.push_back({texture, Rect(0, 0, float(texture->getPixelsWide()), float(texture->getPixelsHigh()))});
    }
    return create(frames, delayPerFrame);
}

bool Animation::init(const std::vector<SpriteFrame>& frames, float delayPerFrame) {
    frames_ = frames;
    // The comparison also turns a NaN delay into 0.
    delay_ = delayPerFrame > 0 ? delayPerFrame : 0;
    return true;
}

Animate* Animate::create(Animation* animation) { return makeAutoreleased<Animate>(animation); }

bool Animate::init(Animation* animation) {
    if (!animation) {
        logLine(LogPriority::Error, "engine", "Animate: no animation");
        return false;
    }
    animation_ = animation;
    // The length is taken once, here; 4 frames at 0.1 s give 0.4 s.
    return initWithDuration(animation->getDuration());
}

void Animate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    sprite_ = dynamic_cast<Sprite*>(target);
    // Forces the first update of every run to set a frame, even if the last run ended on the same
    // index.
    shown_ = -1;
    if (target && !sprite_ && !animation_->getFrames().empty())
        logf(LogPriority::Error, "engine", "Animate: node '%s' is not a sprite; its frames are not shown",
             target->getName().c_str());
}

void Animate::update(float t) {
    const auto& frames = animation_->getFrames();
    if (!target_ || !sprite_ || frames.empty()) return;
    const long last = static_cast<long>(frames.size()) - 1;
    long index = last;
    const double delay = animation_->getDelayPerUnit();
    if (t < 1.0f && delay > 0) {
        // Frame i is due at i * delay; the tolerance matches the end test of intervals.
        double seconds = double(t) * double(getDuration());
        // With 3 frames of 0.1 s, progress 0.5 is 0.15 s, so frame 1. The clamp keeps frame 0 when
        // an easing curve gives negative progress.
        index = std::clamp(static_cast<long>(std::floor((seconds + kEpsilon) / delay)), 0L, last);
    }
    if (index == shown_) return;
    shown_ = index;
    sprite_->setSpriteFrame(frames[static_cast<size_t>(index)]);
}

}  // namespace engine
