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
#include "tests/game/kit/toolstep/ChainFinger.h"

using Treat2 = GamePlaySceneTreatment2;

class Treatment2Test : public ChainFingerTest<Treat2> {
protected:
    static bool hasPrefix(const std::vector<std::string>& files, const std::string& prefix) {
        return std::any_of(files.begin(), files.end(), [&](const std::string& f) { return f.rfind(prefix, 0) == 0; });
    }
    static int countOf(const std::vector<std::string>& files, const std::string& file) {
        return int(std::count(files.begin(), files.end(), file));
    }

    /// Whether a touch at `p` gets past the frame's gate and busy flag.
    bool touchTaken(engine::Vec2 p) { return claims(game, scene, p); }
};
