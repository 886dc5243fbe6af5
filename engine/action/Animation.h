#pragma once
// Frame animation: a list of pictures shown in turn on a sprite.
#include <string>
#include <vector>

#include "engine/action/Action.h"
#include "engine/base/Ref.h"
#include "engine/scene/Sprite.h"

namespace engine {

/// The frames of an animation and the time each one shows (seconds). Lasts
/// frames * delay seconds; an animation without frames lasts 0 s.
class Animation : public Ref {
public:
    static Animation* create(const std::vector<SpriteFrame>& frames, float delayPerFrame);
    /// Frames from the picture files named "%s%d.png" with `prefix` and the
    /// numbers 0 to count - 1 (count - 1 down to 0 when `reverse`), each the
    /// whole picture, loaded through the context's TextureCache. No frames when
    /// `count` is below 1. A picture that cannot be loaded is logged by the cache
    /// (one line naming it) and left out, so the animation is one frame shorter.
    static Animation* createWithNumberedFiles(const std::string& prefix, int count, float delayPerFrame,
                                              bool reverse = false);
    bool init(const std::vector<SpriteFrame>& frames, float delayPerFrame);

    const std::vector<SpriteFrame>& getFrames() const { return frames_; }
    /// Seconds per frame, at least 0.
    float getDelayPerUnit() const { return delay_; }
    float getDuration() const { return delay_ * static_cast<float>(frames_.size()); }

private:
    std::vector<SpriteFrame> frames_;
    float delay_ = 0;
};

/// Shows the frames of `animation` (retained) on its sprite (Sprite::setSpriteFrame):
/// frame i from i * delay seconds on (within 1e-6 s), the last one at the end.
/// The sprite keeps the last frame. Without frames it lasts 0 s and changes
/// nothing (inside a Repeat it then runs once a frame, never holding one up).
/// Run on a node that is not a sprite, it logs one line and changes nothing.
class Animate : public ActionInterval {
public:
    /// Null when `animation` is null.
    static Animate* create(Animation* animation);
    bool init(Animation* animation);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    Animation* getAnimation() const { return animation_.get(); }

private:
    RefPtr<Animation> animation_;
    Sprite* sprite_ = nullptr;
    long shown_ = -1;  // index of the frame on the sprite, -1 before the first
};

}  // namespace engine
