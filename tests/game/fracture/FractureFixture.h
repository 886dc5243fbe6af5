#pragma once
// A fracture-care chain scene (areas 3 and 4) staged on the booted game, and a
// scripted finger that plays each step the way a player does: drags onto the
// target, rubs until the step is done, taps the device, the germs, the
// injection. Time moves only by the harness's frames (1/30 s); every touch
// takes one frame.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/platform/FileUtils.h"
#include "engine/scene/Sprite.h"
#include "game/fracture/FractureChainScene.h"
#include "tests/game/toolstep/ChainSceneTest.h"

/// `node` stands at `where` (to 0.01).
inline void expectAt(const engine::Node* node, engine::Vec2 where, const char* what) {
    EXPECT_NEAR(node->getPositionX(), where.x, 0.01) << what;
    EXPECT_NEAR(node->getPositionY(), where.y, 0.01) << what;
}

template <class Scene>
class FractureTest : public ChainSceneTest<Scene> {
protected:
    using Base = ChainSceneTest<Scene>;
    using typename Base::Step;
    using Base::game;
    using Base::introStart;
    using Base::node;
    using Base::plays;
    using Base::scene;
    using Base::stage;
    using Base::step;
    using Base::tapEach;
    using Base::audioMark;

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
                tapEach(st.targets);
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

    /// The three taps on the blood-pressure device (step `taps`, armed), each
    /// once the one before is measured, 2.23 s apart; the device refuses every
    /// touch in between.
    void tapTheDevice(Step taps) {
        const double frame = game.frameInterval();
        engine::Node* device = scene->bloodPressureDevice();
        for (int tap = 0; tap < FractureChainScene::kDeviceTaps; ++tap) {
            double at = game.time();
            game.tap(centreOf(device));
            EXPECT_FALSE(claims(game, scene, centreOf(device))) << "tap " << tap;
            if (tap + 1 < FractureChainScene::kDeviceTaps) {
                ASSERT_TRUE(game.advanceUntil([&] { return armed(taps); }, 3));
                EXPECT_NEAR(game.time() - at, 2.23, 1.5 * frame) << "tap " << tap;
            }
        }
    }

    /// Stages the scene for patient `charS` from a copy of its layout `layout`
    /// in which no node is named `name` (it is renamed), found before the
    /// shipped one; the other files are the shipped ones.
    void stageWithout(int charS, const std::string& layout, const std::string& name) {
        engine::FileUtils* files = engine::FileUtils::getInstance();
        std::ifstream in(files->fullPathForFilename(layout));
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::string named = "\"name\": \"" + name + "\"";
        size_t at = text.find(named);
        ASSERT_NE(at, std::string::npos) << layout << " has no node " << name;
        text.replace(at, named.size(), "\"name\": \"" + name + "Gone\"");
        std::filesystem::path dir = std::filesystem::path(files->getWritablePath()) / "layouts";
        std::filesystem::create_directories(dir);
        std::ofstream(dir / layout, std::ios::trunc) << text;
        std::vector<std::string> paths = files->getSearchPaths();
        paths.insert(paths.begin(), dir.string());
        files->setSearchPaths(paths);
        stage(charS);
    }

    /// Places the cuff (step `cuff`, armed): the busy flag clears 0.63 s
    /// later and the device takes its three taps; the home button then leads
    /// to `selection`.
    void placeTheCuffThenGoHome(Step cuff, Step taps, const char* selection) {
        waitFor(cuff);
        play(cuff);
        EXPECT_TRUE(scene->isBusy());
        game.advance(0.63 + 2 * game.frameInterval());
        EXPECT_FALSE(scene->isBusy());
        ASSERT_TRUE(armed(taps));
        tapTheDevice(taps);
        EXPECT_EQ(scene->deviceTaps(), 3);
        game.advance(3.0);
        game.tap(centreOf(scene->homeButton()));
        EXPECT_TRUE(game.advanceUntilScene(selection, 2));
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
};
