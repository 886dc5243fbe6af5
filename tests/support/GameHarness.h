#pragma once
// The game on the headless host, for GoogleTest: boot, play, look.
//
//     GameHarness game;
//     game.boot();
//     game.advanceUntilScene("MainMenu");
//     game.tapNode("play");
//     game.advance(1.0);
//     EXPECT_EQ(game.sceneClass(), "GamePlaySceneSelectionCity");
//
// Everything the host offers is here (HeadlessHost.h: time, input at design
// coordinates, the Java side, random draws, the date, HTTP outcomes, the
// store, the sound back end, captures, the event log); this class adds calls
// that report through GoogleTest and short views of the logs.
//
// Time moves only when the test asks for it. One harness at a time per process.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/platform/InProcessJavaSide.h"
#include "engine/storage/UserStore.h"
#include "hosts/headless/HeadlessHost.h"

namespace engine {
class Node;
}

class GameHarness : public headless::HeadlessHost {
public:
    explicit GameHarness(headless::HostOptions options = {});

    using HeadlessHost::drag;
    using HeadlessHost::move;
    using HeadlessHost::press;
    using HeadlessHost::release;
    using HeadlessHost::tap;
    void tap(float x, float y) { tap(engine::Vec2(x, y)); }
    void press(float x, float y) { press(engine::Vec2(x, y)); }
    void move(float x, float y) { move(engine::Vec2(x, y)); }
    void release(float x, float y) { release(engine::Vec2(x, y)); }
    void drag(float x1, float y1, float x2, float y2, double seconds) { drag({x1, y1}, {x2, y2}, seconds); }

    /// Boots the app; a start-up that fails is a test failure.
    bool boot();
    /// A missing node is a test failure naming the path and the scene; the
    /// result says whether the tap was made.
    bool tapNode(const std::string& path);
    bool dragNode(const std::string& fromPath, const std::string& toPath, double seconds);
    /// Advances until `sceneClass` runs; a timeout is a test failure.
    bool advanceUntilScene(const std::string& sceneClass, double timeout = 30);

    /// The node at `path`, or null (see HeadlessHost::findNode).
    engine::Node* node(const std::string& path) const { return findNode(path); }
    /// Whether the node at `path` exists and it and its parents are visible.
    bool isNodeShown(const std::string& path) const;

    /// The classes of the scenes run so far, in order (relaunches included).
    std::vector<std::string> sceneRoad() const;
    /// The effect files played so far in this launch, in order.
    std::vector<std::string> soundsPlayed() const { return audio().playedFiles(); }
    /// The Java methods called so far in this launch, in order.
    std::vector<std::string> javaMethodsCalled() const;
    /// The keys written so far (every launch), in order, repeats included.
    std::vector<std::string> settingsWritten() const;
    /// The setting as text, "" when absent (UserStore::getValueAsText).
    std::string setting(const std::string& key) const { return store().getValueAsText(key); }
};

/// A fixture whose `game` is booted before each test.
class GameTest : public ::testing::Test {
protected:
    void SetUp() override { game.boot(); }
    GameHarness game;
};
