#pragma once
// The area-2 treatment staged on the booted game, and a finger that plays its
// steps the way a child does: press on the tool, move it onto its target one
// frame at a time, let go. Time moves only by the harness's frames (1/30 s);
// every touch takes one frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/base/Context.h"
#include "engine/scene/Director.h"
#include "engine/storage/UserStore.h"
#include "engine/timeline/LayoutLoader.h"
#include "framework/SettingsKeys.h"
#include "game/treatment/GamePlaySceneTreatment2.h"
#include "hosts/headless/SceneQuery.h"
#include "support/GameHarness.h"
#include "tests/game/selection/StagedScene.h"
#include "tests/game/toolstep/ChainPlay.h"

using Treat2 = GamePlaySceneTreatment2;

class Treatment2Test : public ::testing::Test {
protected:
    static constexpr double kFrame = 1.0 / 30;
    /// A point on nothing the scene takes.
    static constexpr engine::Vec2 kEmpty{900, 30};

    void SetUp() override { ASSERT_TRUE(game.boot()); }

    /// Stages the treatment for "charS" = `patient`; t0 is when its intro ran.
    Treat2* stage(int patient) {
        game.store().setIntegerForKey(keys::charS, patient);
        scene = stageScene<Treat2>(game, Treat2::createScene());
        t0 = game.time();
        return scene;
    }

    engine::Node* node(const std::string& name) const { return engine::findNode(scene->layoutRoot(), name); }
    engine::Node* tool(Treat2::Step s) const { return scene->step(s).tool; }
    static engine::Vec2 centre(const engine::Node* n) { return centreOf(n); }

    bool untilArmed(Treat2::Step s, double timeout = 8) {
        return game.advanceUntil([&] { return scene->isArmed(s); }, timeout);
    }
    /// Until the step is armed, and then until the tools sliding in with it
    /// have arrived (every slide takes 0.5 s at most).
    bool settle(Treat2::Step s) {
        if (!untilArmed(s)) return false;
        game.advance(0.6);
        return true;
    }

    /// Presses on the step's tool and moves onto its target until the step is
    /// disarmed or `maxMoves` moves were made; then lets go. Returns the moves.
    int rub(Treat2::Step s, int maxMoves = 400) {
        const engine::Node* target = scene->step(s).target;
        int moves = rubUntilDone(game, scene->chain(), scene->step(s), maxMoves);
        game.release(centre(target));
        return moves;
    }

    /// Carries the step's tool onto its target and lets go there.
    void dropOnTarget(Treat2::Step s) { dragOnto(game, tool(s), scene->step(s).target); }

    /// The effect files played from audio event `from` on.
    std::vector<std::string> effectsSince(size_t from) const { return ::effectsSince(game, from); }
    size_t audioMark() const { return ::audioMark(game); }
    static bool hasPrefix(const std::vector<std::string>& files, const std::string& prefix) {
        return std::any_of(files.begin(), files.end(), [&](const std::string& f) { return f.rfind(prefix, 0) == 0; });
    }
    static int countOf(const std::vector<std::string>& files, const std::string& file) {
        return int(std::count(files.begin(), files.end(), file));
    }

    /// Whether a touch at `p` gets past the frame's gate and busy flag.
    bool touchTaken(engine::Vec2 p) { return claims(game, scene, p); }

    GameHarness game{undrawnHost()};
    Treat2* scene = nullptr;
    double t0 = 0;
};
