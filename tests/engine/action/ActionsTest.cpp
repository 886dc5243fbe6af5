/*
 * Checks what actions leave on a node after an exact number of frames. The two tables work alike:
 * each row puts a new node at (10, 20), runs freshly made actions on it, ticks, compares a
 * property or the position, and takes the node away again. A tick is a thirtieth of a second, so
 * 0.3 s is 9 ticks and the expected numbers can be worked out by hand. The remaining tests cover
 * who owns an action, nodes that are not on stage, and callbacks, including one that removes its
 * own node.
 */
#include "engine/action/Actions.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "TickFixture.h"
#include "engine/scene/Node.h"

using namespace engine;
using enginetest::kDt;

namespace {

using Probe = float (*)(const Node*);
// These readers all return float, so that one table can compare positions, colour bytes, flags and
// counts alike.
float posX(const Node* n) { return n->getPositionX(); }
float posY(const Node* n) { return n->getPositionY(); }
float scaleX(const Node* n) { return n->getScaleX(); }
float scaleY(const Node* n) { return n->getScaleY(); }
float rotation(const Node* n) { return n->getRotation(); }
float opacity(const Node* n) { return n->getOpacity(); }
float red(const Node* n) { return n->getColor().r; }
float green(const Node* n) { return n->getColor().g; }
float blue(const Node* n) { return n->getColor().b; }
float visible(const Node* n) { return n->isVisible() ? 1.0f : 0.0f; }
float running(const Node* n) { return float(n->getNumberOfRunningActions()); }

struct KindCase {
    const char* name;
    // A factory rather than a finished action, because a new action belongs to the autorelease
    // pool and a tick drains that pool. An action made with the table would be gone before a later
    // row could run it.
    std::function<Action*()> make;
    std::function<void(Node*)> setup;  // before the action runs; node starts at (10, 20)
    int ticks;
    Probe probe;
    float expected;
    // Zero selects an exact comparison. It is used for end values, which must be hit without
    // rounding error, and for bytes, flags and counts.
    float tolerance;  // 0: exact
};

class ActionKinds : public enginetest::TickFixture {};

TEST_F(ActionKinds, ValuesAtExactTicks) {
    // Rows without a setup still need a callable, since calling an empty std::function throws.
    auto none = [](Node*) {};
    // Values part of the way are start + (end - start) * ticks / total. FadeTo 100 after 3 of 9
    // ticks is 255 - 155 / 3 = 203.33, stored as 203. RotateTo from 350 to 90 goes down by 260 and
    // not up by 100, and RotateBy ends at 440 without wrapping. The 0.4 s moves last 12 ticks:
    // still running after 11, removed after 12. The awkward MoveTo has an end that start plus
    // change may miss in float arithmetic, yet it must be met exactly.
    const KindCase cases[] = {
        // Straight line at constant speed; the end is exact.
        {"MoveTo a third", [] { return MoveTo::create(0.3f, {40, 50}); }, none, 3, posX, 20, 1e-4f},
        {"MoveTo end x", [] { return MoveTo::create(0.3f, {40, 50}); }, none, 9, posX, 40, 0},
        {"MoveTo end y", [] { return MoveTo::create(0.3f, {40, 50}); }, none, 9, posY, 50, 0},
        {"MoveTo awkward end", [] { return MoveTo::create(0.7f, {0.3f, 1.9f}); },
         [](Node* n) { n->setPosition(0.1f, 0.7f); }, 21, posX, 0.3f, 0},
        {"MoveTo ends on the first frame at its duration", [] { return MoveTo::create(0.4f, {0, 0}); }, none, 11,
         running, 1, 0},
        {"... and is removed then", [] { return MoveTo::create(0.4f, {0, 0}); }, none, 12, running, 0, 0},
        {"MoveBy a third", [] { return MoveBy::create(0.3f, {30, -15}); }, none, 3, posX, 20, 1e-4f},
        {"MoveBy end x", [] { return MoveBy::create(0.3f, {30, -15}); }, none, 9, posX, 40, 0},
        {"MoveBy end y", [] { return MoveBy::create(0.3f, {30, -15}); }, none, 9, posY, 5, 0},
        {"ScaleTo half way", [] { return ScaleTo::create(0.2f, 2); }, none, 3, scaleX, 1.5f, 1e-5f},
        {"ScaleTo end", [] { return ScaleTo::create(0.2f, 2); }, none, 6, scaleY, 2, 0},
        {"ScaleTo per axis", [] { return ScaleTo::create(0.2f, 2, 0.5f); }, none, 6, scaleY, 0.5f, 0},
        {"ScaleBy half way", [] { return ScaleBy::create(0.2f, 3); }, [](Node* n) { n->setScale(0.5f); }, 3, scaleX,
         1.0f, 1e-5f},
        {"ScaleBy ends at start * factor", [] { return ScaleBy::create(0.2f, 2, 0.1f); },
         [](Node* n) { n->setScale(0.3f, 0.7f); }, 6, scaleY, 0.7f * 0.1f, 0},
        {"RotateTo turns straight back (no wrap)", [] { return RotateTo::create(0.3f, 90); },
         [](Node* n) { n->setRotation(350); }, 3, rotation, 350 - 260.0f / 3, 1e-3f},
        {"RotateTo end", [] { return RotateTo::create(0.3f, 90); }, [](Node* n) { n->setRotation(350); }, 9,
         rotation, 90, 0},
        {"RotateBy end", [] { return RotateBy::create(0.3f, 90); }, [](Node* n) { n->setRotation(350); }, 9,
         rotation, 440, 0},
        {"FadeTo rounds", [] { return FadeTo::create(0.3f, 100); }, none, 3, opacity, 203, 0},
        {"FadeTo end", [] { return FadeTo::create(0.3f, 100); }, none, 9, opacity, 100, 0},
        {"FadeIn a third", [] { return FadeIn::create(0.2f); }, [](Node* n) { n->setOpacity(0); }, 2, opacity, 85, 0},
        {"FadeIn end", [] { return FadeIn::create(0.2f); }, [](Node* n) { n->setOpacity(0); }, 6, opacity, 255, 0},
        {"FadeOut end", [] { return FadeOut::create(0.2f); }, none, 6, opacity, 0, 0},
        {"TintTo red a third", [] { return TintTo::create(0.3f, 0, 100, 200); }, none, 3, red, 170, 0},
        {"TintTo green rounds", [] { return TintTo::create(0.3f, 0, 100, 200); }, none, 3, green, 203, 0},
        {"TintTo end", [] { return TintTo::create(0.3f, Color3B{0, 100, 200}); }, none, 9, blue, 200, 0},
        {"DelayTime runs its length", [] { return DelayTime::create(0.2f); }, none, 5, running, 1, 0},
        {"DelayTime then ends", [] { return DelayTime::create(0.2f); }, none, 6, running, 0, 0},
        {"DelayTime(0) ends on its first step", [] { return DelayTime::create(0); }, none, 1, running, 0, 0},
        {"Show", [] { return Show::create(); }, [](Node* n) { n->setVisible(false); }, 1, visible, 1, 0},
        {"Hide", [] { return Hide::create(); }, none, 1, visible, 0, 0},
        {"Place", [] { return Place::create({7, 8}); }, none, 1, posY, 8, 0},
        {"instants wait for the next frame", [] { return Place::create({7, 8}); }, none, 0, posY, 20, 0},
    };
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.name);
        Node* n = addNode();
        n->setPosition(10, 20);
        // Runs after the default position is set and before the action, so a row can replace the
        // start values the action will work from.
        c.setup(n);
        n->runAction(c.make());
        tick(c.ticks);
        if (c.tolerance == 0) {
            EXPECT_EQ(c.probe(n), c.expected);
        } else {
            EXPECT_NEAR(c.probe(n), c.expected, c.tolerance);
        }
        // Takes the row's node off the stage, so that its unfinished actions do not run on during
        // the ticks of later rows.
        n->removeFromParent();
    }
}

