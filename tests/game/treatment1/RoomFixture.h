#pragma once
// The area-1 doctor's room staged on the booted game, with a scripted finger
// (the clock and the sound log are SceneClockTest's).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/scene/Director.h"
#include "engine/scene/Sprite.h"
#include "engine/timeline/Timeline.h"
#include "game/treatment/GamePlaySceneTreatment.h"
#include "support/PanelRoomFixture.h"

class RoomTest : public PanelRoomTest<GamePlaySceneTreatment> {
protected:
    using Room = GamePlaySceneTreatment;

    std::string patientPlays() const { return scene->patientTimeline()->getCurrentAnimation(); }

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
    double tapInjection() { return tapAt(centreOf(scene->injection())); }
    double tapCuff() { return tapAt(centreOf(scene->bloodPressure())); }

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
        ASSERT_TRUE(scene->panel().isEnabled(tool)) << "tool " << tool;
    }

    // ---- the sound log ----
    bool loops(const std::string& file) const {
        const auto& events = game.audio().events();
        for (auto e = events.rbegin(); e != events.rend(); ++e)
            if (e->kind == engine::AudioEvent::Kind::PlayEffect && e->file == file) return e->loop;
        return false;
    }
};
