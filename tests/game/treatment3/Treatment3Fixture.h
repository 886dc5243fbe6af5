#pragma once
// The area-3 treatment staged on the booted game, and a scripted finger that
// plays each step the way a player does: taps, drags onto the target, rubs
// until the step is done. Time moves only by the harness's frames (1/30 s);
// every touch takes one frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "game/treatment/GamePlaySceneTreatment3.h"
#include "tests/game/kit/toolstep/ChainSceneTest.h"

using Step = GamePlaySceneTreatment3::Step;

class Treatment3Test : public ChainSceneTest<GamePlaySceneTreatment3> {
protected:
    double frame() const { return game.frameInterval(); }

    bool armed(Step s) { return scene->chain().isArmed(step(s)); }

    /// The steps armed now.
    std::vector<int> armedSteps() {
        std::vector<int> on;
        for (int s = 0; s < GamePlaySceneTreatment3::kStepCount; ++s)
            if (armed(Step(s))) on.push_back(s);
        return on;
    }

    /// Runs until `s` is armed, expects it to be the only armed step, then lets
    /// the tools and panels that slid in with it come to rest.
    void waitFor(Step s, double timeout = 20) {
        ASSERT_TRUE(game.advanceUntil([&] { return armed(s); }, timeout)) << step(s).name << " never armed";
        EXPECT_EQ(armedSteps(), std::vector<int>{int(s)}) << "arming " << step(s).name;
        game.advance(0.6);
    }

    /// The finger's part of step `s` once it is armed. Returns the move events
    /// a rub took (0 for other steps).
    int play(Step s) {
        const ToolStep& st = step(s);
        switch (st.kind) {
            case StepKind::TimedTap:
                game.tap(centreOf(st.tool));
                return 0;
            case StepKind::Rub:
                return rub(s);
            case StepKind::Drop:
                dropOnTarget(s);
                return 0;
            case StepKind::CountedDrop:
                for (int drop = 0; drop < 4; ++drop) {
                    if (drop > 0) {
                        EXPECT_TRUE(game.advanceUntil([&] { return armed(s); }, 5));
                    }
                    dropOnTarget(s);
                }
                return 0;
            case StepKind::TapCounter:
                tapEach(st.targets);
                return 0;
            case StepKind::Parts:
                // Any order: not the row's.
                for (int k : {2, 0, 4, 1, 3}) dragInto(st.parts[size_t(k)].part, st.target);
                return 0;
            case StepKind::Choice:
                dragInto(st.targets[2], st.target);
                game.tap(centreOf(st.tick));
                return 0;
            case StepKind::SpotRub:
                ADD_FAILURE() << "no spot rub in this chain";
                return 0;
        }
        return 0;
    }

    /// Every step before `s`, in order.
    void playUpTo(Step s) {
        for (int k = 0; k < int(s); ++k) {
            waitFor(Step(k));
            play(Step(k));
        }
    }

    /// Presses on the tool and moves onto its target until the step is done
    /// (at most `maxMoves`), then lifts the finger; returns the moves made.
    int rub(Step s, int maxMoves = 400) {
        int moves = rubUntilDone(game, scene->chain(), step(s), maxMoves);
        game.release(centreOf(step(s).target));
        return moves;
    }

    void dropOnTarget(Step s) { dragInto(step(s).tool, step(s).target); }
    void dragInto(engine::Node* from, engine::Node* to) { dragOnto(game, from, to); }
};
