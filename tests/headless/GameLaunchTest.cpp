#include <algorithm>
#include <filesystem>

#include <gtest/gtest.h>

#include "engine/base/Context.h"
#include "engine/render/ScreenCapture.h"
#include "hosts/headless/ScriptRunner.h"
#include "support/GameHarness.h"

// The harness on the game itself: a launch reaches the title scene by the
// boot and loading scenes, on the host's own clock.
TEST_F(GameTest, ALaunchGoesByTheBootAndLoadingScenesToTheTitle) {
    EXPECT_EQ(game.sceneClass(), "Policy");
    ASSERT_TRUE(game.advanceUntilScene("MainMenu", 10));
    EXPECT_EQ(game.sceneRoad(), (std::vector<std::string>{"Policy", "Splash", "MainMenu"}));
    EXPECT_EQ(game.setting("touchState"), "true");
    std::vector<std::string> written = game.settingsWritten();
    EXPECT_NE(std::find(written.begin(), written.end(), "rulesMetaResponce"), written.end());
}

// The host draws only the frames something needs; the game must run the same
// as when every frame is drawn: one scenario, with a capture of the host's
// and one of the game's, gives the same event log both ways.
TEST(HeadlessDrawingTest, TheGameRunsTheSameWhetherEveryFrameIsDrawnOrOnlyTheNeededOnes) {
    headless::Script script = headless::loadScript(CLINIC_SCENARIO_DIR "/area1_reception.scenario");
    ASSERT_TRUE(script.errors.empty());
    headless::Script tail = headless::parseScript(
        "wait 2\n"
        "capture " + (std::filesystem::temp_directory_path() / "clinic-drawing-test.png").string() + "\n"
        "wait 5\n");
    ASSERT_TRUE(tail.errors.empty());
    script.commands.insert(script.commands.end(), tail.commands.begin(), tail.commands.end());

    auto play = [&](bool everyFrame, unsigned long long& drawn) {
        headless::HostOptions options;
        options.drawEveryFrame = everyFrame;
        GameHarness game(options);
        game.boot();
        headless::ScriptRunner runner(game);
        EXPECT_EQ(runner.run(script), 0);
        bool captured = false;
        game.context().service<engine::ScreenCapture>().captureScreen(
            [&](bool ok, const std::string&) { captured = ok; }, "drawing-test.png");
        game.advance(0.1);
        EXPECT_TRUE(captured);
        std::vector<std::string> lines;
        for (const headless::Event& e : game.events().events())
            if (e.kind() != "launch") lines.push_back(e.toLine());  // it names the run's own store
        drawn = game.framesDrawn();
        return lines;
    };
    unsigned long long drawnEvery = 0, drawnNeeded = 0;
    std::vector<std::string> every = play(true, drawnEvery);
    std::vector<std::string> needed = play(false, drawnNeeded);
    EXPECT_EQ(needed, every);
    EXPECT_GT(drawnEvery, 300u);
    EXPECT_LT(drawnNeeded, 10u);
    EXPECT_GE(drawnNeeded, 1u);
}
