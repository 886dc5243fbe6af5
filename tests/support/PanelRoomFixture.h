#pragma once
// An area-1 room of class `Scene` (its tools on a button panel, the patient
// under one touch zone) staged on the booted game; the clock and the sound
// log are SceneClockTest's.
#include <gtest/gtest.h>

#include "core/SettingsKeys.h"
#include "engine/storage/UserStore.h"
#include "support/SceneClock.h"

template <class Scene>
class PanelRoomTest : public SceneClockTest {
protected:
    static constexpr double kReady = 2.2;  // from the intro's start

    /// Stages the room for `patient`; t0 is when its intro started.
    void stage(int patient) {
        game.store().setIntegerForKey(keys::charS, patient);
        scene = stageScene<Scene>(game, Scene::createScene());
        ASSERT_NE(scene, nullptr);
        t0 = now();
    }

    void waitReady() { until(t0, kReady + kFrame); }

    engine::Vec2 button(int i) const { return centreOf(scene->panel().button(i)); }
    engine::Vec2 zone() const { return centreOf(scene->touchZone()); }

    void expectBusyFor(double start, double seconds) { SceneClockTest::expectBusyFor(scene, start, seconds); }

    Scene* scene = nullptr;
    double t0 = 0;
};
