// The tool panel of the doctor's room: tools out of turn, a tool released off
// the patient, what decides a drop, a touch while a picture flies home, and
// damaged files.
#include <filesystem>
#include <fstream>

#include "engine/platform/FileUtils.h"
#include "tests/game/treatment1/RoomFixture.h"

namespace {

using engine::Vec2;

class ToolPanelTest : public RoomTest {
protected:
    void SetUp() override {
        RoomTest::SetUp();
        stage(2);
    }
    /// A point off the patient and every button and device.
    static constexpr Vec2 kOff{650, 470};
    /// Where `n` stands on the screen: its position carried out of its parent.
    static Vec2 onScreen(const engine::Node* n) { return n->getParent()->convertToWorldSpace(n->getPosition()); }
    /// The drag image is home: on the screen where tool button `tool` stands.
    void expectHome(int tool) {
        Vec2 picture = onScreen(scene->panel().dragImage()), button = onScreen(scene->panel().button(tool));
        EXPECT_NEAR(picture.x, button.x, 1e-3f);
        EXPECT_NEAR(picture.y, button.y, 1e-3f);
    }
};

TEST_F(ToolPanelTest, ButtonsAnswerOnlyInTurn) {
    // Before the intro is done nothing answers.
    until(t0, kReady - 0.1);
    game.press(button(Room::kTissue));
    EXPECT_FALSE(scene->panel().isHeld(Room::kTissue));
    game.release(button(Room::kTissue));
    waitReady();

    // In the tissue's turn the other buttons, the syringe and the cuff do nothing.
    size_t m = mark();
    for (int i : {Room::kStethoscope, Room::kInjection, Room::kCuff}) {
        SCOPED_TRACE("button " + std::to_string(i));
        game.press(button(i));
        game.move(zone());
        game.release(zone());
        EXPECT_FALSE(scene->panel().isHeld(i));
        EXPECT_TRUE(scene->panel().isEnabled(Room::kTissue));
    }
    game.tap(centreOf(scene->injection()));
    game.tap(centreOf(scene->bloodPressure()));
    game.advance(1.0);
    EXPECT_EQ(scene->injectionTapExpected(), 0);
    EXPECT_FALSE(scene->cuffTapExpected(0));
    EXPECT_EQ(effectsSince(m, "dogW.mp3"), Strings{}) << "not even a pick sound";
    EXPECT_EQ(scene->faceDirt()->getOpacity(), 255);
}

TEST_F(ToolPanelTest, AToolReleasedOffThePatientGoesBackAndKeepsWhatItDid) {
    waitReady();
    ToolPanel& panel = scene->panel();
    pickAndMove(Room::kTissue, zone(), 100);
    EXPECT_EQ(scene->faceDirt()->getOpacity(), 155);
    game.move(kOff);
    size_t m = mark();
    game.release(kOff);
    double released = now();
    EXPECT_EQ(effectsSince(m, "dogW.mp3"), (Strings{"stop", "whooshOut.mp3"}));
    EXPECT_EQ(patientPlays(), "ill");
    EXPECT_EQ(scene->hint().timeline()->getCurrentAnimation(), "base");

    until(released, 0.2 - 2 * kFrame);
    EXPECT_TRUE(panel.dragImage()->isVisible()) << "on its way home";
    EXPECT_TRUE(panel.isHeld(Room::kTissue));
    until(released, 0.2 + 2 * kFrame);
    EXPECT_FALSE(panel.dragImage()->isVisible());
    expectHome(Room::kTissue);
    EXPECT_FALSE(panel.isHeld(Room::kTissue));
    EXPECT_TRUE(panel.isEnabled(Room::kTissue));
    EXPECT_EQ(panel.button(Room::kTissue)->getOpacity(), 255);
    EXPECT_TRUE(panel.sparkle(Room::kTissue)->isActive());
    EXPECT_EQ(scene->faceDirt()->getOpacity(), 155) << "the dirt stays as faint as it was";

    // The second pick goes on from there: 146 more events finish it.
    pickAndMove(Room::kTissue, zone(), 145);
    EXPECT_EQ(scene->faceDirt()->getOpacity(), 10);
    EXPECT_TRUE(panel.isEnabled(Room::kTissue));
    game.move(zone());
    EXPECT_FALSE(panel.isEnabled(Room::kTissue));
    EXPECT_EQ(scene->faceDirt()->getOpacity(), 0);
    game.release(zone());
}

TEST_F(ToolPanelTest, TheFingerDropsTheStethoscopeWhileThePictureWipesTheFace) {
    // The zone spans x 350..490; the pictures are 90 (tissue) and 100
    // (stethoscope) wide around the finger.
    struct Case {
        int tool;
        Vec2 finger;
        bool acts;  // the tissue wipes, the stethoscope drops
    };
    const Case cases[] = {
        {Room::kTissue, {520, 190}, true},        // finger outside, picture over the patient
        {Room::kTissue, {540, 190}, false},       // picture just clear of it
        {Room::kStethoscope, {520, 190}, false},  // picture over the patient, finger outside
        {Room::kStethoscope, {488, 190}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("tool " + std::to_string(c.tool) + " at x " + std::to_string(int(c.finger.x)));
        stage(2);
        reach(c.tool);
        ASSERT_FALSE(HasFatalFailure());
        pickAndMove(c.tool, c.finger, 1);
        if (c.tool == Room::kTissue) {
            EXPECT_EQ(scene->faceDirt()->getOpacity(), c.acts ? 254 : 255);
        }
        if (c.tool == Room::kStethoscope) {
            EXPECT_EQ(scene->panel().isEnabled(c.tool), !c.acts);
        }
        game.release(c.finger);
    }
}

TEST_F(ToolPanelTest, ATouchWhileThePictureFliesHomeDoesNotCarryTheTool) {
    struct Case {
        int tool;
        int rubs;  // moves over the patient before the release
    };
    for (Case c : {Case{Room::kTissue, 10}, Case{Room::kStethoscope, 0}}) {
        SCOPED_TRACE("tool " + std::to_string(c.tool));
        stage(2);
        reach(c.tool);
        ASSERT_FALSE(HasFatalFailure());
        ToolPanel& panel = scene->panel();
        pickAndMove(c.tool, zone(), c.rubs);
        game.move(kOff);
        game.release(kOff);
        double released = now();
        int dirt = scene->faceDirt()->getOpacity();

        // A new touch at once, dragged over the patient and let go.
        game.press(kOff);
        for (int i = 0; i < 3; ++i) game.move(zone());
        size_t m = mark();
        game.release(zone());
        EXPECT_EQ(scene->faceDirt()->getOpacity(), dirt);
        EXPECT_TRUE(panel.isEnabled(c.tool)) << "not dropped";
        EXPECT_FALSE(scene->isBusy());
        EXPECT_EQ(effectsSince(m, "dogW.mp3"), Strings{}) << "no second release";
        until(released, 0.2 + 2 * kFrame);
        expectHome(c.tool);
        EXPECT_FALSE(panel.isHeld(c.tool));

        // Picked again properly, it works.
        pickAndMove(c.tool, zone(), 1);
        if (c.tool == Room::kTissue) {
            EXPECT_EQ(scene->faceDirt()->getOpacity(), dirt - 1);
        }
        if (c.tool == Room::kStethoscope) {
            EXPECT_FALSE(panel.isEnabled(c.tool));
        }
        game.release(zone());
    }
}

}  // namespace

namespace {

// A damaged room layout or rig is reported by the loader and leaves the room
// without those nodes; nothing crashes and the home button still leads out.
class DamagedRoomTest : public RoomTest {
protected:
    /// Puts `text` under the name `file` in a folder searched before the shipped ones.
    void shadow(const std::string& file, const std::string& text) {
        std::string dir = game.dataDir() + "shadow-" + file + "/";
        std::filesystem::create_directories(dir);
        std::ofstream(dir + file, std::ios::trunc) << text;
        engine::FileUtils* files = engine::FileUtils::getInstance();
        std::vector<std::string> paths = files->getSearchPaths();
        paths.insert(paths.begin(), dir);
        files->setSearchPaths(paths);
    }
    bool logged(const std::string& file) const {
        auto logs = game.events().events("log");
        return std::any_of(logs.begin(), logs.end(),
                           [&](const headless::Event& e) { return e.text("line").find(file) != std::string::npos; });
    }
};

TEST_F(DamagedRoomTest, TheRoomRunsWithoutWhatItCannotFind) {
    struct Case {
        const char* file;
        int patient;
    };
    for (Case c : {Case{"treatment.csb", 1}, Case{"char_dog.csb", 2}}) {
        SCOPED_TRACE(c.file);
        ASSERT_TRUE(game.relaunch());
        shadow(c.file, "{ \"root\": [ damaged");
        stage(c.patient);
        EXPECT_TRUE(logged(c.file)) << "the loader names the file";

        waitReady();
        // Where the tools, the patient, the syringe and the cuff would be.
        for (engine::Vec2 p : {engine::Vec2{890, 460}, engine::Vec2{890, 360}, engine::Vec2{890, 260},
                               engine::Vec2{890, 160}, engine::Vec2{620, 240}, engine::Vec2{420, 190}}) {
            game.press(p);
            for (int i = 0; i < 250; ++i) game.move({420, 190});
            game.release({420, 190});
            game.advance(0.5);
        }
        game.advance(8.0);
        EXPECT_FALSE(scene->isBusy());
        game.tap(60, 560);
        game.advance(0.1);
        EXPECT_EQ(game.sceneClass(), "GamePlaySceneSelection");
    }
}

}  // namespace
