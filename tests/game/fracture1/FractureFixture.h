#pragma once
// The area-1 fracture scene staged on the booted game, with a scripted finger
// that plays each step (the clock and the sound log are SceneClockTest's).
// The layout audit is on from the staging, so every node and animation the
// scene looks up while a test plays it must ship.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/base/Context.h"
#include "engine/scene/Director.h"
#include "engine/scene/Sprite.h"
#include "engine/timeline/LayoutLoader.h"
#include "engine/timeline/Timeline.h"
#include "game/fracture/GamePlaySceneFracture.h"
#include "support/PanelRoomFixture.h"

class FractureTest : public PanelRoomTest<GamePlaySceneFracture> {
protected:
    using Scene = GamePlaySceneFracture;

    void stage(int patient) {
        game.context().service<engine::LayoutAudit>().setEnabled(true);
        PanelRoomTest::stage(patient);
    }
    void TearDown() override {
        for (const engine::LayoutAudit::Miss& m : game.context().service<engine::LayoutAudit>().misses())
            ADD_FAILURE() << "'" << m.file << "' lacks '" << m.name << "'";
    }

    engine::Vec2 at(const engine::Node* node) const { return centreOf(node); }
    std::string patientB() const { return scene->timelineB(scene->patient())->getCurrentAnimation(); }
    std::string patientA() const { return scene->timelineA(scene->patient())->getCurrentAnimation(); }
    engine::Sprite* dragImage() const { return scene->panel().dragImage(); }

    // ---- the steps, each from where the one before left the scene ----
    /// The plate's last frame before the scan can end.
    static constexpr int kScanLastFrame = 624;

    /// Presses the plate and holds until its timeline is past the scan frame.
    void holdPlateUntilScanned() {
        game.press(at(scene->xRay()));
        game.advanceUntil([&] { return scene->xRayTimeline()->getCurrentFrame() > kScanLastFrame; }, 12);
    }
    /// Button 0, the whole scan; returns when it was done.
    double scan() {
        game.tap(button(Scene::kXRay));
        holdPlateUntilScanned();
        game.move(zone());
        double done = now();
        game.release(zone());
        return done;
    }
    void dropMask() {
        game.press(button(Scene::kMask));
        game.move(zone());
        game.release(zone());
    }
    void openBoard() {
        game.tap(button(Scene::kBones));
        game.advance(2.0 + kFrame);
    }
    void placePiece(int i) {
        game.press(at(scene->piece(i)));
        game.move(at(scene->dropZone()));
        game.release(at(scene->dropZone()));
    }

    /// Plays every step before `step` (a button) and waits until it answers.
    void reach(int step) {
        waitReady();
        if (step > Scene::kXRay) {
            double done = scan();
            until(done, 2.6 + 2 * kFrame);
        }
        if (step > Scene::kMask) {
            dropMask();
            tapAt(at(scene->mask()));
            game.advance(8.0 + 1.0 + 2 * kFrame);
        }
        if (step > Scene::kBones) {
            openBoard();
            for (int i = 0; i < 5; ++i) placePiece(i);
            game.advance(2.16 + 2 * kFrame);
            double chosen = tapAt(at(scene->design(0)));
            until(chosen, 1.9 + 2 * kFrame);
        }
        ASSERT_TRUE(scene->panel().isEnabled(step)) << "button " << step;
    }

    size_t played(const std::string& file, size_t from = 0) const { return timesOf(file, from).size(); }
};
