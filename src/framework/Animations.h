#pragma once
// Node animations, the scene change and the touch gate, for every scene layer.
//
// The touch gate is the stored bool "touchState" (open when absent); it is
// never cached, every test reads the store. Constructing any object derived
// from Animations opens it. Durations are seconds, distances design units.
#include <string>

#include "engine/base/Geometry.h"
#include "framework/loadBanner.h"

namespace engine {
class Node;
class Scene;
}  // namespace engine

class Animations : public loadBanner {
public:
    /// Opens the touch gate.
    Animations();
    ~Animations() override;

    /// Opens / closes the touch gate.
    void enableSceneTouch();
    void disableSceneTouch();
    /// True while the gate is open.
    bool isSceneTouchEnable();

    /// Pulses `node` forever: delay t, scale to s1 in t, delay t, scale to s2
    /// in t, the whole 4t cycle eased bounce in-out. Runs alongside the node's
    /// other actions until they are stopped.
    void scaleUpDown(engine::Node* node, float t, float s1, float s2);
    /// Moves `node` by (dx, dy) in t and back in t, once: it ends where it was.
    void shakeNodeOnce(engine::Node* node, float dx, float dy, float t);
    /// The same two moves, forever.
    void shakeNode(engine::Node* node, float dx, float dy, float t);
    /// The same two moves eased exponential in-out as one, forever.
    void shakeNodeEase(engine::Node* node, float dx, float dy, float t);
    /// The child's bounding box with its origin taken through the parent's
    /// node-to-parent transform: the box in the space of the parent's parent,
    /// its size unscaled.
    engine::Rect getChildRect(engine::Node* parent, engine::Node* child);

    /// Replaces the running scene with `scene` through a 0.5 s fade through
    /// black, at the start of the next frame. Null `scene`: nothing.
    void runScene(engine::Scene* scene);

    /// Runs on `node` (a sprite) a frame animation of the pictures
    /// "<prefix><n>.png", n = 0 .. count - 1 (count - 1 down to 0 when
    /// `reverse`), `delay` seconds a frame, repeated `times` times (unsigned:
    /// -1 repeats practically forever). A count below 1 does nothing.
    void playAnimation(engine::Node* node, int count, const std::string& prefix, float delay, int times,
                       bool reverse);

    /// Seconds of the scene change fade.
    static constexpr float kSceneFade = 0.5f;
};
