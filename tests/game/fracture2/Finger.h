#pragma once
// The area-2 fracture care staged on the booted game, and a finger that plays
// its steps: press on the tool, move it onto its target one frame at a time,
// let go. Time moves only by the harness's frames (1/30 s); every touch takes
// one frame.
#include <gtest/gtest.h>

#include <string>

#include "game/fracture/GamePlaySceneFracture2.h"
#include "support/ChainFinger.h"

using Frac2 = GamePlaySceneFracture2;

class Fracture2Test : public ChainFingerTest<Frac2> {
protected:
    /// Stages the scene for "charS" = `patient`, whose injection target the finger aims at.
    Frac2* stage(int patient) {
        staged = patient;
        return ChainFingerTest::stage(patient);
    }

    /// The tool of each step the finger plays, and its target, by the room's names.
    engine::Node* tool(Frac2::Step s) const override {
        switch (s) {
            case Frac2::Torch: return node("torch");
            case Frac2::Picker: return node("picker");
            case Frac2::Magnifier: return node("magnifier");
            case Frac2::TongueCleaner: return node("tongueCleaner");
            case Frac2::CrackRemover: return node("crackRemover");
            case Frac2::Cream: return node("cream");
            case Frac2::RedRemover: return node("redRemover");
            case Frac2::Cream2: return node("cream2");
            case Frac2::HoleRemover: return node("holeRemover");
            case Frac2::Braces: return node("braces");
            case Frac2::BracesTool: return node("brTool");
            case Frac2::Syrup: return node("syrup");
            case Frac2::Spoon: return node("spoon");
            case Frac2::Injection: return node("injection");
            default: ADD_FAILURE() << "no tool for step " << int(s); return nullptr;
        }
    }
    engine::Node* target(Frac2::Step s) const override {
        switch (s) {
            case Frac2::Torch: return node("torch_0");
            case Frac2::Magnifier:
            case Frac2::TongueCleaner:
            case Frac2::Braces: return node("dummyTeeth");
            case Frac2::CrackRemover: return node("dummyCrack");
            case Frac2::Cream:
            case Frac2::RedRemover: return node("dummyCream");
            case Frac2::Cream2:
            case Frac2::HoleRemover: return node("dummyCream2");
            case Frac2::Syrup: return node("spoon");
            case Frac2::Spoon: return node("dummyMouth");
            case Frac2::Injection: return node("dummyInj" + std::to_string(staged));
            default: ADD_FAILURE() << "no target for step " << int(s); return nullptr;
        }
    }

    /// When the next touch event is handled: the harness delivers it in the
    /// frame it runs next.
    double nextTouchTime() const { return game.time() + kFrame; }

    /// Arms step `s` at once, with its tool at home (a test of one step alone).
    void armAlone(Frac2::Step s) {
        ToolStep& st = scene->step(s);
        if (st.kind != StepKind::TapCounter) tool(s)->setPosition(st.home);
        scene->chain().arm(st);
        game.advance(0.1);
    }

    /// The finger point that puts the braces tool's collider centre on `spot`.
    engine::Vec2 colliderOn(const engine::Node* spot) {
        engine::Node* brTool = tool(Frac2::BracesTool);
        engine::Rect reach = scene->getChildRect(brTool, node("brTool", "bracesCollider"));
        engine::Vec2 off = engine::Vec2(reach.midX(), reach.midY()) - brTool->getPosition();
        return spot->getPosition() - off;
    }

    int played(const std::string& file, size_t from) const { return plays(file, from); }

    int staged = 0;
};
