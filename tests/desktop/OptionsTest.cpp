// The window program's command line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hosts/desktop/Options.h"

TEST(DesktopOptions, ReadsEveryOption) {
    desktop::ParsedOptions p = desktop::parseOptions(
        {"--size", "800x500", "--store", "/tmp/s/UserStore.sqlite", "--no-banner", "--banner-after", "1.5",
         "--banner-height", "90", "--mute", "--screenshot", "shot.png", "--after", "12.5", "--seconds", "13",
         "--record", "session.scenario"});
    // A rejected command line stops the test here, so the failure shows the parser's message
    // instead of a run of field mismatches.
    ASSERT_EQ(p.error, "");
    const desktop::DesktopOptions& o = p.options;
    EXPECT_EQ(o.window, engine::Size(800, 500));
    EXPECT_EQ(o.storePath, "/tmp/s/UserStore.sqlite");
    EXPECT_FALSE(o.banner);
    EXPECT_DOUBLE_EQ(o.bannerLoadAfter, 1.5);
    EXPECT_EQ(o.bannerHeight, 90);
    EXPECT_TRUE(o.mute);
    EXPECT_EQ(o.screenshotPath, "shot.png");
    EXPECT_DOUBLE_EQ(o.screenshotAfter, 12.5);
    EXPECT_DOUBLE_EQ(o.seconds, 13);
    EXPECT_EQ(o.recordPath, "session.scenario");

    // No arguments at all is a valid command line, and what it leaves in the options are the
    // defaults.
    desktop::ParsedOptions none = desktop::parseOptions({});
    EXPECT_EQ(none.error, "");
    EXPECT_EQ(none.options.window, engine::Size(960, 640));
    EXPECT_TRUE(none.options.banner);
    EXPECT_EQ(none.options.storePath, "") << "the user's data folder";
    EXPECT_TRUE(desktop::parseOptions({"--help"}).help);
}

TEST(DesktopOptions, ABadCommandLineIsOneLineNamingTheOption) {
    // Besides missing and malformed values, the rows hold less obvious ones. "12px" starts with a
    // number, so the text after the digits has to be looked at too. "nan" reads as a
    // floating-point number, yet every ordering comparison with it is false, so a plain test for a
    // negative value would let it through. "--after 3" is well formed but has no --screenshot to
    // go with.
    const struct {
        std::vector<std::string> args;
        const char* named;
    } cases[] = {
        {{"--size", "800"}, "--size"},
        {{"--size", "0x640"}, "--size"},
        {{"--size"}, "--size"},
        {{"--store", ""}, "--store"},
        {{"--banner-height", "0"}, "--banner-height"},
        {{"--banner-height", "12px"}, "--banner-height"},
        {{"--seconds", "-1"}, "--seconds"},
        {{"--seconds", "nan"}, "--seconds"},
        {{"--after", "3"}, "--after"},
        {{"--screenshot", "a.png", "--after", "soon"}, "--after"},
        {{"--fullscreen"}, "--fullscreen"},
    };
    for (const auto& c : cases) {
        desktop::ParsedOptions p = desktop::parseOptions(c.args);
        // Each row has at least one argument, so args[0] can be used to label the failure.
        EXPECT_NE(p.error.find(c.named), std::string::npos) << c.args[0] << ": '" << p.error << "'";
        EXPECT_EQ(p.error.find('\n'), std::string::npos);
    }
}
