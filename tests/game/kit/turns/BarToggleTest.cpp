/*
 * Flips a bar built from a small test layout and checks the animation, sound, particle and busy
 * flag that follow. The fixture builds the bar and its timeline but leaves attach to each test,
 * which picks the variant with sound or the quiet one. A tap goes through the toggler, which
 * reports busy through a callback that the fixture stores.
 */
#include "game/kit/BarToggle.h"

#include <gtest/gtest.h>

#include "engine/action/Actions.h"
#include "engine/particle/ParticleSystem.h"
#include "engine/timeline/LayoutLoader.h"
#include "engine/timeline/Timeline.h"
#include "game/kit/turns/TestStage.h"

namespace {

class BarToggleTest : public TestStage {
protected:
    void SetUp() override {
        // Has to come first: it creates the layer that the bar and the particle are added to.
        TestStage::SetUp();
        root = engine::loadLayout("test_bar.csb");
        layer->addChild(root);
        bar = engine::findNode(root, "btns");
        timeline = engine::createTimeline("test_bar.csb");
        bar->runAction(timeline);
        particle = engine::ParticleSystem::createWithDesc(engine::ParticleDesc{});
        layer->addChild(particle);
        world.tick();
    }

    // Flips without a hit test; the hit test is covered through holds and tapAt.
    void toggle() {
        toggler.toggle(layer, music, particle, [this](bool b) { busy = b; });
    }
    /// The middle of the handle, in world space.
    engine::Vec2 handleCentre() const {
        // The handle's position is in its parent's space, so the parent converts it; the handle
        // itself would add its own offset again.
        engine::Node* h = toggler.handle();
        return h->getParent()->convertToWorldSpace(h->getPosition());
    }

    engine::Node* root = nullptr;
    engine::Node* bar = nullptr;
    engine::Timeline* timeline = nullptr;
    engine::ParticleSystem* particle = nullptr;
    BarToggle toggler;
    bool busy = false;
};

TEST_F(BarToggleTest, EachTapFlipsTheStateAndPlaysItsAnimationWithTheExtras) {
    toggler.attach(bar, timeline, kBarToggleWithSound);
    EXPECT_EQ(toggler.state(), 1);
    // The animation is named after the state reached: from 1 the first tap leads to 0 and plays
    // toggle_0.
    const char* expected[] = {"toggle_0", "toggle_1", "toggle_0"};
    for (const char* animation : expected) {
        // Restarted in each round, since the toggle before stopped it and the check below would
        // then pass by itself.
        particle->resetSystem();
        size_t mark = audioMark();
        toggle();
        EXPECT_EQ(timeline->getCurrentAnimation(), animation);
        EXPECT_FALSE(timeline->isLooping());
        ASSERT_EQ(playedSince(mark).size(), 1u);
        EXPECT_EQ(playedSince(mark)[0].file, "banana-working.mp3");
        EXPECT_FALSE(particle->isActive());
        world.advance(1.0 + 0.1);
    }
}

TEST_F(BarToggleTest, TheQuietBarPlaysNoSoundAndLeavesTheParticle) {
    toggler.attach(bar, timeline, kBarToggleQuiet);
    particle->resetSystem();
    size_t mark = audioMark();
    toggle();
    EXPECT_EQ(timeline->getCurrentAnimation(), "toggle_0");
    EXPECT_TRUE(playedSince(mark).empty());
    EXPECT_TRUE(particle->isActive());
}

TEST_F(BarToggleTest, BusyForOneSecondEvenWhenTheLayersActionsAreStopped) {
    toggler.attach(bar, timeline, kBarToggleWithSound);
    struct Case {
        const char* what;
        bool stopLayerActions;
    };
    for (const Case& c : {Case{"alone", false}, Case{"layer actions stopped", true}}) {
        toggle();
        EXPECT_TRUE(busy) << c.what;
        world.advance(0.5);
        // If the end of the busy second were an action of the layer, this would leave the flag set
        // for good.
        if (c.stopLayerActions) layer->stopAllActions();
        // Stops two frames short of the second; the three ticks below end one frame past it.
        world.advance(1.0 - 0.5 - 2 * GameContext::kFrame);
        EXPECT_TRUE(busy) << c.what << ": still busy just before the second is over";
        world.tick(3);
        EXPECT_FALSE(busy) << c.what;
    }
}

TEST_F(BarToggleTest, OnlyAVisibleHandleIsHitInsideItsBox) {
    EXPECT_FALSE(toggler.holds({730, 320})) << "nothing is hit before attach";
    toggler.attach(bar, timeline, kBarToggleWithSound);
    engine::Vec2 centre = handleCentre();
    EXPECT_TRUE(toggler.holds(centre));
    EXPECT_FALSE(toggler.holds(centre + engine::Vec2(0, 80)));
    EXPECT_FALSE(toggler.tapAt(centre + engine::Vec2(0, 80), layer, music, particle, [this](bool b) { busy = b; }));
    EXPECT_EQ(toggler.state(), 1);
    // The same point was hit a moment ago, so visibility alone makes the difference.
    toggler.handle()->setVisible(false);
    EXPECT_FALSE(toggler.holds(centre));
    toggler.handle()->setVisible(true);
    EXPECT_TRUE(toggler.tapAt(centre, layer, music, particle, [this](bool b) { busy = b; }));
    EXPECT_EQ(toggler.state(), 0);
    EXPECT_TRUE(busy);
}

}  // namespace
