#include <gtest/gtest.h>

#include "engine/base/Context.h"
#include "engine/scene/Director.h"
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
