#include <cstdio>
#include <thread>

#include "TestSceneHarness.h"
#include "engine/platform/PhotoAlbum.h"
#include "engine/scene/Node.h"
#include "hosts/headless/SceneQuery.h"

// Touches go in as design points, through the view's exact-fit mapping, and
// the game converts them back: on any screen a tap at a hut's centre lands on
// that hut, and the frame shows the hut's colour at the same place.
TEST(HostMappingTest, DesignPointsLandOnTheSameNodeOnEveryScreen) {
    const engine::Size screens[] = {{960, 640}, {480, 480}, {1366, 768}, {2048, 1536}, {640, 960}};
    const engine::Color4B colours[3] = {{220, 40, 40, 255}, {40, 200, 40, 255}, {40, 40, 220, 255}};
    for (engine::Size screen : screens) {
        SCOPED_TRACE(::testing::Message() << screen.width << "x" << screen.height);
        GameHarness game(testSceneOptions(screen));
        ASSERT_TRUE(game.boot());
        for (int hut = 0; hut < 3; ++hut) {
            engine::Vec2 centre = headless::nodeCentre(*game.node("bg/hut_" + std::to_string(hut)));
            engine::Vec2 next = headless::nodeCentre(*game.node("bg/hut_" + std::to_string((hut + 1) % 3)));
            game.press(centre.x, centre.y);
            game.release(next.x, next.y);
            EXPECT_EQ(game.setting("pressed"), std::to_string(hut));
            EXPECT_EQ(game.setting("released"), std::to_string((hut + 1) % 3));
            game.tap(5, 5);
            EXPECT_EQ(game.setting("pressed"), "-1");

            engine::Image frame = game.frame();
            ASSERT_EQ(frame.width, static_cast<int>(screen.width));
            ASSERT_EQ(frame.height, static_cast<int>(screen.height));
            engine::Vec2 px = game.toView(centre);
            EXPECT_EQ(frame.at(static_cast<int>(px.x), static_cast<int>(px.y)), colours[hut]);
        }
    }
}

TEST_F(TestSceneTest, DragMovesEveryFrameAlongTheLine) {
    ASSERT_TRUE(game->dragNode("bg/hut_0", "bg/hut_1", 0.5));
    EXPECT_EQ(game->setting("pressed"), "0");
    EXPECT_EQ(game->setting("released"), "1");
    EXPECT_EQ(game->setting("moves"), "15");
}

TEST_F(TestSceneTest, ACaptureIsReportedWrittenOnlyWhenTheWholeFileIs) {
    struct Case {
        std::string path;
        bool ok;
        const char* error;
    };
    const std::string dir = game->dataDir();
    for (const Case& c : {Case{dir + "shot.png", true, ""}, Case{"/dev/full", false, "not a regular file"},
                          Case{dir + "missing/shot.png", false, "No such file"}}) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(game->capture(c.path), c.ok);
        auto captures = game->events().events("capture");
        ASSERT_FALSE(captures.empty());
        EXPECT_EQ(captures.back().toLine().find("\"ok\":true") != std::string::npos, c.ok);
        EXPECT_NE(captures.back().text("error").find(c.error), std::string::npos) << captures.back().toLine();
    }
}

TEST_F(TestSceneTest, CancelReachesTheGame) {
    game->press({150, 150});
    game->cancel({150, 150});
    EXPECT_EQ(game->setting("cancelled"), "true");
    EXPECT_EQ(game->setting("released"), "");
}

// A relaunch is the app closed and opened again: same store, the Java side's
// answers, the date and the draws not taken yet stay; the run time goes on.
TEST_F(TestSceneTest, RelaunchKeepsTheStoreAndTheWorld) {
    EXPECT_EQ(game->setting("banner"), "0");
    EXPECT_EQ(game->setting("day"), "0");  // 2024-01-01 by default
    EXPECT_EQ(run("java GetBannerHeight 90\n"
                  "random 42 17\n"
                  "date 2024-03-01\n"
                  "wait 1\n"
                  "relaunch\n"),
              0);
    EXPECT_EQ(game->setting("launches"), "2");
    EXPECT_EQ(game->setting("banner"), "90");
    EXPECT_EQ(game->setting("day"), "60");
    game->tapNode("bg/hut_1");
    EXPECT_EQ(game->setting("draw"), "42");
    EXPECT_EQ(game->sceneRoad(), (std::vector<std::string>{"HostTestScene", "HostTestScene"}));
    EXPECT_GT(game->time(), 1.0);

    EXPECT_EQ(run("java-missing GetBannerHeight\nrelaunch\n"), 0);
    EXPECT_EQ(game->setting("banner"), "-1");
    EXPECT_EQ(game->setting("draw"), "42");
    game->tapNode("bg/hut_1");
    EXPECT_EQ(game->setting("draw"), "17");
}

TEST(HostHttpTest, TheNextRequestCompletesAsScripted) {
    struct Row {
        const char* script;
        const char* stored;
    };
    const Row rows[] = {{"http 204\n", "204"}, {"http none\n", "-2"}, {"", "-1"}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.script);
        GameHarness game(testSceneOptions());
        ASSERT_TRUE(game.boot());
        headless::ScriptRunner runner(game);
        EXPECT_EQ(runner.run(headless::parseScript(std::string(r.script) +
                                                   "tap-node bg/hut_2\n"
                                                   "until scene HostTestNext 1\n"
                                                   "wait 0.2\n")),
                  0);
        EXPECT_EQ(game.setting("http"), r.stored);
    }
}

