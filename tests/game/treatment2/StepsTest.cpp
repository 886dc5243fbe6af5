// Single steps of the area-2 treatment, each put on the stage in the state the
// chain leaves it in: the picker's two phases, the pattern panels and their
// tick, the redness remover's way back under the bowl's rim.
#include <ostream>
#include <string>

#include "engine/scene/Sprite.h"
#include "tests/game/treatment2/Finger.h"

namespace {

using engine::Vec2;
using S = Treat2::Step;

// ------------------------------------------------------------------ splinters

class Splinters : public Treatment2Test {
protected:
    // Puts the scene straight into the splinter step without playing the ribbon. The ribbon is
    // disarmed before the picker is armed, so the two steps do not compete for the test's touches.
    void SetUp() override {
        Treatment2Test::SetUp();
        stage(3);
        // As the ribbon's end leaves it: the picker at home, armed.
        tool(S::Ribbon)->setVisible(false);
        scene->chain().disarm(scene->step(S::Ribbon));
        tool(S::Splinters)->setPosition(168, 97);
        scene->chain().arm(scene->step(S::Splinters));
        game.advance(0.1);
    }
    // Zones count from 1, and the picker has to empty them in the order 1, 2, 3.
    engine::Node* zone(int i) const { return node("dummyWood" + std::to_string(i)); }
};

// A zone shows that it was used by its scale: 1 while it is untouched, 0 once the picker has
// pulled from it. Zones 2 and 3 must therefore still be at 1 after the picker has passed over
// them.
TEST_F(Splinters, OnlyTheCurrentZoneTakesThePicker) {
    game.press(centre(tool(S::Splinters)));
    for (int other : {2, 3}) {
        game.move(centre(zone(other)));
        EXPECT_FALSE(scene->isCarrying()) << "zone " << other;
        EXPECT_EQ(zone(other)->getScale(), 1.0f);
    }
    game.move(centre(node("basket")));
    game.advance(0.2);
    EXPECT_TRUE(scene->isArmed(S::Splinters)) << "the basket takes nothing before a splinter";
    // Marked just before the pull, so that the count below covers this pull alone and not the
    // press or the earlier moves.
    size_t mark = audioMark();
    game.move(centre(zone(1)));
    // The zone shrinks in the frame of the touch, but isCarrying turns true only when the pull
    // ends. In between, the step has neither a free zone nor a carried splinter.
    EXPECT_EQ(zone(1)->getScale(), 0.0f);
    EXPECT_FALSE(scene->isCarrying()) << "the splinter is in the picker's tip 0.1 s later";
    game.move(centre(zone(1)));  // the shrunk zone takes no second splinter meanwhile
    game.advance(0.2);
    EXPECT_TRUE(scene->isCarrying());
    // One sound for two moves over zone 1 shows that the second move did not start another pull.
    EXPECT_EQ(countOf(effectsSince(mark), "sounds/pick.mp3"), 1);
    // The count goes up at the basket and not at the pull, so it is still 0 while the splinter is
    // in the picker.
    EXPECT_EQ(scene->splintersTaken(), 0);
}

// Letting go away from the basket sends the picker home but leaves the phase alone. The next press
// goes on with the basket, and zone 2 has its turn only after the splinter has been dropped there.
TEST_F(Splinters, APickerLetGoWhileCarryingKeepsItsSplinter) {
    Vec2 home{125, 97};
    game.press(centre(tool(S::Splinters)));
    game.move(centre(zone(1)));
    game.advance(0.2);
    ASSERT_TRUE(scene->isCarrying());
    game.release(300, 400);
    EXPECT_FALSE(scene->chain().hint().isShown());
    game.advance(0.3);
    EXPECT_EQ(tool(S::Splinters)->getPosition(), home);
    EXPECT_TRUE(scene->isCarrying());
    EXPECT_TRUE(game.node("picker/wood")->isVisible());
    EXPECT_TRUE(scene->isArmed(S::Splinters));

    game.advance(0.5);
    game.press(centre(tool(S::Splinters)));
    EXPECT_TRUE(scene->chain().hint().isShown());
    EXPECT_EQ(scene->chain().hint().node()->getPosition(), Vec2(529, 29)) << "the hand points at the basket";
    game.move(centre(node("basket")));
    game.release(centre(node("basket")));
    EXPECT_FALSE(scene->isCarrying());
    ASSERT_TRUE(untilArmed(S::Splinters, 3));
    EXPECT_EQ(scene->splintersTaken(), 1);
    game.press(centre(tool(S::Splinters)));
    // With one splinter counted the hint goes back to the zones, and it points at zone 2 because
    // zone 1 is used up.
    EXPECT_EQ(scene->chain().hint().node()->getPosition(), zone(2)->getPosition() + Vec2(-10, -80));
}

// The pull runs on after the finger has left. It must still end with a loaded picker and the
// basket in place, but it must not bring up a hint for a picker that nobody holds.
TEST_F(Splinters, APickerLetGoDuringAPullShowsNoHintAtHome) {
    game.press(centre(tool(S::Splinters)));
    game.move(centre(zone(1)));
    // A touch takes one frame, about 0.033 s, so the release comes well before the 0.1 s are over.
    // Any wait between these two lines would turn this into the case of the test above.
    game.release(centre(zone(1)));  // within the pull's 0.1 s
    game.advance(0.3);
    EXPECT_FALSE(scene->chain().hint().isShown());
    EXPECT_EQ(tool(S::Splinters)->getPosition(), scene->step(S::Splinters).home);
    EXPECT_TRUE(scene->isCarrying());
    EXPECT_EQ(node("basket")->getPosition(), Vec2(549, 62));
}

// ------------------------------------------------------------- pattern panels

/// One pattern step: its panel, its tick, the foot's part that takes the
/// pattern, and the step its tick brings in.
struct Panel {
    S step;
    const char* panel;
    const char* display;
    S next;
};
// GoogleTest finds this overload through the namespace of Panel and uses it in failure messages,
// where it would otherwise print the raw bytes of the struct.
void PrintTo(const Panel& p, std::ostream* os) { *os << p.panel; }

class PatternPanel : public Treatment2Test, public ::testing::WithParamInterface<Panel> {
protected:
    void SetUp() override {
        Treatment2Test::SetUp();
        // The number must agree with "foot2" below, where the part that takes the pattern is
        // looked up.
        stage(2);
        game.advance(2.5);
        // As the step before leaves it: the foot in view, the panel in, the step armed.
        scene->chain().disarm(scene->step(S::Ribbon));
        node("zoomInNail")->setScale(0.6f);
        panel = node(GetParam().panel);
        panel->setPosition(68, 254);
        // The two panels name their ticks differently, so the name follows the step. The search
        // starts at the panel, which keeps it from finding a tick elsewhere in the room.
        tick = engine::findNode(panel, GetParam().step == S::BandagePattern ? "tickBtn" : "tickBtn2");
        display = dynamic_cast<engine::Sprite*>(engine::findNode(node("foot2"), GetParam().display));
        scene->chain().arm(scene->step(GetParam().step));
    }
    // Icons are named by bare digits that start at 0, so they too are searched for under the panel
    // only.
    engine::Sprite* icon(int i) const {
        return dynamic_cast<engine::Sprite*>(engine::findNode(panel, std::to_string(i)));
    }

