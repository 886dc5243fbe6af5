/*
 * Drives a one-item menu through the event dispatcher and checks when its callback runs, which
 * picture shows and which touches fall through to the layer beneath. The fixture builds the scene,
 * a layer with a counting listener, the item and then the menu as a child of that layer. Callback
 * runs collect in senders and the touches left over by the menu in layerTouches, so a test acts
 * and then reads those two. Both last for a whole test, so the loops reset what they compare.
 */
#include <gtest/gtest.h>

#include "engine/input/EventDispatcher.h"
#include "engine/render/SceneFixture.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Menu.h"

using namespace engine;

namespace {

// A 90 x 90 button ("home.png") at the centre of the 960 x 640 design area; the
// view is the design size, so view pixels are design units with y down.
class MenuTest : public enginetest::SceneFixture {
protected:
    MenuTest() {
        scene = runScene();
        layer = Layer::create();
        scene->addChild(layer);
        // This listener claims each touch offered to it, so layerTouches counts the touches that
        // the menu did not swallow first.
        auto* listener = TouchListener::create();
        listener->setSwallowTouches(true);
        listener->onTouchBegan = [this](Touch*, Event*) { return ++layerTouches, true; };
        EventDispatcher::getInstance()->addEventListenerWithSceneGraphPriority(listener, layer);
        item = MenuItemImage::create("home.png", "next_btn.png", [this](Ref* sender) { senders.push_back(sender); });
        menu = Menu::createWithItem(item);
        layer->addChild(menu, 5);
    }
    // A tap at a design point, through the dispatcher (down and up in place unless `to` is given).
    void tap(Vec2 at, std::optional<Vec2> to = std::nullopt) {
        auto* d = EventDispatcher::getInstance();
        // The dispatcher takes view pixels with y down, so design (525, 365) is sent as (525,
        // 275), that is 640 - 365.
        auto view = [](Vec2 p) { return Director::getInstance()->convertToUI(p); };
        // Down and up carry the same touch id, which makes them one touch.
        d->dispatchTouchBegan(1, view(at));
        d->dispatchTouchEnded(1, view(to.value_or(at)));
    }
    Scene* scene;
    Layer* layer;
    MenuItemImage* item;
    Menu* menu;
    std::vector<Ref*> senders;
    int layerTouches = 0;
};

TEST_F(MenuTest, ATouchThatEndsOnTheItemRunsItsCallBackWithTheItem) {
    EXPECT_EQ(menu->getPosition(), Vec2(480, 320));
    EXPECT_EQ(item->getContentSize(), Size(90, 90));
    struct Case {
        const char* name;
        Vec2 down;
        Vec2 up;
        int calls;
        int layer;  // touches that reached the layer below
    };
    // The item covers 480 ± 45 by 320 ± 45, so (525, 365) is its very corner and still counts as a
    // hit. In the slid-off row the layer gets nothing although the touch ends outside, because the
    // menu claimed it at the start.
    const Case cases[] = {
        {"tap in the middle", {480, 320}, {480, 320}, 1, 0},
        {"tap on the edge", {525, 365}, {525, 365}, 1, 0},
        {"slid off before the end", {480, 320}, {700, 320}, 0, 0},
        {"tap beside it: the layer gets it", {600, 320}, {600, 320}, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        senders.clear();
        layerTouches = 0;
        tap(c.down, c.up);
        // An ASSERT, since senders[0] below must not be read from an empty vector.
        ASSERT_EQ(int(senders.size()), c.calls);
        if (c.calls) {
            EXPECT_EQ(senders[0], item);
        }
        EXPECT_EQ(layerTouches, c.layer);
        EXPECT_FALSE(item->isSelected());
        EXPECT_FALSE(menu->isTracking());
    }
}

TEST_F(MenuTest, DisabledHiddenOrTransformedItemsAndMenus) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        Vec2 at;
        int calls;
    };
    // At scale 2 the item reaches x = 570, so 560 hits where the plain item ends at 525. Point
    // (522, 362) lies 42 right and 42 up of the centre, about 59 along the diagonal; after a turn
    // of 45 degrees the side in that direction is 45 away, so the tap misses.
    const Case cases[] = {
        {"item disabled", [&] { item->setEnabled(false); }, {480, 320}, 0},
        {"item hidden", [&] { item->setVisible(false); }, {480, 320}, 0},
        {"menu disabled", [&] { menu->setEnabled(false); }, {480, 320}, 0},
        {"menu hidden", [&] { menu->setVisible(false); }, {480, 320}, 0},
        {"layer hidden", [&] { layer->setVisible(false); }, {480, 320}, 0},
        {"item scaled up", [&] { item->setScale(2); }, {560, 320}, 1},
        {"item rotated 45: a corner is now empty", [&] { item->setRotation(45); }, {522, 362}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        senders.clear();
        c.arrange();
        tap(c.at);
        EXPECT_EQ(int(senders.size()), c.calls);
        // All rows share one item, menu and layer, so whatever a row may have changed is put back
        // before the next.
        item->setEnabled(true);
        item->setVisible(true);
        item->setScale(1);
        item->setRotation(0);
        menu->setEnabled(true);
        menu->setVisible(true);
        layer->setVisible(true);
    }
}

TEST_F(MenuTest, ThePressedPictureShowsWhileTheFingerIsOnTheItem) {
    Sprite* normal = item->getNormalImage();
    Sprite* pressed = item->getSelectedImage();
    ASSERT_TRUE(normal && pressed);
    EXPECT_TRUE(normal->isVisible());
    EXPECT_FALSE(pressed->isVisible());
    auto* d = EventDispatcher::getInstance();
    // Passed without conversion: y 320 is the middle of 640, so flipping it gives 320 again.
    d->dispatchTouchBegan(1, {480, 320});
    EXPECT_TRUE(item->isSelected());
    EXPECT_TRUE(pressed->isVisible());
    EXPECT_FALSE(normal->isVisible());
    d->dispatchTouchMoved(1, {900, 320});
    EXPECT_FALSE(item->isSelected());
    EXPECT_TRUE(normal->isVisible());
    // The cancel point is back over the item, yet a cancelled touch must not run the callback.
    d->dispatchTouchCancelled(1, {480, 320});
    EXPECT_TRUE(senders.empty());
}

TEST_F(MenuTest, ReplacingPicturesTakesTheNewSizeAndACallBackMayRemoveTheMenu) {
    item->setNormalImage(Sprite::create("soundOn.png"));
    EXPECT_EQ(item->getContentSize(), Size(70, 70));
    item->setSelectedImage(nullptr);
    EXPECT_EQ(item->getSelectedImage(), nullptr);
    // The callback removes the menu while its own touch is still being dispatched, so the dispatch
    // has to cope with that.
    item->setCallback([&](Ref* sender) {
        senders.push_back(sender);
        menu->removeFromParent();
    });
    tap({480, 320});
    EXPECT_EQ(senders.size(), 1u);
    // Read before tick(), as the removed menu need not outlive the frame.
    EXPECT_EQ(menu->getParent(), nullptr);
    tick();  // the removed menu and its listener are gone without a trace
    tap({480, 320});
    EXPECT_EQ(senders.size(), 1u);
    // The first tap was swallowed by the menu; the second finds no menu and reaches the layer.
    EXPECT_EQ(layerTouches, 1);
}

}  // namespace
