#pragma once
// The photo frame: the overlay made from "snapShot.csb" that every scene frame
// builds (z-order 3), with the sprite "pic" inside its child "frame" that shows
// a captured picture. Its timeline plays nothing until "snap"; until then the
// frame rests in the pose the file gives it.
#include "engine/base/Ref.h"

namespace engine {
class Node;
class Sprite;
class Texture;
class Timeline;
}  // namespace engine

struct PhotoFrame {
    static constexpr const char* kFile = "snapShot.csb";
    static constexpr int kZOrder = 3;

    engine::Node* node = nullptr;          // the overlay's root, child of the scene layer
    engine::Sprite* picture = nullptr;     // "frame" > "pic"; null when the file lacks it
    engine::Timeline* timeline = nullptr;  // run by `node`

    /// Makes the overlay, adds it to `layer` at kZOrder and lets it run its
    /// timeline. Missing nodes are logged (and recorded by the layout audit).
    void build(engine::Node* layer);
    /// "snap" once, and `texture` shown in the picture (when it has one).
    void snap(engine::Texture* texture);
};
