#pragma once
// The area-1 doctor's room staged on the booted game, with a scripted finger
// and the few looks at the sound log its tests share. Time moves only by the
// harness's frames (1/30 s); a press, move or release takes one frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/scene/Director.h"
#include "engine/scene/Sprite.h"
#include "engine/storage/UserStore.h"
#include "engine/timeline/Timeline.h"
#include "framework/SettingsKeys.h"
#include "game/treatment/GamePlaySceneTreatment.h"
#include "tests/game/selection/StagedScene.h"

class RoomTest : public GameTest {
protected:
    using Room = GamePlaySceneTreatment;
    using Strings = std::vector<std::string>;
    static constexpr double kFrame = 1.0 / 30;
    static constexpr double kReady = 2.2;  // from the intro's start

    /// Stages the room for `patient`; t0 is when its intro started.
    void stage(int patient) {
        game.store().setIntegerForKey(keys::charS, patient);
        room = stageScene<Room>(game, Room::createScene());
        ASSERT_NE(room, nullptr);
        t0 = now();
    }

    /// Director time, the clock of the sound log.
    double now() const { return game.context().director().getTime(); }
    /// Frames until `seconds` after `start`.
    void until(double start, double seconds) {
        double left = start + seconds - now();
        if (left > 0) game.advance(left);
    }
    void waitReady() { until(t0, kReady + kFrame); }

    engine::Vec2 button(int i) const { return centreOf(room->panel().button(i)); }
    engine::Vec2 zone() const { return centreOf(room->touchZone()); }
    std::string patientPlays() const { return room->patientTimeline()->getCurrentAnimation(); }

    // ---- the finger ----
    /// Press on button `tool`, then `moves` moves to `to`; no release.
    void pickAndMove(int tool, engine::Vec2 to, int moves) {
        game.press(button(tool));
        for (int i = 0; i < moves; ++i) game.move(to);
    }
    /// The whole tissue in one touch: 246 moves over the patient.
    void wipeFace() {
        pickAndMove(Room::kTissue, zone(), 246);
        game.release(zone());
    }
    /// Tool 1 or 3 carried onto the patient.
    void dropOnPatient(int tool) {
        pickAndMove(tool, zone(), 1);
        game.release(zone());
    }
    /// A tap; returns the time of its press, the frame it acts in.
    double tapAt(engine::Vec2 point) {
        game.press(point);
        double pressed = now();
        game.release(point);
        return pressed;
    }
    double tapInjection() { return tapAt(centreOf(room->injection())); }
    double tapCuff() { return tapAt(centreOf(room->bloodPressure())); }

    /// Plays the tools before `tool` and waits until `tool` answers.
    void reach(int tool) {
        waitReady();
        if (tool > Room::kTissue) {
            wipeFace();
            game.advance(0.7 + 2 * kFrame);
        }
        if (tool > Room::kStethoscope) {
            dropOnPatient(Room::kStethoscope);
            game.advance(5.993 + 2 * kFrame);
        }
        if (tool > Room::kInjection) {
            game.tap(button(Room::kInjection));
            game.advance(0.5 + 2 * kFrame);
            tapInjection();
            game.advance(3.33 + 2 * kFrame);
            tapInjection();
            game.advance(3.33 + 2 * kFrame);
        }
        ASSERT_TRUE(room->panel().isEnabled(tool)) << "tool " << tool;
    }

    // ---- the sound log ----
    size_t mark() const { return game.audio().events().size(); }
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
        std::vector<double> times;
        const auto& events = game.audio().events();
        for (size_t i = from; i < events.size(); ++i)
            if (events[i].kind == engine::AudioEvent::Kind::PlayEffect && events[i].file == file)
                times.push_back(events[i].time);
        return times;
    }
    bool loops(const std::string& file) const {
        const auto& events = game.audio().events();
        for (auto e = events.rbegin(); e != events.rend(); ++e)
            if (e->kind == engine::AudioEvent::Kind::PlayEffect && e->file == file) return e->loop;
        return false;
    }

    /// The busy flag holds from `start` until `seconds` later (give or take
    /// two frames), and is clear after.
    void expectBusyFor(double start, double seconds) {
        until(start, seconds - 2 * kFrame);
        EXPECT_TRUE(room->isBusy()) << "busy " << seconds << " s";
        until(start, seconds + 2 * kFrame);
        EXPECT_FALSE(room->isBusy()) << "clear after " << seconds << " s";
    }

    Room* room = nullptr;
    double t0 = 0;
};
