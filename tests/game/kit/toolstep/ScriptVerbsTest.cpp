// The headless host's finger verbs (press-node, move-node, rub, release-here)
// played as a scenario writer does, by node names, on the test chain scene.
#include "game/kit/toolstep/ChainFixture.h"
#include "hosts/headless/ScriptRunner.h"

namespace {

class ScriptVerbsTest : public ChainTest {
protected:
    int run(const std::string& text) {
        headless::ScriptRunner runner(game);
        return runner.run(headless::parseScript(text));
    }
    /// "rub S" for exactly `moves` move events of the director's frame.
    static std::string rubLine(int moves) { return "rub " + std::to_string((moves + 0.25) * kFrame) + "\n"; }
};

// The rub step (0.01 a move) is done at its 102nd move event: one from
// move-node and 101 from rub. A rub one event short leaves it armed with the
// finger still down on the tool.
TEST_F(ScriptVerbsTest, ARubByNodeNamesCompletesOnTheMoveEventTheStepNeeds) {
    ToolChain& chain = scene->chain();
    chain.arm(*scene->rub);
    ASSERT_EQ(run("press-node rubTool\nmove-node rubZone\n" + rubLine(100)), 0);
    EXPECT_TRUE(chain.isArmed(*scene->rub));
    EXPECT_TRUE(chain.isHeld(*scene->rub));
    EXPECT_TRUE(game.fingerDown());
    EXPECT_EQ(game.fingerPoint(), centre(scene->node("rubZone")));  // the rub ends where it began

    ASSERT_EQ(run(rubLine(1)), 0);
    EXPECT_FALSE(chain.isArmed(*scene->rub));
    EXPECT_EQ(scene->done().back(), "rub");
    ASSERT_EQ(run("release-here\n"), 0);
    EXPECT_FALSE(game.fingerDown());
}

// move-node over S seconds is one move a frame along the line: the drop
// step's tool follows the finger and lands where the last move ends.
TEST_F(ScriptVerbsTest, MoveNodeOverSecondsIsOneMoveAFrameEndingOnTheNode) {
    scene->chain().arm(*scene->drop);
    game.advance(0.6);
    uint64_t before = game.context().director().getFrameCount();
    ASSERT_EQ(run("press-node dropTool\nmove-node dropZone 0.5\n"), 0);
    EXPECT_EQ(game.context().director().getFrameCount() - before, 1u + 15u);
    EXPECT_EQ(game.fingerPoint(), centre(scene->node("dropZone")));
    ASSERT_EQ(run("release-here\n"), 0);
    EXPECT_FALSE(scene->chain().isArmed(*scene->drop));
}

// Each line that cannot be carried out is an error with its line number, the
// run ends there with status 1 and the lines after it do not run.
TEST_F(ScriptVerbsTest, AFingerInTheWrongStateOrAMissingNodeIsAnErrorAtItsLine) {
    struct Row {
        const char* script;
        int line;
        const char* message;
    };
    const Row rows[] = {
        {"move-node rubZone\nwait 1\n", 1, "no finger is down"},
        {"wait 0.1\nrub 1\n", 2, "no finger is down"},
        {"release-here\n", 1, "no finger is down"},
        {"release\n", 1, "no finger is down"},
        {"press-node rubTool\nrelease-here\nmove-node rubZone\n", 3, "no finger is down"},
        {"press-node rubTool\npress-node dropTool\n", 2, "the finger is already down"},
        {"press-node noSuchTool\n", 1, "no node 'noSuchTool' in ChainScene"},
        {"press-node rubTool\nmove-node rubZone/deeper\n", 2, "no node 'rubZone/deeper'"},
        {"expect node noSuchTool opacity = 255\n", 1, "no node 'noSuchTool'"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.script);
        game.events().clear();
        double t = game.time();
        EXPECT_EQ(run(r.script), 1);
        auto errors = game.events().events("error");
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].number("line"), r.line);
        EXPECT_NE(errors[0].text("message").find(r.message), std::string::npos) << errors[0].text("message");
        EXPECT_LT(game.time() - t, 0.5) << "a line after the error ran";
        game.releaseHeld();
    }
}

}  // namespace
