#pragma once
// What the tests of the chain scenes (the test chain scene, the treatment and
// fracture scenes of areas 2 to 4) share: a host that draws nothing, looks at
// the sound log, and a finger that plays a step the way a child does; the
// eating and pet-bar tests use its host and sound looks too. Time moves only
// by the harness's frames; every touch takes one frame.
#include <string>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/timeline/LayoutLoader.h"
#include "game/kit/ToolStep.h"
#include "support/GameHarness.h"
#include "support/StagedScene.h"

/// Host options for tests that look at no picture: nothing is drawn, so a
/// whole chain runs quickly.
inline headless::HostOptions undrawnHost() {
    headless::HostOptions o;
    o.draw = false;
    return o;
}

/// The game's sound log read by the looks of SceneLooks.h.
inline size_t audioMark(const GameHarness& game) { return audioMark(game.audio()); }
inline std::vector<std::string> effectsSince(const GameHarness& game, size_t from) {
    return effectsSince(game.audio(), from);
}

/// How often `file` was started from audio event `from` on.
inline int plays(const GameHarness& game, const std::string& file, size_t from = 0) {
    int n = 0;
    for (const std::string& played : effectsSince(game, from))
        if (played == file) ++n;
    return n;
}

/// Presses on `tool` and moves onto `target`'s centre until `step` is no
/// longer armed or `maxMoves` moves were made; the finger stays down. Returns
/// the moves made.
inline int rubUntilDone(GameHarness& game, const ToolChain& chain, const ToolStep& step, const engine::Node* tool,
                        const engine::Node* target, int maxMoves) {
    game.press(centreOf(tool));
    int moves = 0;
    while (moves < maxMoves && chain.isArmed(step)) {
        game.move(centreOf(target));
        ++moves;
    }
    return moves;
}
/// The same with the step's own tool and target.
inline int rubUntilDone(GameHarness& game, const ToolChain& chain, const ToolStep& step, int maxMoves) {
    return rubUntilDone(game, chain, step, step.tool, step.target, maxMoves);
}

/// Presses on `from`, moves once onto `to` and lets go there.
inline void dragOnto(GameHarness& game, const engine::Node* from, const engine::Node* to) {
    game.press(centreOf(from));
    game.move(centreOf(to));
    game.release(centreOf(to));
}

/// Fails for every node or animation `audit` saw looked up and missing, and
/// for every effect played whose file does not ship.
inline void expectEverythingShips(const GameHarness& game, const engine::LayoutAudit& audit) {
    for (const engine::LayoutAudit::Miss& miss : audit.misses())
        ADD_FAILURE() << "'" << miss.file << "' lacks '" << miss.name << "'";
    for (const engine::AudioEvent& e : game.audio().events())
        if (e.kind == engine::AudioEvent::Kind::PlayEffect) {
            EXPECT_FALSE(e.path.empty()) << e.file << " does not ship";
        }
}
