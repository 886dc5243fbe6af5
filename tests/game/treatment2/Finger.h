#pragma once
// The area-2 treatment staged on the booted game, and a finger that plays its
// steps the way a child does: press on the tool, move it onto its target one
// frame at a time, let go. Time moves only by the harness's frames (1/30 s);
// every touch takes one frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/base/Context.h"
#include "engine/scene/Director.h"
#include "game/treatment/GamePlaySceneTreatment2.h"
#include "hosts/headless/SceneQuery.h"
#include "support/ChainFinger.h"

using Treat2 = GamePlaySceneTreatment2;

class Treatment2Test : public ChainFingerTest<Treat2> {
protected:
    static bool hasPrefix(const std::vector<std::string>& files, const std::string& prefix) {
        return std::any_of(files.begin(), files.end(), [&](const std::string& f) { return f.rfind(prefix, 0) == 0; });
    }
    static int countOf(const std::vector<std::string>& files, const std::string& file) {
        return int(std::count(files.begin(), files.end(), file));
    }

    /// Stages the scene for "charS" = `patient`, which the finger's foot zones follow.
    Treat2* stage(int patient) {
        staged = patient;
        return ChainFingerTest::stage(patient);
    }

    /// Whether a touch at `p` gets past the frame's gate and busy flag.
    bool touchTaken(engine::Vec2 p) { return claims(game, scene, p); }

    /// The tool of each step the finger plays, and its target, by the room's
    /// names; the foot's zones carry the patient's number.
    engine::Node* tool(Treat2::Step s) const override {
        switch (s) {
            case Treat2::Ribbon: return node("scissor");
            case Treat2::Splinters: return node("picker");
            case Treat2::Bees: return node("spray");
            case Treat2::Honey: return node("honeyTool");
            case Treat2::Redness: return node("bowl", "redRemover");
            case Treat2::Scanner: return node("scanner");
            case Treat2::Capsule: return node("capsule");
            case Treat2::Ear: return node("earCleaner");
            case Treat2::Nail: return node("scissor2");
            case Treat2::Bandage: return node("bandage");
            case Treat2::Scratch: return node("cotton");
            case Treat2::Dot: return node("cotton2");
            case Treat2::Cuff: return node("bpTool");
            default: ADD_FAILURE() << "no tool for step " << int(s); return nullptr;
        }
    }
    engine::Node* target(Treat2::Step s) const override {
        const std::string patient = std::to_string(staged);
        switch (s) {
            case Treat2::Ribbon: return node("dummyRibbon");
            case Treat2::Bees:
            case Treat2::Honey:
            case Treat2::Redness: return node("dummyBees");
            case Treat2::Scanner: return node("dummyScanner");
            case Treat2::Capsule: return node("dummyCapsule");
            case Treat2::Ear: return node("dummyEar");
            case Treat2::Nail:
            case Treat2::Bandage: return node("dummyNail" + patient);
            case Treat2::Scratch: return node("dummyScratch" + patient);
            case Treat2::Dot: return node("dummyScratchDot" + patient);
            case Treat2::Cuff: return node("dummyBp");
            default: ADD_FAILURE() << "no target for step " << int(s); return nullptr;
        }
    }

    int staged = 0;
};
