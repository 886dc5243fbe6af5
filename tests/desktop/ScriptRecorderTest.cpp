// The session script: commands land after the right number of frames, and a
// "wait" line runs exactly its frames on the headless host.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/base/Context.h"
#include "engine/scene/Director.h"
#include "hosts/desktop/ScriptRecorder.h"
#include "hosts/headless/HeadlessHost.h"
#include "hosts/headless/ScriptRunner.h"

namespace {

constexpr double kFrame = 1.0 / 30.0;

// One call to the recorder. ticksBefore is the number of frames that ran before the command, and
// input marks a command that takes a frame of its own when the script is played.
struct At {
    uint64_t ticksBefore;
    const char* command;
    bool input;
};

std::string tempFile(const char* name) { return (std::filesystem::temp_directory_path() / name).string(); }

// Writes a whole script through a recorder and returns the file's text. The inner block destroys
// the recorder before the file is opened for reading, so the text is compared only once the
// recorder is done with it.
std::string record(const std::vector<At>& commands, uint64_t finish) {
    std::string path = tempFile("clinic-recorder-test.scenario");
    {
        desktop::ScriptRecorder r;
        EXPECT_TRUE(r.open(path, kFrame, "header line"));
        for (const At& a : commands) r.at(a.ticksBefore, a.command, a.input);
        r.finish(finish);
    }
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    std::filesystem::remove(path);
    return text.str();
}

}  // namespace

TEST(ScriptRecorder, PlacesEachCommandAfterTheFramesThatRanBeforeIt) {
    const struct {
        const char* name;
        std::vector<At> commands;
        uint64_t finish;
        const char* body;
    } cases[] = {
        {"input on the first frames", {{0, "press 1 2", true}, {1, "release 1 2", true}}, 3,
         "press 1 2\nrelease 1 2\nwait 0.033333333\n"},
        {"a Java answer and an input before one frame, a capture after it",
         {{9, "java BannerVisibility true", false}, {9, "press 5 5", true}, {10, "capture a.png", false}}, 10,
         "wait 0.300000000\njava BannerVisibility true\npress 5 5\ncapture a.png\n"},
        {"frames between inputs", {{4, "press 0 0", true}, {34, "release 0 0", true}}, 35,
         "wait 0.133333333\npress 0 0\nwait 0.966666667\nrelease 0 0\n"},
        {"a command out of order stays where the script stands", {{5, "key back", true}, {2, "background", false}}, 6,
         "wait 0.166666667\nkey back\nbackground\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(record(c.commands, c.finish), std::string("# header line\n") + c.body);
    }
}

TEST(ScriptRecorder, AWaitLineRunsExactlyItsFramesOnTheHeadlessHost) {
    headless::HostOptions o;
    o.makeApp = headless::makeTestSceneApp;
    o.draw = false;
    headless::HeadlessHost host(o);
    ASSERT_TRUE(host.boot());
    engine::Director& d = host.context().director();
    // After an odd number of frames, so that the host's clock carries sums of
    // many frame lengths, not round numbers.
    host.advance(7 * kFrame);
    // The counts go from a single frame to about five minutes, since an error too small to matter
    // over one frame could add up to a lost or extra one over 9001. The host is shared by all
    // rounds, so its clock keeps growing and each round compares the frame count with its own
    // starting value.
    for (uint64_t frames : {1ull, 2ull, 29ull, 30ull, 31ull, 899ull, 9001ull}) {
        uint64_t before = d.getFrameCount();
        headless::ScriptRunner runner(host);
        EXPECT_EQ(runner.run(headless::parseScript(desktop::ScriptRecorder::waitLine(frames, kFrame))), 0);
        EXPECT_EQ(d.getFrameCount() - before, frames);
    }
}

TEST(ScriptRecorder, AFileThatCannotBeMadeRecordsNothing) {
    desktop::ScriptRecorder r;
    EXPECT_FALSE(r.open("/nonexistent-folder/x/session.scenario", kFrame, ""));
    EXPECT_FALSE(r.isOpen());
    // Both calls must be harmless on a recorder that never opened; the test passes by getting
    // through them.
    r.at(3, "press 1 1", true);
    r.finish(10);
}
