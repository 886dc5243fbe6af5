#pragma once
// The area-2 fracture care staged on the booted game, and a finger that plays
// its steps: press on the tool, move it onto its target one frame at a time,
// let go. Time moves only by the harness's frames (1/30 s); every touch takes
// one frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/storage/UserStore.h"
#include "engine/timeline/LayoutLoader.h"
#include "framework/SettingsKeys.h"
#include "game/fracture/GamePlaySceneFracture2.h"
#include "support/GameHarness.h"
#include "tests/game/selection/StagedScene.h"
#include "tests/game/toolstep/ChainPlay.h"

using Frac2 = GamePlaySceneFracture2;

class Fracture2Test : public ::testing::Test {
protected:
    static constexpr double kFrame = 1.0 / 30;
    /// A point on nothing the scene takes.
    static constexpr engine::Vec2 kEmpty{900, 30};

    void SetUp() override { ASSERT_TRUE(game.boot()); }

    /// Stages the scene for "charS" = `patient`; t0 is when its intro ran.
    Frac2* stage(int patient) {
        game.store().setIntegerForKey(keys::charS, patient);
        scene = stageScene<Frac2>(game, Frac2::createScene());
        t0 = game.time();
        return scene;
    }

    engine::Node* node(const std::string& name) const { return engine::findNode(scene->layoutRoot(), name); }
    engine::Node* tool(Frac2::Step s) const { return scene->step(s).tool; }
    engine::Node* target(Frac2::Step s) const { return scene->step(s).target; }
    static engine::Vec2 centre(const engine::Node* n) { return centreOf(n); }

    /// When the next touch event is handled: the harness delivers it in the
    /// frame it runs next.
    double nextTouchTime() const { return game.time() + kFrame; }

    bool untilArmed(Frac2::Step s, double timeout = 8) {
        return game.advanceUntil([&] { return scene->isArmed(s); }, timeout);
    }
    /// Until the step is armed, then until the tools sliding in with it have
    /// arrived and its pulse has passed its first wait.
    bool settle(Frac2::Step s) {
        if (!untilArmed(s)) return false;
        game.advance(0.6);
        return true;
    }
    /// Arms step `s` at once, with its tool at home (a test of one step alone).
    void armAlone(Frac2::Step s) {
        ToolStep& st = scene->step(s);
        if (st.tool && st.kind != StepKind::TapCounter) st.tool->setPosition(st.home);
        scene->chain().arm(st);
        game.advance(0.1);
    }

    /// Presses on the step's tool and moves onto its target until the step is
    /// disarmed or `maxMoves` moves were made; then lets go. Returns the moves.
    int rub(Frac2::Step s, int maxMoves = 400) {
        int moves = rubUntilDone(game, scene->chain(), scene->step(s), maxMoves);
        game.release(centre(target(s)));
        return moves;
    }
    void dropOnTarget(Frac2::Step s) { dragOnto(game, tool(s), target(s)); }

    /// The finger point that puts the braces tool's collider centre on `spot`.
    engine::Vec2 colliderOn(const engine::Node* spot) {
        engine::Node* brTool = tool(Frac2::BracesTool);
        engine::Rect reach = scene->getChildRect(brTool, scene->step(Frac2::BracesTool).collider);
        engine::Vec2 off = engine::Vec2(reach.midX(), reach.midY()) - brTool->getPosition();
        return spot->getPosition() - off;
    }

    std::vector<std::string> effectsSince(size_t from) const { return ::effectsSince(game, from); }
    size_t audioMark() const { return ::audioMark(game); }
    int played(const std::string& file, size_t from) const { return plays(game, file, from); }

    GameHarness game{undrawnHost()};
    Frac2* scene = nullptr;
    double t0 = 0;
};