    engine::Node* panel = nullptr;
    engine::Node* tick = nullptr;
    engine::Sprite* display = nullptr;
};

TEST_P(PatternPanel, ALaterIconReplacesTheChoiceUntilTheTick) {
    game.tap(centre(tick));
    EXPECT_TRUE(scene->isArmed(GetParam().step)) << "no tick before a choice: it is hidden";

    for (int i : {1, 4}) {
        SCOPED_TRACE("icon " + std::to_string(i));
        size_t mark = audioMark();
        game.tap(centre(icon(i)));
        EXPECT_TRUE(display->isVisible());
        // Compares texture pointers: the foot has to show the very texture object of the icon,
        // which also proves that icon 4 replaced icon 1.
        EXPECT_EQ(display->getTexture(), icon(i)->getTexture());
        EXPECT_TRUE(tick->isVisible());
        auto played = effectsSince(mark);
        EXPECT_EQ(countOf(played, "pick.mp3"), 1);
        EXPECT_EQ(countOf(played, "sounds/completion.mp3"), 1);
    }
    EXPECT_TRUE(scene->isArmed(GetParam().step));
}

TEST_P(PatternPanel, TheTickAnswersWhereItIsShown) {
    game.tap(centre(icon(0)));
    ASSERT_TRUE(tick->isVisible());
    // Its box in the panel's space, read as a point on the screen, is not the tick.
    engine::Rect box = tick->getBoundingBox();
    Vec2 inPanel{box.midX(), box.midY()};
    // Guards the test itself. If the two points lay close together, a tap on the wrong one could
    // hit the tick and the checks below would say nothing about the coordinate space.
    ASSERT_GT((inPanel - centre(tick)).length(), 60.0f);
    game.tap(inPanel);
    EXPECT_TRUE(tick->isVisible());
    EXPECT_TRUE(scene->isArmed(GetParam().step));

    game.tap(centre(tick));
    EXPECT_FALSE(tick->isVisible());
    EXPECT_FALSE(scene->isArmed(GetParam().step));
    // The panel leaves by 300 from where it stood, so from 68 it ends at -232.
    EXPECT_EQ(panel->getPositionX(), 68 - 300);
    ASSERT_TRUE(untilArmed(GetParam().next, 2));
}

TEST_P(PatternPanel, AfterTheTickItsPanelTakesNoMoreTaps) {
    game.tap(centre(icon(1)));
    game.tap(centre(tick));
    ASSERT_TRUE(untilArmed(GetParam().next, 2));
    // Icon 1 is the choice that counts. The later tap goes to icon 3, so that a tap wrongly taken
    // would show as a changed texture.
    engine::Texture* chosen = display->getTexture();

    // Wherever the panel is, its icons and tick are done with.
    panel->setPositionX(68);
    size_t mark = audioMark();
    game.tap(centre(icon(3)));
    game.tap(centre(tick));
    EXPECT_EQ(display->getTexture(), chosen);
    EXPECT_FALSE(tick->isVisible());
    EXPECT_TRUE(effectsSince(mark).empty());
    EXPECT_EQ(panel->getPositionX(), 68) << "the tick did not send it off again";
    game.advance(2);
    EXPECT_TRUE(scene->isArmed(GetParam().next));
    EXPECT_FALSE(scene->isArmed(GetParam().step));
}

// The panel name becomes part of the test name, so it must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Panels, PatternPanel,
                         ::testing::Values(Panel{S::BandagePattern, "gridBandage", "bandage", S::Scratch},
                                           Panel{S::PlasterPattern, "gridSunnyPlast", "sunnyPlast", S::Dot}),
                         [](const auto& info) { return std::string(info.param.panel); });

