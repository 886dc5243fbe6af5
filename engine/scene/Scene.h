#pragma once
#include "engine/scene/Layer.h"

namespace engine {

/// The root of a scene graph run by the director. Sized and placed like a layer.
class Scene : public Node {
public:
    static Scene* create();
    bool init() override;
    const char* typeName() const override { return "Scene"; }

    /// True from the moment a transition starts to replace this scene until it
    /// is released: its listeners get no events and its call-back actions and
    /// scheduled call-backs no longer run (its other actions still animate).
    bool isLeaving() const { return leaving_; }
    void setLeaving(bool leaving) { leaving_ = leaving; }

public:
    Scene() = default;

private:
    bool leaving_ = false;
};

}  // namespace engine
