#pragma once
// A booted game with a staged scene's clock and sound log, for the tests that
// play a scene with a scripted finger: time is the director's (the clock of
// the sound log), moved only by the harness's frames (1/30 s); a press, move
// or release takes one frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/scene/Director.h"
#include "screens/SceneFrame.h"
#include "support/StagedScene.h"

class SceneClockTest : public GameTest {
protected:
    using Strings = std::vector<std::string>;
    static constexpr double kFrame = 1.0 / 30;

    double now() const { return game.context().director().getTime(); }
    /// Frames until `seconds` after `start`.
    void until(double start, double seconds) {
        double left = start + seconds - now();
        if (left > 0) game.advance(left);
    }
    /// A tap; returns the time of its press, the frame it acts in.
    double tapAt(engine::Vec2 point) {
        game.press(point);
        double pressed = now();
        game.release(point);
        return pressed;
    }

    size_t mark() const { return audioMark(game.audio()); }
    /// The effects started from event `from` on, with "stop" for a stop of
    /// all; `ignored` (the cry loop, which comes when it comes) left out.
    Strings effectsSince(size_t from, const std::string& ignored = "") const {
        Strings out;
        const auto& events = game.audio().events();
        for (size_t i = from; i < events.size(); ++i) {
            if (events[i].kind == engine::AudioEvent::Kind::PlayEffect && events[i].file != ignored)
                out.push_back(events[i].file);
            if (events[i].kind == engine::AudioEvent::Kind::StopAllEffects) out.push_back("stop");
        }
        return out;
    }
    /// Start times of `file` from event `from` on.
    std::vector<double> timesOf(const std::string& file, size_t from = 0) const {
        return startTimes(game.audio(), file, from);
    }

    /// The busy flag of `scene` holds from `start` until `seconds` later (give
    /// or take two frames), and is clear after.
    void expectBusyFor(const SceneFrame* scene, double start, double seconds) {
        until(start, seconds - 2 * kFrame);
        EXPECT_TRUE(scene->isBusy()) << "busy " << seconds << " s";
        until(start, seconds + 2 * kFrame);
        EXPECT_FALSE(scene->isBusy()) << "clear after " << seconds << " s";
    }
};