// Messages and settings from the Java side come from a thread of its own.
TEST(HostJavaThreadTest, MessagesAndSettingsArriveFromAnotherThread) {
    std::thread::id entryThread;
    std::string received;
    headless::HostOptions options = testSceneOptions();
    options.messageEntry = [&](const std::string& json) {
        entryThread = std::this_thread::get_id();
        received = json;
    };
    GameHarness game(std::move(options));
    ASSERT_TRUE(game.boot());
    headless::ScriptRunner runner(game);
    EXPECT_EQ(runner.run(headless::parseScript("message {\"calling_method_name\":\"x\"}\n"
                                               "java-set promo hello # world\n")),
              0);
    EXPECT_EQ(received, "{\"calling_method_name\":\"x\"}");
    EXPECT_NE(entryThread, std::this_thread::get_id());
    EXPECT_NEAR(game.time(), 1.0 / 30, 1e-9);  // one frame delivers the message
    EXPECT_EQ(game.setting("promo"), "hello # world");
    auto sets = game.events().events("set");
    ASSERT_FALSE(sets.empty());
    EXPECT_EQ(sets.back().text("key"), "promo");
}

// A long run keeps only the latest events in memory; the output still gets
// every one of them, in order.
TEST(EventLogTest, AMemoryLimitKeepsTheLatestEventsAndWritesEveryOne) {
    FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    headless::EventLog log;
    log.setOutput(out);
    log.setMemoryLimit(3);
    for (int i = 0; i < 5; ++i) log.record(headless::Event("n").setInteger("i", i));
    std::vector<double> kept;
    for (const auto& e : log.events()) kept.push_back(e.number("i"));
    EXPECT_EQ(kept, (std::vector<double>{2, 3, 4}));
    log.setMemoryLimit(1);
    EXPECT_EQ(log.size(), 1u);

    std::rewind(out);
    int lines = 0;
    for (int c; (c = std::fgetc(out)) != EOF;) lines += c == '\n';
    EXPECT_EQ(lines, 5);
    std::fclose(out);
}

// Without kept records (the command line) the audio and Java records are
// emptied after every frame, once they became events.
TEST_F(TestSceneTest, WithoutKeptRecordsTheBackEndLogsStayEmptyAndTheEventsStillCome) {
    headless::HostOptions options = testSceneOptions();
    options.keepRecords = false;
    start(options);
    game->setJavaMissing("GetBannerHeight");
    ASSERT_TRUE(game->relaunch());
    ASSERT_TRUE(game->tapNode("bg/hut_0"));
    EXPECT_TRUE(game->audio().events().empty());
    EXPECT_TRUE(game->java().failedLookups().empty());
    EXPECT_EQ(game->events().events("java-missing").size(), 1u);
    EXPECT_EQ(game->soundsHeard().count("sounds/tap.mp3"), 1u);
    EXPECT_FALSE(game->events().events("sound").empty());
}

// A press while the touch gate is closed is made and reported as refused,
// after the frame that delivered it; moves, releases and presses through an
// open gate are not.
TEST_F(TestSceneTest, APressThroughAClosedGateIsReportedRefused) {
    EXPECT_EQ(run("tap 150 150\n"), 0);  // no gate stored: open
    EXPECT_TRUE(game->events().events("refused").empty());
    game->store().setBoolForKey(headless::HeadlessHost::kGateKey, false);
    const double start = game->time();
    EXPECT_EQ(run("tap 150 150\n"
                  "press 450 350\n"
                  "move 460 350\n"
                  "release 460 350\n"
                  "drag-node bg/hut_2 bg/hut_0 0.1\n"),
              0);
    auto refused = game->events().events("refused");
    ASSERT_EQ(refused.size(), 3u);
    const double points[3][2] = {{150, 150}, {450, 350}, {850, 550}};
    for (size_t i = 0; i < refused.size(); ++i) {
        EXPECT_EQ(refused[i].number("x"), points[i][0]);
        EXPECT_EQ(refused[i].number("y"), points[i][1]);
        EXPECT_EQ(refused[i].text("why"), "touch gate closed");
    }
    EXPECT_NEAR(refused[0].time(), start + 1.0 / 30, 1e-4) << "the frame that delivered the press";

    game->events().clear();
    game->store().setBoolForKey(headless::HeadlessHost::kGateKey, true);
    EXPECT_EQ(run("tap 150 150\n"), 0);
    EXPECT_TRUE(game->events().events("refused").empty());
}

// The photo album's reports reach the event stream: the file of a photo
// kept, the reason of a save that kept nothing, each with its log line.
TEST_F(TestSceneTest, EachPhotoSaveIsAnEvent) {
    engine::reportPhotoSaved(game->dataDir() + "photos/photo_1.png");
    engine::reportPhotoNotSaved("the album is full");
    auto photos = game->events().events("photo");
    ASSERT_EQ(photos.size(), 2u);
    EXPECT_EQ(photos[0].toLine().find("\"ok\":true") != std::string::npos, true) << photos[0].toLine();
    EXPECT_EQ(photos[0].text("file"), game->dataDir() + "photos/photo_1.png");
    EXPECT_FALSE(photos[0].has("error"));
    EXPECT_NE(photos[1].toLine().find("\"ok\":false"), std::string::npos) << photos[1].toLine();
    EXPECT_FALSE(photos[1].has("file"));
    EXPECT_EQ(photos[1].text("error"), "the album is full");
    std::vector<std::string> lines;
    for (const auto& e : game->events().events("log"))
        if (e.text("line").find("photo") != std::string::npos) lines.push_back(e.text("level") + " " + e.text("line"));
    EXPECT_EQ(lines, (std::vector<std::string>{"info photo saved: '" + game->dataDir() + "photos/photo_1.png'",
                                               "error photo not saved: the album is full"}));
}