// The count is 1 both times, but the owner differs: first the pool, then the action manager. One
// tick is far short of the action's 1 s, so the manager still holds it and the pointer may be read
// after the pool has let go.
TEST_F(ActionKinds, FactoriesHandTheirObjectToThePool) {
    Action* a = MoveTo::create(1, {0, 0});
    EXPECT_TRUE(AutoreleasePool::current().contains(a));
    EXPECT_EQ(a->referenceCount(), 1u);
    node->runAction(a);
    tick();  // drains the pool; the node's action manager keeps it
    EXPECT_EQ(a->referenceCount(), 1u);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
}

// Which action writes last decides; "By" moves add their change.
struct StackCase {
    const char* name;
    // Makes new actions for the row. Their order in the vector matters, because actions on one
    // node step in the order they were run.
    std::function<std::vector<Action*>()> make;  // run in this order
    int ticks;
    Vec2 expected;
};

TEST_F(ActionKinds, StackingOnOneNode) {
    // After 3 of 9 ticks, the two MoveBy rows have each added a third of their change: (10 + 10,
    // 20 + 10). With MoveTo first and MoveBy second, every frame MoveTo sets x back to 10 and
    // MoveBy then adds only that frame's step of 30 / 9, so x is 13.33 and not 20. In the opposite
    // order nothing of the MoveBy is left.
    const StackCase cases[] = {
        {"two MoveBy add up, a third of the way",
         [] { return std::vector<Action*>{MoveBy::create(0.3f, {30, 0}), MoveBy::create(0.3f, {0, 30})}; }, 3,
         {20, 30}},
        {"two MoveBy add up, at the end",
         [] { return std::vector<Action*>{MoveBy::create(0.3f, {30, 0}), MoveBy::create(0.3f, {0, 30})}; }, 9,
         {40, 50}},
        {"MoveBy of different lengths add up",
         [] { return std::vector<Action*>{MoveBy::create(0.1f, {30, 0}), MoveBy::create(0.3f, {0, 30})}; }, 9,
         {40, 50}},
        {"of two MoveTo the later wins",
         [] { return std::vector<Action*>{MoveTo::create(0.3f, {100, 20}), MoveTo::create(0.3f, {10, 110})}; }, 3,
         {10, 50}},
        {"of two MoveTo the later wins, at the end",
         [] { return std::vector<Action*>{MoveTo::create(0.3f, {100, 20}), MoveTo::create(0.3f, {10, 110})}; }, 9,
         {10, 110}},
        {"a later MoveTo overrides a MoveBy",
         [] { return std::vector<Action*>{MoveBy::create(0.3f, {90, 0}), MoveTo::create(0.3f, {10, 110})}; }, 3,
         {10, 50}},
        {"a later MoveBy adds its step of the frame to an earlier MoveTo's value",
         [] { return std::vector<Action*>{MoveTo::create(0.3f, {10, 110}), MoveBy::create(0.3f, {30, 0})}; }, 3,
         {10 + 30.0f / 9, 50}},
        {"a move and a scale run side by side",
         [] { return std::vector<Action*>{MoveTo::create(0.3f, {40, 20}), ScaleTo::create(0.3f, 2)}; }, 9,
         {40, 20}},
    };
    for (const StackCase& c : cases) {
        SCOPED_TRACE(c.name);
        Node* n = addNode();
        n->setPosition(10, 20);
        for (Action* a : c.make()) n->runAction(a);
        tick(c.ticks);
        // A tolerance is needed even at the end, since MoveBy reaches its total by adding up small
        // float steps.
        EXPECT_NEAR(n->getPositionX(), c.expected.x, 1e-4f);
        EXPECT_NEAR(n->getPositionY(), c.expected.y, 1e-4f);
        n->removeFromParent();
    }
}

