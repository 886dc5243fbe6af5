#pragma once
// An eating scene of areas 2 to 4 staged on the booted game, and a finger that
// feeds it: tap a food bar button, carry a food onto its mouth one move a
// frame, pour the sugar. Time moves only by the harness's frames (1/30 s);
// every touch takes one frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/SettingsKeys.h"
#include "engine/platform/Random.h"
#include "engine/storage/UserStore.h"
#include "engine/timeline/LayoutLoader.h"
#include "engine/timeline/Timeline.h"
#include "game/eating/GamePlaySceneEating2.h"
#include "game/eating/GamePlaySceneEating3.h"
#include "game/eating/GamePlaySceneEating4.h"
#include "support/ChainPlay.h"
#include "support/GameHarness.h"
#include "support/StagedScene.h"

class EatingTest : public ::testing::Test {
protected:
    static constexpr double kFrame = 1.0 / 30;

    void SetUp() override { ASSERT_TRUE(game.boot()); }

    static engine::Scene* makeScene(int area) {
        if (area == 3) return GamePlaySceneEating3::createScene();
        return area == 4 ? GamePlaySceneEating4::createScene() : GamePlaySceneEating2::createScene();
    }

    /// Stages the eating scene of `area` (2 to 4) with "charS" = `patient` and
    /// waits for its intro to set the ready flag; t0 is when the intro began.
    EatingScene* stage(int area, int patient = 1) {
        game.store().setIntegerForKey(keys::charS, patient);
        scene = stageScene<EatingScene>(game, makeScene(area));
        t0 = game.time();
        if (scene) game.advanceUntil([&] { return scene->isReady(); }, 2);
        return scene;
    }

    engine::Node* node(const std::string& name) const { return layoutNode(scene, name); }
    static engine::Vec2 centre(const engine::Node* n) { return centreOf(n); }
    bool gateOpen() const { return game.store().getBoolForKey(keys::touchState, true); }

    /// Taps food bar button `i` ("item_" + i) and waits until its pieces are
    /// armed and still.
    void bring(int i) {
        tapCentre(game, engine::findNode(node("btns"), "item_" + std::to_string(i)));
        game.advance(0.7);
    }
    /// Picks food `index` ("food" + (index + 1)) and moves it onto its mouth
    /// ("dummyMouth" + (index + 1), one move); the finger stays down.
    void carryToMouth(int index) {
        game.press(centre(node("food" + std::to_string(index + 1))));
        game.move(centre(node("dummyMouth" + std::to_string(index + 1))));
    }
    /// Pours the brought sugar over the bowl ("food9") until the step ends or
    /// `maxMoves` moves were made; the finger stays down. Returns the moves made.
    int pour(int maxMoves = 300) {
        game.press(centre(node("sugar")));
        engine::Vec2 bowl = centre(node("food9"));
        int moves = 0;
        while (moves < maxMoves && scene->isArmed(EatingScene::kSugar)) {
            game.move(bowl);
            ++moves;
        }
        return moves;
    }

    size_t mark() const { return audioMark(game); }
    std::vector<std::string> effectsFrom(size_t from) const { return effectsSince(game, from); }
    void script(std::vector<long> draws) { engine::Random::getInstance()->script(draws); }

    GameHarness game{undrawnHost()};
    EatingScene* scene = nullptr;
    double t0 = 0;
};
