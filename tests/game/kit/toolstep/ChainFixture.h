#pragma once
// The test chain scene staged on the booted game, with the few helpers its
// tests share. Time moves only by the harness's frames (1/30 s); every touch
// takes one frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/base/Context.h"
#include "engine/platform/Random.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/Director.h"
#include "engine/storage/UserStore.h"
#include "game/kit/toolstep/ChainScene.h"
#include "hosts/headless/SceneQuery.h"
#include "support/ChainPlay.h"
#include "support/GameHarness.h"
#include "support/StagedScene.h"

class ChainTest : public ::testing::Test {
protected:
    static constexpr double kFrame = 1.0 / 30;

    void SetUp() override {
        ASSERT_TRUE(game.boot());
        engine::FileUtils::getInstance()->addSearchPath(TOOLSTEP_ASSET_DIR);
        stage(2);
    }

    /// Puts a new chain scene for patient `patient` on the stage, as a scene
    /// change does, and runs until its fade is over (its intro has run).
    void stage(int patient) {
        game.store().setIntegerForKey("charS", patient);
        engine::Director& director = game.context().director();
        game.advanceUntil([&] { return !director.isInTransition(); }, 5);
        scene = stageScene<ChainScene>(game, ChainScene::createScene());
        ASSERT_NE(scene, nullptr);
        ASSERT_GE(scene->introTime(), 0);
    }

    double now() const { return game.context().director().getTime(); }

    static engine::Vec2 centre(const engine::Node* node) { return centreOf(node); }

    /// Frames until `step` is armed (at most `timeout` seconds).
    bool advanceUntilArmed(const ToolStep& step, double timeout = 5) {
        return game.advanceUntil([&] { return scene->chain().isArmed(step); }, timeout);
    }

    /// Presses on the step's tool and moves to its target's centre until the
    /// step is no longer armed or `maxMoves` moves were made; returns the moves.
    int rubUntilDone(const ToolStep& step, int maxMoves) {
        return ::rubUntilDone(game, scene->chain(), step, maxMoves);
    }

    /// The effect files played from event `from` on.
    std::vector<std::string> effectsSince(size_t from) const { return ::effectsSince(game, from); }
    size_t audioMark() const { return ::audioMark(game); }
    /// Whether a stop of all effects was asked from event `from` on.
    bool effectsStoppedSince(size_t from) const { return ::effectsStoppedSince(game.audio(), from); }

    GameHarness game{undrawnHost()};
    ChainScene* scene = nullptr;
};
