/*
 * Checks the flight of a chosen item from its icon to the sprite that will wear it, at exact
 * frames of the manual clock. placeEnds sets up the two ends, updateTexture starts the flight, and
 * ticks carry it to its arrival at 0.7 s, when the probe scene records the flight in applied. The
 * tests then compare that record, the particles and the touch gate with the expected state.
 */
#include <gtest/gtest.h>

#include "core/SettingsKeys.h"
#include "game/frame/FrameFixture.h"
#include "game/frame/ProbeScene.h"

namespace {

using engine::Vec2;

constexpr float kTolerance = 1e-3f;

/// A start icon and a target sprite, each inside a moved parent, so the
/// flight has to take both through their parents to world space.
struct FlightEnds {
    engine::Sprite* start;
    engine::Sprite* target;
    // The sum of panel and icon positions: 100 + 20 and 50 + 30.
    Vec2 from{120, 80};
    // The sum of body and target positions: 600 + 10 and 300 + 10.
    Vec2 to{610, 310};
};

class ItemFlightTest : public FrameTest {
protected:
    // className must name a known scene row, because the result of the lookup is dereferenced at
    // once.
    ProbeScene* startProbe(const char* className) {
        world.start(ProbeScene::createWith(*findSceneRow(className)));
        return world.layer<ProbeScene>();
    }
    FlightEnds placeEnds(ProbeScene* s) {
        FlightEnds ends{engine::Sprite::create("home.png"), engine::Sprite::create()};
        engine::Node* panel = engine::Node::create();
        panel->setPosition(100, 50);
        ends.start->setPosition(20, 30);
        panel->addChild(ends.start);
        s->addChild(panel, 4);
        engine::Node* body = engine::Node::create();
        body->setPosition(600, 300);
        ends.target->setPosition(10, 10);
        // Hidden at first, so that its visibility after the arrival shows that the item was
        // applied.
        ends.target->setVisible(false);
        body->addChild(ends.target);
        s->addChild(body, 2);
        return ends;
    }
    bool gateOpen() { return world.store.getBoolForKey(keys::touchState, true); }
};

TEST_F(ItemFlightTest, PictureFliesOntoTheTargetWhileTouchesWait) {
    ProbeScene* s = startProbe("GamePlaySceneDressUp2");
    FlightEnds ends = placeEnds(s);
    engine::ParticleSystem* trail = s->frameParticle("moveParticle");
    engine::ParticleSystem* burst = s->frameParticle("endScene");
    world.audio.clearEvents();

    s->updateTexture(2, "next_btn.png", ends.start, ends.target, 7);
    EXPECT_FALSE(gateOpen());
    EXPECT_EQ(world.audio.playedFiles(), std::vector<std::string>{"applyItem.mp3"});
    EXPECT_TRUE(trail->isActive());
    EXPECT_EQ(trail->getPosition(), ends.from);
    EXPECT_EQ(burst->getPosition(), ends.to);
    EXPECT_FALSE(burst->isActive());

    // Every touch is refused during the flight.
    world.press({480, 320});
    // The press and the release take one frame each, and both count towards the flight's time.
    world.release({480, 320});
    EXPECT_TRUE(s->began.empty());
    EXPECT_TRUE(s->ended.empty());

    world.tick(18);  // 20 frames in all: 0.67 s
    EXPECT_TRUE(s->applied.empty());
    EXPECT_FALSE(burst->isActive());
    // Frame 21 of 1/30 s is 0.7 s. The checks one frame earlier make sure that nothing is applied
    // too soon.
    world.tick();  // 0.7 s: arrival
    ASSERT_EQ(s->applied.size(), 1u);
    const ItemFlight& f = s->applied[0];
    EXPECT_EQ(f.scene, s);
    EXPECT_EQ(f.category, 2);
    EXPECT_EQ(f.itemIndex, 7);
    EXPECT_EQ(f.path, "next_btn.png");
    EXPECT_EQ(f.target.get(), ends.target);
    EXPECT_NEAR(s->appliedAt.x, ends.to.x, kTolerance);
    EXPECT_NEAR(s->appliedAt.y, ends.to.y, kTolerance);
    EXPECT_EQ(f.flying->getLocalZOrder(), 5);
    // The default apply: the target shows the item, the picture is gone, touches are back.
    EXPECT_TRUE(ends.target->isVisible());
    EXPECT_NE(ends.target->getTexture(), nullptr);
    EXPECT_EQ(f.flying->getParent(), nullptr);
    EXPECT_TRUE(gateOpen());
    // The trail has arrived and stopped; the burst runs for 1.0 s.
    EXPECT_EQ(trail->getPosition(), ends.to);
    EXPECT_FALSE(trail->isActive());
    EXPECT_TRUE(burst->isActive());
    // The burst started at frame 21 and lasts 30 frames, so it still runs at frame 50 and has
    // stopped at frame 51.
    world.tick(29);
    EXPECT_TRUE(burst->isActive());
    world.tick();  // 1.7 s
    EXPECT_FALSE(burst->isActive());

    world.press({480, 320});
    EXPECT_EQ(s->began.size(), 1u);
}

TEST_F(ItemFlightTest, FlightScalesFollowTheSceneClass) {
    struct Case {
        const char* className;
        int category;
        float start, end;
    };
    // The smaller scales need both the class and the category: GamePlaySceneDressUp3 uses them for
    // category 4 but not 3, and GamePlaySceneDressUp2 does not use them for category 4. In
    // GamePlaySceneFracture the size stays at 1.0 throughout.
    const Case cases[] = {
        {"GamePlaySceneDressUp", 0, 0.3f, 0.6f},  {"GamePlaySceneDressUp2", 4, 0.3f, 0.6f},
        {"GamePlaySceneDressUp3", 4, 0.1f, 0.2f}, {"GamePlaySceneDressUp3", 3, 0.3f, 0.6f},
        {"GamePlaySceneDressUp4", 1, 0.3f, 0.6f}, {"GamePlaySceneFracture", 0, 1.0f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.className << " category " << c.category);
        ProbeScene* s = startProbe(c.className);
        FlightEnds ends = placeEnds(s);
        s->updateTexture(c.category, "home.png", ends.start, ends.target, 0);
        engine::Sprite* flying = nullptr;
        // The flying picture is found by its z-order of 5. placeEnds puts its own nodes at 4 and
        // 2, so they can't be mistaken for it; if several children had 5, the last would be taken.
        for (engine::Node* child : s->getChildren())
            if (child->getLocalZOrder() == 5) flying = dynamic_cast<engine::Sprite*>(child);
        ASSERT_NE(flying, nullptr);
        EXPECT_FLOAT_EQ(flying->getScale(), c.start);
        world.advance(0.7);
        ASSERT_EQ(s->applied.size(), 1u);
        EXPECT_NEAR(s->appliedScale, c.end, kTolerance);
    }
}

}  // namespace
