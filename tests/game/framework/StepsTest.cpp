/*
 * Runs short action sequences on nodes of a live scene and checks what they have done at chosen
 * times. The fixture hands the director a scene with two sibling nodes; the tests then move time
 * with advance and read a log, a counter or the nodes themselves.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "framework/Steps.h"
#include "game/startup/GameBoot.h"

namespace {

class StepsOnStage : public ::testing::Test {
protected:
    void SetUp() override {
        scene = engine::Scene::create();
        node = engine::Node::create();
        other = engine::Node::create();
        scene->addChild(node);
        scene->addChild(other);
        game.director.runWithScene(scene);
    }
    GameContext game;
    engine::Scene* scene = nullptr;
    engine::Node* node = nullptr;
    engine::Node* other = nullptr;
};

// The wait ends at 0.5 s and the move at 0.7 s, so the checks at 0.4, 0.6 and 0.8 s find nothing,
// then "a" alone, then the finished move, the hidden node and "b".
TEST_F(StepsOnStage, PartsRunInOrderAtTheirTimes) {
    std::string log;
    steps::run(node, {steps::wait(0.5f), steps::call([&] { log += "a"; }), steps::moveTo(0.2f, {100, 0}),
                      steps::hideNode(other), steps::call([&] { log += "b"; })});
    game.advance(0.4);
    EXPECT_EQ(log, "");
    game.advance(0.2);
    EXPECT_EQ(log, "a");
    EXPECT_TRUE(other->isVisible());
    game.advance(0.2);
    EXPECT_EQ(log, "ab");
    EXPECT_FLOAT_EQ(node->getPosition().x, 100.0f);
    EXPECT_FALSE(other->isVisible());
}

TEST_F(StepsOnStage, NullNodesDoNothing) {
    EXPECT_EQ(steps::run(nullptr, {steps::wait(0.1f)}), nullptr);
    steps::run(node, {steps::showNode(nullptr), steps::hideNode(nullptr)});
    steps::resetSystem(nullptr);
    steps::stopSystem(nullptr);
    steps::play(nullptr, "ani1", true);
    // Time has to pass here for the sequence holding the two null steps to be played through.
    game.advance(0.1);
}

// A tagged sequence stops alone; the node's other actions go on.
TEST_F(StepsOnStage, TaggedSequenceStopsAlone) {
    int calls = 0;
    steps::runTagged(node, 7, {steps::wait(0.2f), steps::call([&] { calls += 1; })});
    steps::run(node, {steps::wait(0.2f), steps::call([&] { calls += 10; })});
    node->stopActionByTag(7);
    game.advance(0.3);
    EXPECT_EQ(calls, 10);
}

}  // namespace
