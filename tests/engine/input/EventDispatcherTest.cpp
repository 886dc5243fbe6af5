/*
 * Drives touches and keys through a live dispatcher and compares the callbacks that fire, and
 * their order, with an expected list. The fixture runs one scene and hangs listeners on its layers
 * or on fixed priorities; they append to a shared log. The dispatchTouch calls deliver before they
 * return, while the touch and key calls a host makes wait in a queue until the director ticks.
 * Tests that loop over a table clear listeners, children and log before each row, because the rows
 * share one scene.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/Context.h"
#include "engine/input/EventDispatcher.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"

using namespace engine;

namespace {

// The test framework builds a new fixture for each test, so context, scene and log carry nothing
// over from one test to the next.
class DispatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        scene = Scene::create();
        ctx.director().runWithScene(scene);
    }

    /// A listener on `node` (or fixed `priority` when node is null) that logs
    /// "<name>:<phase>" and claims per `claims`.
    TouchListener* listen(const std::string& name, Node* node, bool claims, bool swallow = true, int priority = 0) {
        // Swallowing is on by default, so a listener that claims hides the touch from those behind
        // it unless the test says otherwise. The priority is read only when node is null.
        auto* l = TouchListener::create();
        l->setSwallowTouches(swallow);
        // The name is copied into each closure because the caller's string may be a temporary. The
        // log is reached through this, so a listener must not fire after the fixture is gone.
        l->onTouchBegan = [this, name, claims](Touch*, Event*) {
            log.push_back(name + ":began");
            return claims;
        };
        l->onTouchMoved = [this, name](Touch*, Event*) { log.push_back(name + ":moved"); };
        l->onTouchEnded = [this, name](Touch*, Event*) { log.push_back(name + ":ended"); };
        l->onTouchCancelled = [this, name](Touch*, Event*) { log.push_back(name + ":cancelled"); };
        if (node) dispatcher().addEventListenerWithSceneGraphPriority(l, node);
        else dispatcher().addEventListenerWithFixedPriority(l, priority);
        return l;
    }
    Layer* addLayer(Node* parent, int localZ = 0) {
        Layer* l = Layer::create();
        parent->addChild(l, localZ);
        return l;
    }
    // Sends no moved between the two, so a claiming listener logs exactly began and ended.
    void tap(int id = 1) {
        dispatcher().dispatchTouchBegan(id, {10, 10});
        dispatcher().dispatchTouchEnded(id, {10, 10});
    }
    EventDispatcher& dispatcher() { return ctx.service<EventDispatcher>(); }

    Context ctx;
    Scene* scene = nullptr;
    std::vector<std::string> log;
};

using Log = std::vector<std::string>;

TEST_F(DispatchTest, OrderIsFixedNegativeThenTopmostNodeFirstThenFixedPositive) {
    // Local z counts only among siblings: the menu's 2 places it above game, but the sibling's 5
    // is compared with game's 0, so the sibling comes before game and everything in it. A global z
    // of 10 lifts the exit layer out of that comparison altogether.
    Layer* game = addLayer(scene);
    Node* menu = Node::create();  // added to the layer: drawn above it
    game->addChild(menu, 2);
    Layer* exitLayer = addLayer(game, 30);
    exitLayer->setGlobalZOrder(10);  // above everything at global z 0, the menu included
    Layer* earlierSibling = addLayer(scene, 5);
    // Registered in an order unlike the expected one, so registration order cannot explain the
    // result. No listener claims, so the touch travels past all six and the log shows the whole
    // order.
    listen("late", nullptr, false, true, 3);
    listen("game", game, false);
    listen("menu", menu, false);
    listen("exit", exitLayer, false);
    listen("sibling", earlierSibling, false);
    listen("early", nullptr, false, true, -1);

    dispatcher().dispatchTouchBegan(1, {5, 5});
    EXPECT_EQ(log, (Log{"early:began", "exit:began", "sibling:began", "menu:began", "game:began", "late:began"}));
}

TEST_F(DispatchTest, ClaimingAndSwallowingDecideWhoSeesTheTouch) {
    struct Row {
        bool topClaims, topSwallows, bottomClaims;
        Log expected;
    };
    // A swallow flag counts only together with a claim: in the first row top swallows but refuses,
    // so bottom still gets the touch. A listener that refused began gets neither moved nor ended,
    // which is why the last row stops after two entries.
    const Row rows[] = {
        {false, true, true, {"top:began", "bottom:began", "bottom:moved", "bottom:ended"}},
        {true, true, true, {"top:began", "top:moved", "top:ended"}},
        {true, false, true, {"top:began", "bottom:began", "top:moved", "bottom:moved", "top:ended", "bottom:ended"}},
        {false, true, false, {"top:began", "bottom:began"}},
    };
    for (const Row& r : rows) {
        dispatcher().removeAllEventListeners();
        scene->removeAllChildren();
        log.clear();
        // Both layers have local z 0, so the one added later lies on top.
        Layer* bottom = addLayer(scene);
        Layer* top = addLayer(scene);
        listen("bottom", bottom, r.bottomClaims);
        listen("top", top, r.topClaims, r.topSwallows);
        dispatcher().dispatchTouchBegan(1, {1, 1});
        dispatcher().dispatchTouchMoved(1, {2, 2});
        dispatcher().dispatchTouchEnded(1, {3, 3});
        EXPECT_EQ(log, r.expected) << "top claims " << r.topClaims << ", swallows " << r.topSwallows
                                   << ", bottom claims " << r.bottomClaims;
    }
}

TEST_F(DispatchTest, RemovingEverythingInsideAHandlerIsSafeAndTheNextSceneListenersWork) {
    // Top refuses the touch, so without the removal it would go on to bottom, and then to next if
    // listeners added during the dispatch were taken in.
    Layer* bottom = addLayer(scene);
    Layer* top = addLayer(scene);
    listen("bottom", bottom, true);
    TouchListener* topListener = listen("top", top, false);
    Layer* next = addLayer(scene);
    next->setLocalZOrder(-1);  // below the others: reached only if the dispatch went on
    topListener->onTouchBegan = [&](Touch*, Event*) {
        log.push_back("top:began");
        // The running handler's own listener goes too, yet the next line still reads the handler's
        // captures, so the listener has to stay alive until the handler returns.
        dispatcher().removeAllEventListeners();
        listen("next", next, true);  // the next scene's build registers at once
        return false;
    };

    dispatcher().dispatchTouchBegan(1, {1, 1});
    dispatcher().dispatchTouchEnded(1, {1, 1});
    EXPECT_EQ(log, (Log{"top:began"})) << "removed listeners get nothing, the new one waits for the next touch";

    log.clear();
    tap();
    EXPECT_EQ(log, (Log{"next:began", "next:ended"}));
}

TEST_F(DispatchTest, ANodeDestroyedDuringDispatchTakesItsListenersWith) {
    Layer* bottom = addLayer(scene);
    Layer* top = addLayer(scene);
    listen("bottom", bottom, true);
    TouchListener* topListener = listen("top", top, false);
    // Without this the pool would still hold a reference to bottom, and removing it from its
    // parent in the handler would not destroy it.
    AutoreleasePool::current().drain();  // from here on the scene holds the only references
    topListener->onTouchBegan = [&](Touch*, Event*) {
        log.push_back("top:began");
        bottom->removeFromParent();  // destroyed here
        return false;
    };
    tap();
    EXPECT_EQ(log, (Log{"top:began"}));
    // The one left is top's; bottom's listener left the dispatcher together with its node.
    EXPECT_EQ(dispatcher().getListeners().size(), 1u);
}

TEST_F(DispatchTest, AClaimingListenerRemovedBeforeTheEndGetsNoEnd) {
    Layer* layer = addLayer(scene);
    TouchListener* l = listen("layer", layer, true);
    dispatcher().dispatchTouchBegan(1, {1, 1});
    // The claim on touch 1 does not outlive the registration. Removal is silent as well: the
    // listener gets no cancelled in place of the missing ended.
    dispatcher().removeEventListener(l);
    dispatcher().dispatchTouchEnded(1, {1, 1});
    EXPECT_EQ(log, (Log{"layer:began"}));
}

TEST_F(DispatchTest, OneFingerAtATime) {
    Layer* layer = addLayer(scene);
    listen("layer", layer, true);
    // Finger 1 holds the dispatcher until it ends. The single moved in the log belongs to finger
    // 1, since a moved from finger 2 would have added another.
    dispatcher().dispatchTouchBegan(1, {1, 1});
    dispatcher().dispatchTouchBegan(2, {5, 5});  // second finger: ignored to its end
    dispatcher().dispatchTouchMoved(2, {6, 6});
    dispatcher().dispatchTouchEnded(2, {6, 6});
    dispatcher().dispatchTouchMoved(1, {2, 2});
    dispatcher().dispatchTouchEnded(1, {2, 2});
    EXPECT_EQ(log, (Log{"layer:began", "layer:moved", "layer:ended"}));

    log.clear();
    tap(2);  // once the first finger is up, another id works
    EXPECT_EQ(log, (Log{"layer:began", "layer:ended"}));

    log.clear();  // a began for an id that is still down: the lost touch is cancelled first
    dispatcher().dispatchTouchBegan(3, {1, 1});
    dispatcher().dispatchTouchBegan(3, {1, 1});
    EXPECT_EQ(log, (Log{"layer:began", "layer:cancelled", "layer:began"}));
}

TEST_F(DispatchTest, ListenersThatMustGetNothing) {
    struct Row {
        const char* what;
        // A plain function pointer is enough because the lambdas below capture nothing; what they
        // change is passed in.
        void (*prepare)(Scene* scene, Layer* layer, TouchListener* l);
    };
    const Row rows[] = {
        {"paused node", [](Scene*, Layer* layer, TouchListener*) { layer->pause(); }},
        {"node outside the scene", [](Scene*, Layer* layer, TouchListener*) {
             // Held across the removal so the layer stays alive with its listener. If it were
             // destroyed, the listener would go with it and the row would not test a node that is
             // merely off stage.
             layer->retain();
             layer->removeFromParent(false);
             layer->autorelease();
         }},
        {"invisible node", [](Scene*, Layer* layer, TouchListener*) { layer->setVisible(false); }},
        {"disabled listener", [](Scene*, Layer*, TouchListener* l) { l->setEnabled(false); }},
        {"scene leaving", [](Scene* scene, Layer*, TouchListener*) { scene->setLeaving(true); }},
    };
    for (const Row& r : rows) {
        dispatcher().removeAllEventListeners();
        scene->removeAllChildren();
        // The flag sits on the shared scene, so it has to be cleared or a row placed after "scene
        // leaving" would be silent for the wrong reason.
        scene->setLeaving(false);
        log.clear();
        Layer* layer = addLayer(scene);
        // The listener claims, so a touch that did get through would leave both began and ended in
        // the log.
        TouchListener* l = listen("layer", layer, true);
        r.prepare(scene, layer, l);
        tap();
        EXPECT_TRUE(log.empty()) << r.what;
    }
}

TEST_F(DispatchTest, TheOldSceneGetsNoEndOnceItsFadeStarts) {
    Layer* oldLayer = addLayer(scene);
    listen("old", oldLayer, true);
    Scene* next = Scene::create();
    // Registered while its scene is not yet running, so the first began reaches only the old
    // layer.
    listen("new", addLayer(next), true);

    dispatcher().dispatchTouchBegan(1, {1, 1});
    ctx.director().replaceScene(next, 0.5f);
    // One tick starts the fade and uses 1/30 s of its 0.5 s, so both scenes are still involved
    // when the end arrives.
    ctx.director().tick(1.0f / 30);
    dispatcher().dispatchTouchEnded(1, {1, 1});
    tap();  // during the fade the incoming scene takes touches
    EXPECT_EQ(log, (Log{"old:began", "new:began", "new:ended"}));
}

TEST_F(DispatchTest, HostEventsArriveAtTheNextTickWithViewAndGLLocations) {
    GLView* view = GLView::createWithFrameSize("test", {1920, 1280});
    // The frame is twice the design size on both axes, so view coordinates are halved and y is
    // flipped. The began at (100, 1180) becomes (50, 640 - 590) = (50, 50), and the end at (300,
    // 280) becomes (150, 640 - 140) = (150, 500).
    view->setDesignResolutionSize(960, 640, ResolutionPolicy::ExactFit);
    ctx.director().setOpenGLView(view);
    Layer* layer = addLayer(scene);
    std::vector<Vec2> seen;
    auto* l = TouchListener::create();
    l->setSwallowTouches(true);
    l->onTouchBegan = [&](Touch* t, Event* e) {
        EXPECT_EQ(e->getCurrentTarget(), layer);
        seen.push_back(t->getLocationInView());
        seen.push_back(t->getLocation());
        return true;
    };
    l->onTouchEnded = [&](Touch* t, Event*) {
        seen.push_back(t->getLocation());
        // The start location keeps the point of the began, so it is (50, 50) again although the
        // finger has moved.
        seen.push_back(t->getStartLocation());
    };
    dispatcher().addEventListenerWithSceneGraphPriority(l, layer);

    dispatcher().touchBegan(7, {100, 1180});
    dispatcher().touchEnded(7, {300, 280});
    EXPECT_TRUE(seen.empty()) << "queued, not delivered inside the host call";
    ctx.director().tick(1.0f / 30);
    EXPECT_EQ(seen, (std::vector<Vec2>{{100, 1180}, {50, 50}, {150, 500}, {50, 50}}));
}

TEST_F(DispatchTest, KeysGoToEveryKeyListenerUntilOneStopsThem) {
    std::vector<std::string> keys;
    auto* back = KeyboardListener::create();
    back->onKeyReleased = [&](KeyCode k, Event* e) {
        // The test releases Back and expects "back" here, so handlers see that key as Escape.
        keys.push_back(k == KeyCode::Escape ? "back" : "other");
        e->stopPropagation();
    };
    auto* later = KeyboardListener::create();
    later->onKeyReleased = [&](KeyCode, Event*) { keys.push_back("later"); };
    later->onKeyPressed = [&](KeyCode k, Event*) { keys.push_back(k == KeyCode::Backspace ? "backspace" : "?"); };
    // The lower number runs first, so back at 3 precedes later at 5 despite registering second. It
    // has no pressed handler, so the press reaches later; it stops the release, so "later" is
    // missing from the list.
    dispatcher().addEventListenerWithFixedPriority(later, 5);
    dispatcher().addEventListenerWithFixedPriority(back, 3);

    dispatcher().keyPressed(KeyCode::Backspace);
    dispatcher().keyReleased(KeyCode::Back);
    ctx.director().tick(1.0f / 30);
    EXPECT_EQ(keys, (std::vector<std::string>{"backspace", "back"}));
}

TEST_F(DispatchTest, BadRegistrationsAreRefused) {
    auto* l = TouchListener::create();
    // Both refusals leave the listener unregistered but usable, so the registration at priority 1
    // below succeeds.
    dispatcher().addEventListenerWithFixedPriority(l, 0);  // reserved for the scene graph
    dispatcher().addEventListenerWithSceneGraphPriority(l, nullptr);
    EXPECT_FALSE(l->isRegistered());
    dispatcher().addEventListenerWithFixedPriority(l, 1);
    dispatcher().addEventListenerWithFixedPriority(l, 2);  // already registered
    EXPECT_EQ(dispatcher().getListeners().size(), 1u);
    // The second call changed nothing: the listener keeps its first priority and is listed once.
    EXPECT_EQ(l->getFixedPriority(), 1);
}

}  // namespace
