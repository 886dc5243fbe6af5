#pragma once
// The drag image "dumy": the one picture a scene shows in the player's hand,
// shared by every piece the scene lets the player drag (tool panel buttons,
// puzzle pieces), with the trail (the frame particle "moveParticle") following
// it. One piece owns it at a time.
//
// A return (sendHome) flies the picture back to where its piece rests and then
// runs the owner's home call-back. A pick made while a return still flies ends
// that return at once: the move stops and the owner's call-back runs then
// (its piece is shown again, its flags cleared), and the picture goes straight
// to the new drag, so nothing of the old return touches it later.
//
// Points are world (GL) points; the picture and the trail are placed in their
// own parents' spaces. Ownership: plain pointers to nodes of the scene; the
// scene graph owns them. Engine thread only.
#include <functional>
#include <string>

#include "engine/base/Geometry.h"

namespace engine {
class ParticleSystem;
class Sprite;
}  // namespace engine

class DragImage {
public:
    /// Seconds a return takes.
    static constexpr float kReturnTime = 0.2f;
    /// The tag of the return's action on the picture (other actions a scene
    /// runs on the picture are left alone).
    static constexpr int kReturnTag = 0x4452;

    /// Either may be null: nothing is then done with it.
    void bind(engine::Sprite* picture, engine::ParticleSystem* trail);

    engine::Sprite* sprite() const { return picture_; }
    engine::ParticleSystem* trail() const { return trail_; }
    /// True while a return flies (its home call-back has not run yet).
    bool isReturning() const { return bool(onHome_); }

    /// A new drag: a flying return ends first (see above; an owner that sets
    /// its flags before the pick calls finishReturn itself first); then the picture
    /// takes opacity 255, scale 1 and `picture`, is shown at the finger, and the
    /// trail is put there and restarted.
    void pick(const std::string& picture, engine::Vec2 world);
    /// The picture and the trail follow the finger.
    void follow(engine::Vec2 world);
    /// The drag ended on its target: the picture hides and the trail stops.
    void putAway();
    /// The trail stops and the picture flies to `homeWorld` in kReturnTime;
    /// there it hides, then `onHome` runs. A return already flying ends first.
    void sendHome(engine::Vec2 homeWorld, std::function<void()> onHome);
    /// Ends a flying return now: its move stops and its home call-back runs;
    /// the picture stays as it is. Nothing when no return flies.
    void finishReturn();

private:
    void runHomeCallback();

    engine::Sprite* picture_ = nullptr;
    engine::ParticleSystem* trail_ = nullptr;
    std::function<void()> onHome_;
};
