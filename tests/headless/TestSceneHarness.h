#pragma once
// The host's own test scene (hosts/headless/TestScene.h) in the game harness,
// with a way to run script text against it.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "hosts/headless/ScriptRunner.h"
#include "support/GameHarness.h"

inline headless::HostOptions testSceneOptions(engine::Size screen = {960, 640}) {
    headless::HostOptions o;
    o.screen = screen;
    o.makeApp = headless::makeTestSceneApp;
    return o;
}

class TestSceneTest : public ::testing::Test {
protected:
    void start(headless::HostOptions options = testSceneOptions()) {
        game.reset();  // one host at a time
        game = std::make_unique<GameHarness>(std::move(options));
        ASSERT_TRUE(game->boot());
    }
    void SetUp() override { start(); }

    /// Runs `text` as a script; returns the exit status.
    int run(const std::string& text) {
        headless::ScriptRunner runner(*game);
        return runner.run(headless::parseScript(text));
    }
    /// Runs the one expectation `line` as a script: "" when it held, else
    /// what its "fail" event found (the exit status must agree).
    std::string foundBy(const std::string& line) {
        size_t before = game->events().events("fail").size();
        int status = run(line + "\n");
        auto fails = game->events().events("fail");
        std::string found = fails.size() > before ? fails.back().text("actual") : "";
        EXPECT_EQ(fails.size() - before, found.empty() ? 0u : 1u) << line;
        EXPECT_EQ(status, found.empty() ? 0 : 1) << line;
        return found;
    }
    /// The "line" of every event of `kind`, in order.
    std::vector<int> linesOf(const std::string& kind) const {
        std::vector<int> lines;
        for (const auto& e : game->events().events(kind)) lines.push_back(static_cast<int>(e.number("line")));
        return lines;
    }

    std::unique_ptr<GameHarness> game;
};