// ----------------------------------------------------------- redness remover

TEST_F(Treatment2Test, TheRednessRemoverGoesBackUnderTheRimAfterItsWayHome) {
    stage(1);
    game.advance(2.5);
    scene->chain().disarm(scene->step(S::Ribbon));
    engine::Node* bowl = node("bowl");
    bowl->setPosition(161, 109);
    engine::Node* remover = tool(S::Redness);
    engine::Node* rim = node("bowlUpper");
    scene->chain().arm(scene->step(S::Redness));

    // The press lifts the remover over the rim at once, while the way back under it waits until
    // the remover is home. Lowering it earlier would let the rim cover it on its way.
    game.press(centre(remover));
    EXPECT_GT(remover->getLocalZOrder(), rim->getLocalZOrder());
    game.move(300, 420);
    game.release(300, 420);
    // The release itself used up a frame, so the moment of letting go lies one frame before the
    // current time. The checks below bracket 0.6 s from there by one frame on each side.
    double let = game.time() - kFrame;
    advanceTo(game, let, 0.6 - kFrame);
    EXPECT_EQ(remover->getPosition(), Vec2(119, 124));  // in the bowl
    EXPECT_GT(remover->getLocalZOrder(), rim->getLocalZOrder()) << "still over the rim";
    advanceTo(game, let, 0.6 + kFrame);
    EXPECT_LT(remover->getLocalZOrder(), rim->getLocalZOrder());
    EXPECT_TRUE(scene->isArmed(S::Redness));
    game.advance(0.6);
    EXPECT_NE(remover->getScale(), 1.0f) << "and pulses again";
}

// ------------------------------------------------------------- hand-over

TEST_F(Treatment2Test, AStoredPatientOutOfRangeIsTreatedAsTheUnicorn) {
    // The fixture keeps 7 as its staged number, so target() would build names ending in 7 for the
    // foot's zones. This test therefore looks only at nodes whose names carry no patient number.
    ASSERT_NE(stage(7), nullptr);
    EXPECT_EQ(scene->handOver(), 1);
    EXPECT_TRUE(scene->characterNode(1)->isVisible());
    EXPECT_FALSE(scene->characterNode(3)->isVisible());
    EXPECT_EQ(node("dummyRibbon")->getPosition(), Vec2(652, 217));
    ASSERT_TRUE(untilArmed(S::Ribbon, 3));
}

}  // namespace
