/*
 * Plays short scripts against the host's test scene and judges them by what the game recorded. The
 * fixture boots a fresh game before each test, and run() parses the text, plays it and returns 0
 * when everything held, else 1. Tests then read the events, settings, clock and scene names left
 * behind. The game and its events live on between runs within one test, so a test that counts
 * events after a second run clears them first.
 */
#include "TestSceneHarness.h"

#include "engine/base/Context.h"
#include "engine/scene/Director.h"

TEST_F(TestSceneTest, ABadLineStopsTheScriptBeforeAnythingRuns) {
    EXPECT_EQ(run("tap-node bg/hut_0\n"
                  "wait 1\n"
                  "tap 1 2 3\n"),
              1);
    EXPECT_EQ(linesOf("error"), std::vector<int>{3});
    // Hut 0 would have stored "0" here, so the empty text shows that the tap did not happen.
    EXPECT_EQ(game->setting("pressed"), "");
    EXPECT_EQ(game->time(), 0);
}

TEST_F(TestSceneTest, ANodePathThatFindsNothingEndsTheRunAtItsLine) {
    EXPECT_EQ(run("tap-node bg/hut_0\n"
                  "tap-node bg/hut_9\n"
                  "tap-node bg/hut_1\n"),
              1);
    EXPECT_EQ(linesOf("error"), std::vector<int>{2});
    // The message has to give both the path that was looked for and the scene it was looked for
    // in.
    std::string message = game->events().events("error")[0].text("message");
    EXPECT_NE(message.find("bg/hut_9"), std::string::npos) << message;
    EXPECT_NE(message.find("HostTestScene"), std::string::npos) << message;
    EXPECT_EQ(game->setting("pressed"), "0");  // the third line never ran
    // Only the line after the failing one counts as skipped: 3 lines less the 2 reached.
    EXPECT_EQ(game->events().events("end")[0].number("skipped"), 1);
}

// After a tap on hut 1 each row's line passes or fails; the failing ones are
// reported with their line and the run goes on to the end.
TEST_F(TestSceneTest, ExpectationsPassOrFailWithTheirLine) {
    struct Row {
        const char* line;
        bool passes;
        // What the "fail" event must report as found; left empty for rows that pass.
        const char* actual;
    };
    // Several rows pin tolerances. Hut 1 stands at 450 350, so 452 350 fails by default, while 452
    // 349 passes with a tolerance of 2. A scale of 1 equals 1.0004 but not 1.01. A sound matches
    // by its full path or by its file name, not by any ending, so "ounds/tap.mp3" fails. The gate
    // line between the sound lines starts a new stretch, which no longer holds the tap's sound;
    // the order of those rows therefore matters.
    const Row rows[] = {
        {"expect scene HostTestScene", true, ""},
        {"expect scene MainMenu", false, "HostTestScene"},
        {"expect setting pressed 1", true, ""},
        {"expect setting pressed 2", false, "1"},
        {"expect setting nothing 0", false, "<absent>"},
        {"expect node bg/hut_1 visible", true, ""},
        {"expect node bg/door hidden", true, ""},
        {"expect node bg/door visible", false, "hidden"},
        {"until scene HostTestScene 1", true, ""},
        {"until scene HostTestNext 0.5", false, "HostTestScene"},
        {"expect node bg/hut_1 at 450 350", true, ""},
        {"expect node bg/hut_1 at 452 350", false, "at 450 350"},
        {"expect node bg/hut_1 at 452 349 2", true, ""},
        {"expect node bg/hut_1 opacity = 255", true, ""},
        {"expect node bg/hut_1 opacity < 255", false, "255"},
        {"expect node bg/hut_1 opacity <= 255", true, ""},
        {"expect node bg/hut_1 scale >= 1", true, ""},
        {"expect node bg/hut_1 scale > 1", false, "1"},
        {"expect node bg/hut_1 scale = 1.0004", true, ""},
        {"expect node bg/hut_1 scale = 1.01", false, "1"},
        // The tap's sound; lines next to each other look at one stretch.
        {"expect sound sounds/tap.mp3", true, ""},
        {"expect sound tap.mp3", true, ""},
        {"expect sound ounds/tap.mp3", false, "not played"},
        {"expect no sound sounds/tap.mp3", false, "played"},
        {"expect gate open", true, ""},
        {"expect no sound tap.mp3", true, ""},
        {"expect sound tap.mp3", false, "not played"},
    };
    // Both scripts begin with the tap, which the pressed and sound rows depend on.
    std::string passing = "tap-node bg/hut_1\n", all = passing;
    std::vector<int> failingLines;
    std::vector<std::string> actuals;
    for (const Row& r : rows) {
        all += std::string(r.line) + "\n";
        if (r.passes) {
            passing += std::string(r.line) + "\n";
        } else {
            failingLines.push_back(static_cast<int>(&r - rows) + 2);
            actuals.push_back(r.actual);
        }
    }
    EXPECT_EQ(run(passing), 0);
    EXPECT_TRUE(linesOf("fail").empty());

    // Drops the first run's events, so that the fail list and events("end")[0] belong to the
    // second run.
    game->events().clear();
    EXPECT_EQ(run(all), 1);
    EXPECT_EQ(linesOf("fail"), failingLines);
    auto fails = game->events().events("fail");
    // The check on the line numbers does not stop the test, so both sizes are tested to keep a
    // mismatch from reading past either list.
    for (size_t i = 0; i < fails.size() && i < actuals.size(); ++i)
        EXPECT_EQ(fails[i].text("actual"), actuals[i]) << fails[i].text("command");
    EXPECT_EQ(game->events().events("end")[0].number("failures"), static_cast<double>(failingLines.size()));
}

