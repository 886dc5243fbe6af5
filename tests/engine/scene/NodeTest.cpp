#include <gtest/gtest.h>

#include "engine/base/Context.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

using namespace engine;

TEST(NodeTest, ParentOwnsChildren) {
    Context ctx;
    Node* parent = Node::create();
    parent->retain();
    Node* child = Node::create();
    child->setName("kid");
    parent->addChild(child, 3);
    AutoreleasePool::current().drain();
    EXPECT_EQ(parent->getChildByName("kid"), child);
    EXPECT_EQ(child->getParent(), parent);
    EXPECT_EQ(child->getLocalZOrder(), 3);
    parent->release();
}

namespace {

void expectRect(const Rect& r, const Rect& expected, float tol = 1e-4f) {
    EXPECT_NEAR(r.origin.x, expected.origin.x, tol);
    EXPECT_NEAR(r.origin.y, expected.origin.y, tol);
    EXPECT_NEAR(r.size.width, expected.size.width, tol);
    EXPECT_NEAR(r.size.height, expected.size.height, tol);
}

struct BoxCase {
    const char* name;
    Vec2 anchor;
    Vec2 scale;
    float rotation;
    Rect expected;  // content 100 x 50 at (10, 20)
};

TEST(NodeBoxes, BoundingBoxInTheParentsSpace) {
    Context ctx;
    const BoxCase cases[] = {
        {"plain", {0, 0}, {1, 1}, 0, {10, 20, 100, 50}},
        {"centred anchor", {0.5f, 0.5f}, {1, 1}, 0, {-40, -5, 100, 50}},
        {"scaled about the anchor", {0.5f, 0.5f}, {2, 0.5f}, 0, {-90, 7.5f, 200, 25}},
        {"quarter turn", {0.5f, 0.5f}, {1, 1}, 90, {-15, -30, 50, 100}},
        {"flipped by a negative scale", {0, 0}, {-1, 1}, 0, {-90, 20, 100, 50}},
        {"scale 0 leaves an empty box at the anchor", {0.5f, 0.5f}, {0, 0}, 0, {10, 20, 0, 0}},
    };
    for (const BoxCase& c : cases) {
        SCOPED_TRACE(c.name);
        Node* n = Node::create();
        n->setContentSize({100, 50});
        n->setPosition(10, 20);
        n->setAnchorPoint(c.anchor);
        n->setScale(c.scale.x, c.scale.y);
        n->setRotation(c.rotation);
        expectRect(n->getBoundingBox(), c.expected);
    }
}

TEST(NodeBoxes, EdgesAreInsideAndEmptyBoxesHoldNothing) {
    const Rect box(10, 20, 100, 50);
    struct Row {
        Vec2 p;
        bool inside;
    };
    const Row rows[] = {
        {{10, 20}, true},   {{110, 70}, true},     {{10, 70}, true},      {{60, 20}, true},
        {{9.999f, 40}, false}, {{110.01f, 40}, false}, {{60, 19.99f}, false}, {{60, 70.01f}, false},
    };
    for (const Row& r : rows) EXPECT_EQ(box.containsPoint(r.p), r.inside) << r.p.x << ", " << r.p.y;

    const Rect empty(60, 40, 0, 0);
    EXPECT_FALSE(empty.containsPoint({60, 40}));
    EXPECT_TRUE(empty.intersectsRect(box));  // a point inside a real box touches it
    EXPECT_FALSE(empty.intersectsRect(Rect(60, 40, 0, 0)));
    EXPECT_TRUE(box.intersectsRect(Rect(110, 70, 5, 5)));  // corners touch
    EXPECT_FALSE(box.intersectsRect(Rect(110.5f, 70, 5, 5)));
}

TEST(NodeBoxes, NestedRotationWithUnequalScales) {
    Context ctx;
    Node* parent = Node::create();
    parent->setPosition(100, 100);
    parent->setRotation(90);  // clockwise: +x turns to -y
    parent->setScale(2, 0.5f);
    Node* child = Node::create();
    child->setPosition(10, 0);
    child->setRotation(90);
    child->setScale(3, 1);
    parent->addChild(child);

    // Child (1, 0): scaled to (3, 0), turned to (0, -3), placed at (10, -3) in
    // the parent; there scaled to (20, -1.5), turned to (-1.5, -20), placed.
    Vec2 world = child->convertToWorldSpace({1, 0});
    EXPECT_NEAR(world.x, 98.5f, 1e-4f);
    EXPECT_NEAR(world.y, 80, 1e-4f);
    Vec2 back = child->convertToNodeSpace(world);
    EXPECT_NEAR(back.x, 1, 1e-4f);
    EXPECT_NEAR(back.y, 0, 1e-4f);
    // Unequal parent scales shear a child turned by other than a quarter turn:
    // its axes are square in the parent but not in the world.
    child->setRotation(45);
    auto dot = [](Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; };
    const Affine local = child->getNodeToParentTransform();
    EXPECT_NEAR(dot(local.apply({1, 0}) - local.apply({0, 0}), local.apply({0, 1}) - local.apply({0, 0})), 0, 1e-4f);
    Vec2 o = child->convertToWorldSpace({0, 0});
    EXPECT_NEAR(dot(child->convertToWorldSpace({1, 0}) - o, child->convertToWorldSpace({0, 1}) - o), 5.625f, 1e-3f);
    Vec2 p = child->convertToNodeSpace(child->convertToWorldSpace({7, -3}));
    EXPECT_NEAR(p.x, 7, 1e-3f);
    EXPECT_NEAR(p.y, -3, 1e-3f);

    // A node at scale 0 maps every world point onto its origin instead of failing.
    parent->setScale(0);
    EXPECT_EQ(child->convertToNodeSpace({500, 500}), Vec2(0, 0));
}

TEST(NodeBoxes, LayersArePlacedFromTheOriginAndScaledAboutTheCentre) {
    Context ctx;
    Layer* layer = Layer::create();
    const Size win = ctx.director().getWinSize();
    EXPECT_EQ(layer->getContentSize(), win);
    EXPECT_EQ(layer->getAnchorPoint(), Vec2(0.5f, 0.5f));
    expectRect(layer->getBoundingBox(), {0, 0, win.width, win.height});
    layer->setPosition(10, 0);
    expectRect(layer->getBoundingBox(), {10, 0, win.width, win.height});
    layer->setScale(1, 0.5f);  // squeezed towards its middle
    expectRect(layer->getBoundingBox(), {10, win.height / 4, win.width, win.height / 2});
    layer->setAnchorPoint({0, 0});  // now squeezed towards its foot
    expectRect(layer->getBoundingBox(), {10, 0, win.width, win.height / 2});
}

// Growing a scale by a double increment stored back as a 32-bit float, and
// testing it against 1.0 before each increment: the count of steps is what
// float arithmetic gives, not 1 / increment.
TEST(NodeScale, StepsToReachOneInThirtyTwoBitFloats) {
    Context ctx;
    struct Row {
        double increment;
        int increments;  // how many times the scale grew
        int events;      // the event that found it at 1.0 or more
    };
    const Row rows[] = {{0.01, 101, 102}, {0.02, 51, 52}, {0.004, 250, 251}, {0.009, 112, 113}, {0.05, 20, 21}};
    for (const Row& r : rows) {
        Node* bar = Node::create();
        bar->setScaleX(0);
        int increments = 0, events = 0;
        for (;;) {
            ++events;
            float p = bar->getScaleX();
            if (p >= 1.0f) break;
            bar->setScaleX(static_cast<float>(static_cast<double>(p) + r.increment));
            ++increments;
        }
        EXPECT_EQ(increments, r.increments) << r.increment;
        EXPECT_EQ(events, r.events) << r.increment;
    }
}

}  // namespace
