#include <algorithm>

#include <gtest/gtest.h>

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
