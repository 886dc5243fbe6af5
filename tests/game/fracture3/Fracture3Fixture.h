#pragma once
// The area-3 fracture care staged on the booted game, and a scripted finger
// that plays each step the way a player does: drags onto the target, rubs
// until the step is done, taps the device and the injection. Time moves only
// by the harness's frames (1/30 s); every touch takes one frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/storage/UserStore.h"
#include "engine/timeline/LayoutLoader.h"
#include "framework/SettingsKeys.h"
#include "game/fracture/GamePlaySceneFracture3.h"
#include "tests/game/selection/StagedScene.h"
#include "tests/game/toolstep/ChainPlay.h"

using F3 = GamePlaySceneFracture3;

class Fracture3Test : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(game.boot()); }

    /// Puts a new scene for patient `charS` on the stage; `introStart` is when
    /// its intro ran (the fade is over).
    void stage(int charS) {
        game.store().setIntegerForKey(keys::charS, charS);
        scene = stageScene<F3>(game, F3::createScene());
        ASSERT_NE(scene, nullptr);
        introStart = game.time();
    }

    engine::Node* node(const std::string& name) const { return engine::findNode(scene->layoutRoot(), name); }
    engine::Node* node(const std::string& parent, const std::string& name) const {
        return engine::findNode(node(parent), name);
    }
    ToolStep& step(F3::Step s) { return scene->step(s); }
    bool armed(F3::Step s) { return scene->isArmed(s); }

    /// The steps armed now.
    std::vector<int> armedSteps() {
        std::vector<int> on;
        for (F3::Step s : F3::kChain)
            if (armed(s)) on.push_back(int(s));
        return on;
    }

    /// Runs until `s` is armed and expects it to be the only armed step; then,
    /// unless `settle` is false, lets the tools that slid in with it rest.
    void waitFor(F3::Step s, double timeout = 20, bool settle = true) {
        ASSERT_TRUE(game.advanceUntil([&] { return armed(s); }, timeout)) << step(s).name << " never armed";
        EXPECT_EQ(armedSteps(), std::vector<int>{int(s)}) << "arming " << step(s).name;
        if (settle) game.advance(0.6);
    }

    /// The finger's part of step `s` once it is armed. Returns the move events
    /// a rub took (0 for other steps).
    int play(F3::Step s) {
        const ToolStep& st = step(s);
        switch (st.kind) {
            case StepKind::TimedTap:
                // The device takes three taps, each once the one before is done.
                for (int tap = 0; tap < (s == F3::BpTaps ? FractureChainScene::kDeviceTaps : 1); ++tap) {
                    if (tap > 0) {
                        EXPECT_TRUE(game.advanceUntil([&] { return armed(s); }, 3));
                    }
                    game.tap(centreOf(st.tool));
                }
                return 0;
            case StepKind::Rub: {
                int moves = rubUntilDone(game, scene->chain(), st, 400);
                game.release(centreOf(st.target));
                return moves;
            }
            case StepKind::Drop:
                dragOnto(game, st.tool, st.target);
                return 0;
            case StepKind::Parts:
                placeParts();
                return 0;
            default:
                ADD_FAILURE() << "no play for " << st.name;
                return 0;
        }
    }

    /// The six glasses parts, in an order not the row's (3, 1, 2, then 5, 4,
    /// then 6: each as soon as it shows).
    void placeParts() {
        for (int k : {3, 1, 2, 5, 4, 6}) {
            engine::Node* part = node("gridParts", "partG" + std::to_string(k));
            EXPECT_TRUE(part->isVisible()) << "partG" << k;
            dragOnto(game, part, node("zoomInGlasses"));
        }
    }

    /// Every step before `s` in the chain, in order.
    void playUpTo(F3::Step s) {
        for (F3::Step k : F3::kChain) {
            if (k == s) return;
            waitFor(k);
            play(k);
        }
    }

    size_t audioMark() const { return ::audioMark(game); }
    int plays(const std::string& file, size_t from = 0) const { return ::plays(game, file, from); }

    GameHarness game{undrawnHost()};
    F3* scene = nullptr;
    double introStart = 0;
};
