#include <gtest/gtest.h>

#include "engine/action/ActionManager.h"
#include "engine/action/Actions.h"
#include "engine/base/Context.h"
#include "engine/scene/Node.h"

using namespace engine;

// Nodes kept alive only by their actions are freed while the manager walks its
// list; their destructors remove actions again. No entry may be skipped.
TEST(ActionManagerTest, RemovalsThatFreeNodesMidLoopSkipNothing) {
    struct Case {
        const char* name;
        void (*remove)(ActionManager&, Node* first);
        size_t left;  // actions of the other nodes
    };
    const Case cases[] = {
        {"all actions", [](ActionManager& am, Node*) { am.removeAllActions(); }, 0},
        {"one target", [](ActionManager& am, Node* first) { am.removeAllActionsFromTarget(first); }, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Context ctx;
        ActionManager& am = ctx.actions();
        Node* nodes[3];
        for (Node*& n : nodes) {
            n = Node::create();
            n->runAction(DelayTime::create(1));
            n->runAction(DelayTime::create(2));
        }
        AutoreleasePool::current().drain();  // the manager is the only owner now
        c.remove(am, nodes[0]);
        EXPECT_EQ(am.getNumberOfRunningActions(), c.left);
        am.removeAllActions();
    }
}
