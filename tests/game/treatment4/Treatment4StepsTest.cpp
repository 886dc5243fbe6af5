// Steps of the area-4 treatment whose rules are the scene's own: the plaster
// grid's tick, the picker that carries a splinter between touches, and the
// tools that pulse again sooner after a release than the chain's default.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/base/Geometry.h"
#include "tests/game/treatment4/Treatment4Play.h"

namespace {

using engine::Rect;
using engine::Vec2;

class Treatment4Steps : public Treatment4Play {
protected:
    /// `n`'s box in world (design) coordinates.
    static Rect worldBox(const engine::Node* n) {
        return n->getParent()->getNodeToWorldTransform().applyRect(n->getBoundingBox());
    }
};

// The tick is the button the player sees ("tickBtn2" in the plaster panel),
// hit-tested in that panel's space, and only while it is shown; the hidden
// "tickBtn" of the other panel plays no part.
TEST_F(Treatment4Steps, ThePlasterTickAnswersOnlyWhereAndWhileItIsShown) {
    stage(1);
    playUntil(Step::Plaster);
    ASSERT_TRUE(scene->isArmed(Step::Plaster));
    engine::Node* tick = under("gridSunnyPlast", "tickBtn2");
    Rect shown = worldBox(tick);
    // The hidden tick's box read as layer coordinates, as an older rule did.
    Rect hidden = under("gridGlasses", "tickBtn")->getBoundingBox();
    Vec2 hiddenOnly{hidden.minX() + 2, hidden.minY() + 2};
    Vec2 shownOnly{shown.midX(), shown.maxY() - 2};
    ASSERT_TRUE(hidden.containsPoint(hiddenOnly) && !shown.containsPoint(hiddenOnly));
    ASSERT_TRUE(shown.containsPoint(shownOnly) && !hidden.containsPoint(shownOnly));

    struct Tap {
        const char* what;
        bool chooseFirst;
        Vec2 at;
        bool ends;
        bool tickShown;  // afterwards
    };
    const Tap taps[] = {
        {"the shown tick's place before any choice (it is hidden)", false, shownOnly, false, false},
        {"the hidden tick's box, after a choice", true, hiddenOnly, false, true},
        {"the top of the shown tick, outside the hidden one's box", false, shownOnly, true, false},
    };
    for (const Tap& t : taps) {
        SCOPED_TRACE(t.what);
        if (t.chooseFirst) tap(under("gridSunnyPlast", "3"));
        game.tap(t.at);
        EXPECT_EQ(scene->isArmed(Step::Plaster), !t.ends);
        EXPECT_EQ(tick->isVisible(), t.tickShown);
    }
    ASSERT_TRUE(waitArmed(Step::Stethoscope));
}

TEST_F(Treatment4Steps, ThePickerReleasedWhileLoadedKeepsItsSplinter) {
    stage(2);
    ASSERT_TRUE(waitArmed(Step::Splinters));
    press(node("picker"));
    moveOnto(node("dummyWood1"));
    game.advance(0.2);
    lift();
    game.advance(0.7);
    EXPECT_TRUE(scene->pickerLoaded());
    EXPECT_TRUE(under("picker", "wood")->isVisible());
    EXPECT_TRUE(scene->isArmed(Step::Splinters));
    EXPECT_EQ(node("picker")->getPosition(), Vec2(68, 91)) << "home";

    press(node("picker"));
    EXPECT_TRUE(node("indication")->isVisible());
    EXPECT_EQ(node("indication")->getPosition(), Vec2(529, 29)) << "the hand points at the basket";
    int picks = count("sounds/pick.mp3");
    moveOnto(node("dummyWood1"));
    game.advance(0.2);
    EXPECT_EQ(count("sounds/pick.mp3"), picks) << "one splinter at a time";
    moveOnto(node("basket"));
    EXPECT_FALSE(scene->pickerLoaded());
    lift();
    ASSERT_TRUE(waitArmed(Step::Splinters));
    EXPECT_EQ(scene->splinters(), 1);
    EXPECT_FALSE(under("picker", "wood")->isVisible());
    press(node("picker"));
    EXPECT_EQ(node("indication")->getPosition(), node("dummyWood2")->getPosition() + Vec2(-10, -80));
    lift();
}

// After a release the tool goes home in 0.2 s and pulses again after its
// step's pause: 0.2 s for the cotton, 0.4 s for the dot tube. The rub keeps
// its progress meanwhile.
TEST_F(Treatment4Steps, AReleasedToolPulsesAgainAfterItsOwnPause) {
    struct Case {
        Step step;
        const char* tool;
        const char* target;
        Vec2 home;
        double pause;
        StepPulse pulse;
    };
    const double frame = 1.0 / 30;
    // Seconds until `n`'s scale first changes.
    auto firstChange = [&](engine::Node* n) {
        float from = n->getScale();
        double start = game.time();
        game.advanceUntil([&] { return n->getScale() != from; }, 3.0);
        return game.time() - start;
    };
    auto check = [&](const Case& c) {
        SCOPED_TRACE(c.tool);
        ASSERT_TRUE(waitArmed(c.step));
        engine::Node* tool = node(c.tool);
        engine::Node* fill = node("bar1");
        press(tool);
        moveOnto(node(c.target), 30);
        float progress = fill->getScaleX();
        lift();
        float released = tool->getScale();
        double fromRelease = firstChange(tool);

        // A pulse opens with a pause of its own: measured on a twin of the
        // tool as it was released.
        engine::Node* twin = engine::Node::create();
        twin->setScale(released);
        scene->addChild(twin);
        scene->scaleUpDown(twin, c.pulse.duration, c.pulse.up, c.pulse.down);
        double ownPause = firstChange(twin);
        twin->removeFromParent();
        EXPECT_NEAR(fromRelease, 0.2 + c.pause + ownPause, 1.5 * frame);

        EXPECT_EQ(tool->getPosition(), c.home);
        EXPECT_TRUE(scene->isArmed(c.step));
        EXPECT_FLOAT_EQ(fill->getScaleX(), progress) << "kept through the release";
        EXPECT_TRUE(node("bar")->isVisible());
        // The same rub ends with the moves it still needed.
        press(tool);
        moveOnto(node(c.target), 102 - 30 - 1);
        EXPECT_TRUE(scene->isArmed(c.step));
        moveOnto(node(c.target));
        EXPECT_FALSE(scene->isArmed(c.step));
        lift();
    };
    stage(3);
    playUntil(Step::Cotton);
    check({Step::Cotton, "cotton", "dummyWood1", {130, 100}, 0.2, {0.3f, 1.1f, 1.0f}});
    rub(Step::Cotton, "cotton", node("dummyWood2"), 102);
    rub(Step::Cotton, "cotton", node("dummyWood3"), 102);
    check({Step::DotTube, "tubeS2", "dummyDotB", {200, 100}, 0.4, {0.5f, 0.67f, 0.57f}});
}

// A damaged layout or rig is reported by the loader and leaves the scene
// without those nodes; the scene then does nothing where they would be, and
// never crashes: the frame's home button still leads out.
class Treatment4DamagedFiles : public ::testing::Test {
protected:
    void TearDown() override {
        game.reset();
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
    /// The shipped assets, copied, with `file` under scenes/ damaged.
    void boot(const std::string& file) {
        dir = std::filesystem::temp_directory_path() / ("treatment4-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::copy(headless::HostOptions::defaultAssetDir(), dir, std::filesystem::copy_options::recursive);
        std::ofstream(dir / "scenes" / file, std::ios::trunc) << "{ \"root\": [ damaged";
        headless::HostOptions options = undrawnHost();
        options.assetDir = dir.string();
        game = std::make_unique<GameHarness>(options);
        game->boot();
    }
    std::filesystem::path dir;
    std::unique_ptr<GameHarness> game;
};

TEST_F(Treatment4DamagedFiles, TheSceneRunsWithoutTheNodesItCannotFind) {
    struct Case {
        const char* file;
        int patient;
    };
    for (Case c : {Case{"treatment_4.csb", 1}, Case{"char_pig_R_0.csb", 2}}) {
        SCOPED_TRACE(c.file);
        boot(c.file);
        game->store().setIntegerForKey(keys::charS, c.patient);
        auto* scene = stageScene<GamePlaySceneTreatment4>(*game, GamePlaySceneTreatment4::createScene());
        ASSERT_NE(scene, nullptr);
        auto logs = game->events().events("log");
        EXPECT_TRUE(std::any_of(logs.begin(), logs.end(),
                                [&](const headless::Event& e) { return e.text("line").find(c.file) != std::string::npos; }))
            << "the loader names the file";

        game->advance(3.0);
        // The picker's place, the splinters', the basket's, the grid's, the stove button's.
        for (Vec2 p : {Vec2{116, 94}, Vec2{477, 266}, Vec2{549, 62}, Vec2{68, 382}, Vec2{68, 64}, Vec2{680, 67}}) {
            game->press({116, 94});
            game->move(p);
            game->advance(0.2);
            game->move({549, 62});
            game->release({549, 62});
            game->tap(p);
        }
        game->advance(5.0);
        game->tap(centreOf(scene->homeButton()));
        game->advance(1.0);
        EXPECT_EQ(game->sceneClass(), "GamePlaySceneSelection4");
        TearDown();
    }
}

}  // namespace
