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
#include "support/ChainSceneTest.h"

using Step = GamePlaySceneTreatment3::Step;

class Treatment3Test : public ChainSceneTest<GamePlaySceneTreatment3> {
protected:
    double frame() const { return game.frameInterval(); }

    bool armed(Step s) { return scene->chain().isArmed(step(s)); }

    /// The steps armed now.
    std::vector<int> armedSteps() {
        std::vector<int> on;
        for (int s = 0; s < 17; ++s)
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

    /// How the finger plays each step, with the tool (or "parent/name") it
    /// takes and the target it takes it to, as the room names them.
    struct Play {
        StepKind kind;
        const char* tool;
        const char* target;
    };
    static Play playOf(Step s) {
        switch (s) {
            case Step::Weighing: return {StepKind::TimedTap, "weightMachine/btnM", nullptr};
            case Step::EyeDrops: return {StepKind::Rub, "eyeDrops", "dummyEye"};
            case Step::EyeMachine: return {StepKind::Drop, "eyeMachine", "dummyEye"};
            case Step::EyeExamination: return {StepKind::TimedTap, "eyeMachine", nullptr};
            case Step::Tube: return {StepKind::Rub, "tube", "dummyEye"};
            case Step::RednessRemover: return {StepKind::Rub, "redRemover", "dummyEye"};
            case Step::Injection: return {StepKind::Drop, "injection2", "dummyEye"};
            case Step::Cloth: return {StepKind::Rub, "cloth", "dummyEye"};
            case Step::GlassesParts: return {StepKind::Parts, "gridParts/partG", "zoomInGlasses"};
            case Step::GlassesChoice: return {StepKind::Choice, "gridGlasses/2", "zoomInGlasses"};
            case Step::Scanner: return {StepKind::Rub, "scanner", "dummyScanner"};
            case Step::Germs: return {StepKind::TapCounter, "zoomInStomach/germ", nullptr};
            case Step::CandyPicker: return {StepKind::CountedDrop, "picker2", "dummyCandy"};
            case Step::StomachTube: return {StepKind::Rub, "tubeS", "dummyCandy"};
            case Step::Stethoscope: return {StepKind::Rub, "stethoTool", "dummyTummy"};
            case Step::Syrup: return {StepKind::Rub, "syrup", "spoon"};
            case Step::Spoon: return {StepKind::Drop, "spoon", "dummyMouth"};
            default: ADD_FAILURE() << "no play for step " << int(s); return {StepKind::Drop, "", ""};
        }
    }
    engine::Node* tool(Step s) const { return node(playOf(s).tool); }
    engine::Node* target(Step s) const { return node(playOf(s).target); }

    /// The finger's part of step `s` once it is armed. Returns the move events
    /// a rub took (0 for other steps).
    int play(Step s) {
        const Play p = playOf(s);
        switch (p.kind) {
            case StepKind::TimedTap:
                tapCentre(game, tool(s));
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
            case StepKind::TapCounter: {
                std::vector<engine::Node*> germs;
                for (int k = 1; k <= 4; ++k) germs.push_back(node(p.tool + std::to_string(k)));
                tapEach(germs);
                return 0;
            }
            case StepKind::Parts:
                // Any order: not the row's.
                for (int k : {3, 1, 5, 2, 4}) dragInto(node(p.tool + std::to_string(k)), target(s));
                return 0;
            case StepKind::Choice:
                dragInto(tool(s), target(s));
                tapCentre(game, node("gridGlasses", "tickBtn"));
                return 0;
            default:
                ADD_FAILURE() << "the finger cannot play a step of kind " << int(p.kind);
                return 0;
        }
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
        int moves = rubUntilDone(game, scene->chain(), step(s), tool(s), target(s), maxMoves);
        game.release(centreOf(target(s)));
        return moves;
    }

    void dropOnTarget(Step s) { dragInto(tool(s), target(s)); }
    void dragInto(engine::Node* from, engine::Node* to) { dragOnto(game, from, to); }
};
