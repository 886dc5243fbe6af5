#pragma once
// A fracture-care chain scene (areas 3 and 4) staged on the booted game, and a
// scripted finger that plays each step the way a player does: drags onto the
// target, rubs until the step is done, taps the device, the germs, the
// injection. Time moves only by the harness's frames (1/30 s); every touch
// takes one frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/Sprite.h"
#include "engine/storage/UserStore.h"
#include "engine/timeline/LayoutLoader.h"
#include "framework/SettingsKeys.h"
#include "game/fracture/FractureChainScene.h"
#include "tests/game/selection/StagedScene.h"
#include "tests/game/toolstep/ChainPlay.h"

template <class Scene>
class FractureTest : public ::testing::Test {
protected:
    using Step = typename Scene::Step;

    void SetUp() override { ASSERT_TRUE(game.boot()); }

    /// Puts a new scene for patient `charS` on the stage; `introStart` is when
    /// its intro ran (the fade is over).
    void stage(int charS) {
        game.store().setIntegerForKey(keys::charS, charS);
        scene = stageScene<Scene>(game, Scene::createScene());
        ASSERT_NE(scene, nullptr);
        introStart = game.time();
    }

    engine::Node* node(const std::string& name) const { return engine::findNode(scene->layoutRoot(), name); }
    engine::Node* node(const std::string& parent, const std::string& name) const {
        return engine::findNode(node(parent), name);
    }
    ToolStep& step(Step s) { return scene->step(s); }
    bool armed(Step s) { return scene->isArmed(s); }

    /// The steps armed now.
    std::vector<int> armedSteps() {
        std::vector<int> on;
        for (Step s : Scene::kChain)
            if (armed(s)) on.push_back(int(s));
        return on;
    }

    /// Runs until `s` is armed and expects it to be the only armed step; then,
    /// unless `settle` is false, lets the tools that slid in with it rest.
    void waitFor(Step s, double timeout = 20, bool settle = true) {
        ASSERT_TRUE(game.advanceUntil([&] { return armed(s); }, timeout)) << step(s).name << " never armed";
        EXPECT_EQ(armedSteps(), std::vector<int>{int(s)}) << "arming " << step(s).name;
        if (settle) game.advance(0.6);
    }

    /// The finger's part of step `s` once it is armed. Returns the move events
    /// a rub took (0 for other steps).
    int play(Step s) {
        ToolStep& st = step(s);
        switch (st.kind) {
            case StepKind::TimedTap:
                // The device takes three taps, each once the one before is done.
                for (int tap = 0; tap < (s == Scene::BpTaps ? FractureChainScene::kDeviceTaps : 1); ++tap) {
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
            case StepKind::CountedDrop:
                // Each pass on the target of the moment, once the one before is done.
                for (int pass = 0; armed(s); ++pass) {
                    dragOnto(game, st.tool, st.target);
                    if (!game.advanceUntil([&] { return armed(s) || scene->countOf(s) > pass; }, 10)) break;
                    game.advance(0.6);
                }
                return 0;
            case StepKind::TapCounter:
                for (engine::Node* germ : st.targets) {
                    // Each tap closes the touch gate for a moment.
                    EXPECT_TRUE(game.advanceUntil([&] { return scene->isSceneTouchEnable(); }, 2));
                    game.tap(centreOf(germ));
                }
                return 0;
            case StepKind::Parts:
                placeParts(st);
                return 0;
            default:
                ADD_FAILURE() << "no play for " << st.name;
                return 0;
        }
    }

    /// The parts of `st` into its zone, each time the last one showing: not
    /// the row's order.
    void placeParts(const ToolStep& st) {
        for (size_t placed = 0; placed < st.parts.size(); ++placed) {
            engine::Node* next = nullptr;
            for (const StepPart& p : st.parts)
                if (p.part->isVisible()) next = p.part;
            ASSERT_NE(next, nullptr) << "no part shows after " << placed;
            dragOnto(game, next, st.target);
        }
    }

    /// Every step before `s` in the chain, in order.
    void playUpTo(Step s) {
        for (Step k : Scene::kChain) {
            if (k == s) return;
            waitFor(k);
            play(k);
        }
    }

    /// The end of a played chain: the next button grows in and keeps
    /// pulsing, the patient plays "ani1" and cries every 4.0 s on, nothing is
    /// armed; the next button then leads to `playing` with one interstitial,
    /// and every name looked up and every sound played shipped.
    void expectTheEndThenNext(int area, const char* playing, const engine::LayoutAudit& audit) {
        engine::Sprite* next = scene->nextButton();
        ASSERT_TRUE(game.advanceUntil([&] { return next->getScale() >= 1.0f; }, 10)) << "the next button never grew";
        game.advance(1.5);
        EXPECT_EQ(scene->patientTimeline()->getCurrentAnimation(), "ani1");
        size_t endMark = audioMark();
        game.advance(8.2);
        EXPECT_EQ(plays(soundOf(patientSounds(area).cry, scene->handOver()), endMark), 2);
        EXPECT_TRUE(armedSteps().empty());
        EXPECT_GT(next->getNumberOfRunningActions(), 0u);

        game.tap(centreOf(next));
        EXPECT_TRUE(game.advanceUntilScene(playing, 2));
        EXPECT_EQ(interstitials(game), 1);
        expectEverythingShips(game, audit);
    }

    size_t audioMark() const { return ::audioMark(game); }
    int plays(const std::string& file, size_t from = 0) const { return ::plays(game, file, from); }

    GameHarness game{undrawnHost()};
    Scene* scene = nullptr;
    double introStart = 0;
};
