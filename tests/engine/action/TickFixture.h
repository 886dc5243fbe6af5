#pragma once
// A running scene with one node, ticked by hand at the frame interval.
#include <gtest/gtest.h>

#include <string>

#include "engine/action/Action.h"
#include "engine/base/Context.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

namespace enginetest {

constexpr float kDt = 1.0f / 30;

class TickFixture : public ::testing::Test {
protected:
    void SetUp() override {
        scene = engine::Scene::create();
        ctx.director().runWithScene(scene);
        node = engine::Node::create();
        node->setPosition(10, 20);
        scene->addChild(node);
    }
    void tick(int frames = 1) {
        for (int i = 0; i < frames; ++i) ctx.director().tick(kDt);
    }
    /// A node added to the scene, for tests that need more than one.
    engine::Node* addNode() {
        engine::Node* n = engine::Node::create();
        scene->addChild(n);
        return n;
    }

    engine::Context ctx;
    engine::Scene* scene = nullptr;
    engine::Node* node = nullptr;
    std::string log;  // call-backs append to it
};

}  // namespace enginetest