// A long word is quoted cut wherever a report repeats it, as the command is:
// in what a failed expectation wanted or found, and in an error's message.
TEST_F(TestSceneTest, ReportsCutEveryLongValueTheyQuote) {
    // Long enough to need cutting, yet under the parser's line bound of 16384 bytes, so the word
    // gets through parsing and reaches the reports.
    const std::string word(8000, 'w');
    struct Row {
        std::string script;
        const char* kind;
        const char* field;
    };
    // The long word reaches the report by different roads: as the wanted value, as a stored
    // setting that is then found, and inside the error messages for a node path and an output
    // file.
    const Row rows[] = {
        {"expect scene " + word + "\n", "fail", "expected"},
        {"expect setting pressed " + word + "\n", "fail", "expected"},
        {"java-set pressed " + word + "\nexpect setting pressed 1\n", "fail", "actual"},
        {"tap-node bg/" + word + "\n", "error", "message"},
        {"capture /nowhere/" + word + ".png\n", "error", "message"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.kind) + " " + r.field + ": " + r.script.substr(0, 30));
        game->events().clear();
        EXPECT_EQ(run(r.script), 1);
        auto events = game->events().events(r.kind);
        ASSERT_EQ(events.size(), 1u);
        std::string value = events[0].text(r.field);
        EXPECT_NE(value.find("wwww"), std::string::npos) << "the value is quoted";
        EXPECT_NE(value.find("..."), std::string::npos) << "and cut";
        // The other fields are held to the same limit, since the command repeats the long word as
        // well.
        for (const char* field : {"command", "expected", "actual", "message"})
            EXPECT_LE(events[0].text(field).size(), headless::kMaxQuoteBytes + 3) << field;
    }
}

// wait runs whole frames of the director's interval, the last one ending at
// or just past the time asked for: float sums must not add a frame.
TEST_F(TestSceneTest, WaitRunsWholeFrames) {
    headless::HostOptions options = testSceneOptions();
    options.draw = false;  // only frames are counted
    // Replaces the game SetUp booted, because the drawing option is passed in when the game is
    // made.
    start(options);
    struct Row {
        double seconds;
        uint64_t frames;
    };
    // At 30 frames a second 0.05 s is 1.5 frames and rounds up to 2, while 0.4 s is exactly 12 and
    // must not become 13 through rounding error.
    const Row rows[] = {{0, 0}, {1.0 / 30, 1}, {0.05, 2}, {0.4, 12}, {1.0, 30}, {10.0, 300}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.seconds);
        // The same game runs through all the rows, so each one counts from where the last one
        // stopped.
        uint64_t before = game->context().director().getFrameCount();
        game->advance(r.seconds);
        EXPECT_EQ(game->context().director().getFrameCount() - before, r.frames);
    }
}

TEST_F(TestSceneTest, UntilSceneStopsOnTheFrameTheSceneStarts) {
    EXPECT_EQ(run("tap-node bg/hut_2\n"
                  "until scene HostTestNext 5\n"),
              0);
    EXPECT_EQ(game->sceneRoad(), (std::vector<std::string>{"HostTestScene", "HostTestNext"}));
    // Not a frame more than it took.
    EXPECT_NEAR(game->time(), game->events().events("scene").back().time(), 1e-4);
    // The 5 seconds are only a limit; the wait has to end as soon as the scene starts.
    EXPECT_LT(game->time(), 0.5);
}

TEST_F(TestSceneTest, AnExitRequestEndsTheRunAndSkipsTheRest) {
    // Leaving through the exit node is a normal end, so the status is 0. The last line would fail
    // if it were played, and it is counted as skipped instead.
    EXPECT_EQ(run("tap-node bg/hut_2\n"
                  "until scene HostTestNext\n"
                  "wait 0.5\n"
                  "tap-node exit\n"
                  "expect scene Nowhere\n"),
              0);
    EXPECT_TRUE(game->exitRequested());
    EXPECT_EQ(game->events().events("exit").size(), 1u);
    EXPECT_EQ(game->events().events("end")[0].number("skipped"), 1);
    // Once an exit has been requested, asking for another second must leave the clock where it is.
    double t = game->time();
    game->advance(1);
    EXPECT_EQ(game->time(), t);
}

TEST_F(TestSceneTest, DumpWritesTheSceneTree) {
    EXPECT_EQ(run("dump\n"), 0);
    auto dumps = game->events().events("dump");
    ASSERT_EQ(dumps.size(), 1u);
    std::string line = dumps[0].toLine();
    // The fragments are matched as raw text, so the door's class must directly follow its name in
    // the output.
    for (const char* part : {"\"class\":\"HostTestScene\"", "\"name\":\"hut_2\"", "\"name\":\"door\",\"class\":\"TestBox\""})
        EXPECT_NE(line.find(part), std::string::npos) << part << " in " << line;
}
