#pragma once
// The engine world of the scene-frame tests, on the shared test context
// (in-process Java side, a settings store of its own, recording audio, manual
// clock of 1/30 s frames): a 960 x 640 screen with the 960 x 640 design
// resolution, the game's search paths over the built assets, a writable folder
// of its own, and (on demand) the software renderer that screen captures read.
// Touches go in through the event dispatcher's host entry points at design
// coordinates, one frame each.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/input/EventDispatcher.h"
#include "engine/render/SoftwareRenderer.h"
#include "game/startup/GameBoot.h"

class FrameWorld : public GameContext {
public:
    FrameWorld();
    ~FrameWorld() override;

    /// The writable folder of this world (ends with '/').
    std::string writablePath() const { return writable_.path() + "/"; }
    /// Draws every frame from now on, on a screen of `pixels`, so screen
    /// captures can be served.
    void useRenderer(engine::Size pixels = {960, 640});

    /// Runs `scene` as the first scene: stage entry and intro at once.
    void start(engine::Scene* scene) { director.runWithScene(scene); }
    /// Ticks until the running scene's layer is a T and the fade is over (at most 5 s).
    template <class T>
    T* advanceUntilLayer() {
        tickUntil([this] { return layer<T>() && !director.isInTransition(); }, 5);
        return layer<T>();
    }
    /// The first child of the running scene as T, or null.
    template <class T>
    T* layer() const {
        return runningLayer<T>();
    }

    /// One frame each: the event is queued and this frame delivers it.
    void press(engine::Vec2 design);
    void move(engine::Vec2 design);
    void release(engine::Vec2 design);
    void cancel(engine::Vec2 design);
    /// press and release: two frames.
    void tap(engine::Vec2 design);

    /// Log records written since the world was made (or since clearLog).
    std::vector<engine::LogRecord> logRecords() const { return log_.records(); }
    void clearLog() { log_.clear(); }
    std::vector<std::string> effectsPlayed() const { return audio.playedFiles(); }

private:
    engine::Vec2 toView(engine::Vec2 design) const;
    /// Queues one touch event of finger 1 through a host entry point and ticks.
    void send(void (engine::EventDispatcher::*entry)(int, engine::Vec2), engine::Vec2 design);

    TempDir writable_;
    LogCapture log_;
    std::unique_ptr<engine::SoftwareRenderer> renderer_;
};

/// A test with a fresh world.
class FrameTest : public ::testing::Test {
protected:
    FrameWorld world;
};
