#pragma once
// A staged chain scene (ChainSceneTest) and a finger that plays its steps:
// press on the tool, move it onto its target one frame at a time, let go.
// Time moves only by the harness's frames (1/30 s); every touch takes one
// frame.
#include <string>
#include <vector>

#include "support/ChainSceneTest.h"

template <class Scene>
class ChainFingerTest : public ChainSceneTest<Scene> {
protected:
    using Base = ChainSceneTest<Scene>;
    using typename Base::Step;
    using Base::game;
    using Base::introStart;
    using Base::scene;

    static constexpr double kFrame = 1.0 / 30;
    /// A point on nothing the scene takes.
    static constexpr engine::Vec2 kEmpty{900, 30};

    /// Stages the scene for "charS" = `patient`; t0 is when its intro ran.
    Scene* stage(int patient) {
        Base::stage(patient);
        t0 = introStart;
        return scene;
    }

    /// The step's tool and its target: the scene's own record, unless the
    /// test names them itself.
    virtual engine::Node* tool(Step s) const { return scene->step(s).tool; }
    virtual engine::Node* target(Step s) const { return scene->step(s).target; }
    static engine::Vec2 centre(const engine::Node* n) { return centreOf(n); }

    bool untilArmed(Step s, double timeout = 8) {
        return game.advanceUntil([&] { return scene->isArmed(s); }, timeout);
    }
    /// Until the step is armed, then until the tools sliding in with it have
    /// arrived (every slide takes 0.5 s at most) and its pulse has passed its
    /// first wait.
    bool settle(Step s) {
        if (!untilArmed(s)) return false;
        game.advance(0.6);
        return true;
    }

    /// Presses on the step's tool and moves onto its target until the step is
    /// disarmed or `maxMoves` moves were made; then lets go. Returns the moves.
    int rub(Step s, int maxMoves = 400) {
        int moves = rubUntilDone(game, scene->chain(), scene->step(s), tool(s), target(s), maxMoves);
        game.release(centre(target(s)));
        return moves;
    }
    /// Carries the step's tool onto its target and lets go there.
    void dropOnTarget(Step s) { dragOnto(game, tool(s), target(s)); }

    /// The effect files played from audio event `from` on.
    std::vector<std::string> effectsSince(size_t from) const { return ::effectsSince(game, from); }

    double t0 = 0;
};
