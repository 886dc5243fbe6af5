#pragma once
// The area-2 fracture care staged on the booted game, and a finger that plays
// its steps: press on the tool, move it onto its target one frame at a time,
// let go. Time moves only by the harness's frames (1/30 s); every touch takes
// one frame.
#include <gtest/gtest.h>

#include <string>

#include "game/fracture/GamePlaySceneFracture2.h"
#include "tests/game/kit/toolstep/ChainFinger.h"

using Frac2 = GamePlaySceneFracture2;

class Fracture2Test : public ChainFingerTest<Frac2> {
protected:
    engine::Node* target(Frac2::Step s) const { return scene->step(s).target; }

    /// When the next touch event is handled: the harness delivers it in the
    /// frame it runs next.
    double nextTouchTime() const { return game.time() + kFrame; }

    /// Arms step `s` at once, with its tool at home (a test of one step alone).
    void armAlone(Frac2::Step s) {
        ToolStep& st = scene->step(s);
        if (st.tool && st.kind != StepKind::TapCounter) st.tool->setPosition(st.home);
        scene->chain().arm(st);
        game.advance(0.1);
    }

    /// The finger point that puts the braces tool's collider centre on `spot`.
    engine::Vec2 colliderOn(const engine::Node* spot) {
        engine::Node* brTool = tool(Frac2::BracesTool);
        engine::Rect reach = scene->getChildRect(brTool, scene->step(Frac2::BracesTool).collider);
        engine::Vec2 off = engine::Vec2(reach.midX(), reach.midY()) - brTool->getPosition();
        return spot->getPosition() - off;
    }

    int played(const std::string& file, size_t from) const { return plays(file, from); }
};