// The 5 ticks off stage are more than the 3 the move lasts, so the zero shows that no time was
// counted, and the full 3 ticks are still needed afterwards. The action has to be run before the
// first tick: once the pool is drained, only the action manager keeps the node alive until the
// scene takes it.
TEST_F(ActionKinds, AnActionRunOnANodeNotYetOnStageWaitsForIt) {
    Node* offstage = Node::create();
    offstage->setPosition(0, 0);
    offstage->runAction(MoveTo::create(0.1f, {30, 0}));
    tick(5);
    EXPECT_EQ(offstage->getPositionX(), 0);
    scene->addChild(offstage);
    tick(3);
    EXPECT_EQ(offstage->getPositionX(), 30);
}

TEST_F(ActionKinds, CallFuncRunsOnceWhenReached) {
    int calls = 0;
    node->runAction(CallFunc::create([&] { ++calls; }));
    EXPECT_EQ(calls, 0);  // not when run, on the next frame
    tick();
    EXPECT_EQ(calls, 1);
    tick(3);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

// The callback frees the node while one of its actions is being stepped. The second CallFunc would
// write to the log if the sequence carried on.
TEST_F(ActionKinds, CallFuncThatRemovesItsOwnNode) {
    bool destroyed = false;
    Node* doomed = addNode();
    // The observer keeps true once it is set, whatever other nodes go later. It only compares
    // addresses, and doomed must not be dereferenced after the tick.
    int id = ctx.addNodeDestroyedObserver([&](Node* n) { destroyed = destroyed || n == doomed; });
    doomed->runAction(Sequence::create({CallFunc::create([doomed] { doomed->removeFromParent(); }),
                                        CallFunc::create([this] { log += "after"; })}));
    tick();
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(log, "");  // the removal stopped the node's actions
    // The one child left is the fixture's own node.
    EXPECT_EQ(scene->getChildrenCount(), 1u);
    // The observer refers to local variables, so it has to be removed before they go out of scope;
    // nodes destroyed later would otherwise call it.
    ctx.removeNodeDestroyedObserver(id);
}

}  // namespace
