#pragma once
#include "engine/scene/Node.h"

namespace engine {

/// A full-screen node: content size = the design size, anchor (0.5, 0.5),
/// placed from its origin (the anchor does not move it) but scaled and rotated
/// about its anchor.
class Layer : public Node {
public:
    static Layer* create();
    bool init() override;
    const char* typeName() const override { return "Layer"; }

public:
    Layer() = default;
};

}  // namespace engine
