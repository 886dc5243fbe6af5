/*
 * Boots the game and checks what a launch leaves behind: the ordered settings writes, the store's
 * log, the view with its search paths, and the application object. The write tests attach an
 * observer between constructing the boot object and launch(), so only writes from that span are
 * compared, and take it off before reading the store. The loading tests then play the game on in
 * ticks, following the bar's percent and the touch gate until the title scene runs. Three of them
 * share runLoading, which gathers its samples during the ticks and leaves the judging to the
 * caller.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <utility>

#include "engine/platform/Clock.h"
#include "engine/platform/FileUtils.h"
#include "engine/particle/ParticleSystem.h"
#include "engine/scene/ProgressBar.h"
#include "engine/timeline/Timeline.h"
#include "core/SettingsKeys.h"
#include "game/startup/GameBoot.h"
#include "screens/MainMenu.h"
#include "screens/Policy.h"
#include "screens/Splash.h"
#include "startup/AppDelegate.h"
#include "startup/NativeInit.h"

namespace {

using Writes = std::vector<std::pair<std::string, std::string>>;

// The observer holds a reference to `out`, so it must be detached before that vector dies. The
// tests declare their vector after the boot object, which means the vector is destroyed first. The
// store type is dropped; only key and text are compared.
void recordWrites(engine::UserStore& store, Writes& out) {
    store.setObserver([&out](const std::string& key, const std::string& value, engine::StoreType) {
        out.emplace_back(key, value);
    });
}

// The store's write-ahead log is emptied by a flush and grows with every write.
uintmax_t logSize(engine::UserStore& store) {
    // With an error code, file_size does not throw, and a log file that does not exist counts as
    // empty.
    std::error_code ec;
    uintmax_t size = std::filesystem::file_size(store.getPath() + "-wal", ec);
    return ec ? 0 : size;
}

// Compared as a whole sequence, so the order and the repeated touchState entry are part of the
// expectation.
const Writes kLaunchWrites = {
    {"touchState", "true"},  // the boot scene's construction opens the touch gate
    {"scaleY", "false"},      {"adData", "0"},          {"soundState", "true"},  {"effectState", "true"},
    {"firstStart", "true"},   {"touchState", "true"},   {"bannerAllowed", "false"},
    {"useCase", "2"},         {"load", "5"},            {"show", "1"},
    {"isAdLoaded", "false"},  {"unityAdLoaded", "false"},
};

// Takes the list by value, so the shared constant stays as it is and the four first-run entries go
// at the end of a copy.
Writes withFirstRun(Writes w, int year, int yday) {
    w.insert(w.end(), {{"IsOneTime", "true"},
                       {"FirstHour", std::to_string(year)},
                       {"FirstDate", std::to_string(yday)},
                       {"FirstMail", "0"}});
    return w;
}

}  // namespace

TEST(Launch, FirstLaunchWritesDefaultsThenStartUpKeysThenFirstRunAndFlushes) {
    GameBoot boot;
    engine::Clock::getInstance()->setLocalDate(2024, 3, 15);  // day 74 of a leap year
    Writes writes;
    recordWrites(boot.store, writes);
    ASSERT_TRUE(boot.launch());
    boot.store.setObserver(nullptr);

    // The year is stored as 2024 - 1900 = 124, and the day counts from 0 for 1 January: 31 + 29 +
    // 14 = 74.
    EXPECT_EQ(writes, withFirstRun(kLaunchWrites, 124, 74));
    EXPECT_EQ(logSize(boot.store), 0u) << "the first-run keys are flushed";
    EXPECT_NE(boot.runningLayer<Policy>(), nullptr);
}

TEST(Launch, RelaunchKeepsFirstRunKeysAndRewritesDefaults) {
    TempDir dir;
    const std::string path = dir.file("settings.sqlite");
    {
        // The block ends the first boot before the second one opens the same settings file.
        GameBoot first({960, 640}, path);
        engine::Clock::getInstance()->setLocalDate(2024, 3, 15);
        ASSERT_TRUE(first.launch());
        // Both values differ from the launch defaults (true and 2). Otherwise the checks below
        // could not tell a rewritten default from a value left alone.
        first.store.setBoolForKey(keys::soundState, false);  // the player switched the sound off
        first.store.setIntegerForKey(keys::useCase, 9);
    }
    GameBoot second({960, 640}, path);
    // A different year and day, so first-run keys written again would show up as 125 and 181
    // instead of 124 and 74.
    engine::Clock::getInstance()->setLocalDate(2025, 7, 1);
    Writes writes;
    recordWrites(second.store, writes);
    ASSERT_TRUE(second.launch());
    second.store.setObserver(nullptr);

    EXPECT_EQ(writes, kLaunchWrites);
    EXPECT_EQ(second.store.getIntegerForKey(keys::FirstHour), 124);
    EXPECT_EQ(second.store.getIntegerForKey(keys::FirstDate), 74);
    EXPECT_TRUE(second.store.getBoolForKey(keys::soundState));
    EXPECT_EQ(second.store.getIntegerForKey(keys::useCase), 2);
    EXPECT_GT(logSize(second.store), 0u) << "nothing is flushed on a relaunch";
}

// The second case has a 16:9 frame where the first has 3:2, yet both must end up with the same
// visible size of 960 x 640.
TEST(Launch, SetsUpTheViewOnTheScreenOrKeepsTheHostsView) {
    struct Case {
        const char* hostView;  // null: the engine has none yet
        engine::Size pixels;
        const char* expectedName;
    };
    for (const Case& c : {Case{nullptr, {1500, 1000}, "thisGame"}, Case{"hostView", {1280, 720}, "hostView"}}) {
        SCOPED_TRACE(c.expectedName);
        GameBoot boot(c.pixels);
        // The host's view has to be in place before launch(), which is where the choice between
        // the two is made.
        if (c.hostView) boot.director.setOpenGLView(engine::GLView::createWithFrameSize(c.hostView, c.pixels));
        ASSERT_TRUE(boot.launch());

        engine::GLView* view = boot.director.getOpenGLView();
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->getViewName(), c.expectedName);
        EXPECT_EQ(ResolutionSize, c.pixels);
        EXPECT_EQ(Device_Resosultion_Height, c.pixels.height);
        EXPECT_EQ(boot.director.getVisibleSize(), engine::Size(960, 640));
        EXPECT_DOUBLE_EQ(boot.director.getAnimationInterval(), 1.0 / 30);
        EXPECT_FALSE(boot.director.isDisplayStats());
        std::vector<std::string> paths;
        // Cuts trailing slashes so that "misc" and "misc/" compare equal; the order of the paths
        // still counts.
        for (std::string p : engine::FileUtils::getInstance()->getSearchPaths())
            paths.push_back(p.substr(0, p.find_last_not_of('/') + 1));
        EXPECT_EQ(paths, (std::vector<std::string>{"Armatures", "misc", "scenes", "sounds", "starsPop", "promotion"}));
    }
}

TEST(Launch, ASecondNativeInitReplacesTheApplicationObjectAndLeavesOneInPlace) {
    GameBoot boot;
    // After the second init the first pointer is only compared, not followed.
    clinicNativeInit();
    AppDelegate* first = clinicApplication();
    clinicNativeInit();
    AppDelegate* second = clinicApplication();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_TRUE(second->applicationDidFinishLaunching());
}

// ---- the loading scene ----

namespace {

// The times stay at -1 until the moment they stand for has been seen.
struct LoadingRun {
    std::vector<float> barValues;  // each new value the bar showed
    double splashStart = -1;       // game time when the loading scene came on stage
    double fullAt = -1;            // game time when the bar showed 100
    bool gateOpenWhileLoading = false;
};

// Boots and plays until the title scene runs, watching the loading bar.
LoadingRun runLoading(GameBoot& boot) {
    LoadingRun run;
    // Installed before launch() so that a scene change during the launch is not missed. It refers
    // to the local `run` and is therefore taken off before returning.
    boot.director.setSceneChangedHook([&](engine::Scene* s) {
        if (!s->getChildren().empty() && dynamic_cast<Splash*>(s->getChildren().front()))
            run.splashStart = boot.director.getTime();
    });
    EXPECT_TRUE(boot.launch());
    // The condition does the sampling as well, once per check; it ends the run only when the title
    // scene is up.
    bool titleUp = boot.tickUntil([&] {
        // The title scene comes on stage in the tick that fills the bar, so
        // the loading scene may already be on its way out.
        Splash* splash = boot.runningLayer<Splash>();
        if (!splash) splash = boot.outgoingLayer<Splash>();
        if (splash) {
            float p = splash->getLoadingBar() ? splash->getLoadingBar()->getPercent() : -1;
            // Only changes are appended, so the number of entries is the number of steps. A
            // missing bar would leave a single -1.
            if (run.barValues.empty() || run.barValues.back() != p) run.barValues.push_back(p);
            if (p == 100 && run.fullAt < 0) run.fullAt = boot.director.getTime();
            // The default of true makes a missing key count as an open gate.
            if (p < 100 && boot.store.getBoolForKey(keys::touchState, true)) run.gateOpenWhileLoading = true;
        }
        return boot.runningLayer<MainMenu>() != nullptr;
    });
    EXPECT_TRUE(titleUp);
    boot.director.setSceneChangedHook(nullptr);
    return run;
}

}  // namespace

TEST(Loading, BarFromZeroIsFullOnThe67thStepAbout6_6SecondsIn) {
    GameBoot boot;
    LoadingRun run = runLoading(boot);

    ASSERT_EQ(run.barValues.size(), 67u);
    // Steps of 1.5 give 1.5 up to 99 for the first 66 values; the 67th would be 100.5 and is held
    // at 100.
    for (size_t i = 0; i < 66; ++i) EXPECT_FLOAT_EQ(run.barValues[i], 1.5f * static_cast<float>(i + 1));
    EXPECT_EQ(run.barValues.back(), 100.0f);
    // 67 steps have 66 gaps of 0.1 s between them, so the first step falls at the scene's start,
    // give or take a frame.
    EXPECT_NEAR(run.fullAt - run.splashStart, 6.6, GameContext::kFrame + 1e-6);
    EXPECT_FALSE(run.gateOpenWhileLoading);
    EXPECT_TRUE(boot.store.getBoolForKey(keys::touchState));
    EXPECT_EQ(boot.store.getStringForKey(keys::rulesMetaResponce), "NULL");
    EXPECT_TRUE(boot.store.getBoolForKey(keys::laodingImages));
}

TEST(Loading, BarThatStartsAt98IsFullOnTheSecondStep) {
    TempDir assets;
    std::ofstream(assets.file("loadingSc.csb"))
        << R"({"root": {"name": "loadingSc", "children": [)"
           R"({"name": "LoadingBar_0", "type": "progressBar", "percent": 98}]}})";
    GameBoot boot;
    boot.overrideAssets(assets.path());
    LoadingRun run = runLoading(boot);

    // 98 + 1.5 = 99.5, and the next step would be 101, held at 100.
    EXPECT_EQ(run.barValues, (std::vector<float>{99.5f, 100.0f}));
}

TEST(Loading, LayoutWithoutTheBarIsReportedAndStillReachesTheTitle) {
    TempDir assets;
    std::ofstream(assets.file("loadingSc.csb")) << R"({"root": {"name": "loadingSc"}})";
    LogCapture log;
    GameBoot boot;
    boot.overrideAssets(assets.path());
    LoadingRun run = runLoading(boot);
    // As many steps as with a bar from zero: without the layout's bar, getLoadingBar() still has
    // to give one that counts.
    EXPECT_EQ(run.barValues.size(), 67u);
    bool named = false;
    for (const auto& r : log.records()) named |= r.line.find("LoadingBar_0") != std::string::npos;
    EXPECT_TRUE(named);
}

TEST(Loading, BackgroundPausesTheBarAndForegroundResumesIt) {
    GameBoot boot;
    ASSERT_TRUE(boot.launch());
    // Gives -1 once the loading scene is no longer running, so leaving it early fails the
    // comparisons below.
    auto percent = [&] {
        Splash* s = boot.runningLayer<Splash>();
        return s && s->getLoadingBar() ? s->getLoadingBar()->getPercent() : -1.0f;
    };
    ASSERT_TRUE(boot.tickUntil([&] { return percent() >= 30; }));
    const float held = percent();

    boot.app().applicationDidEnterBackground();
    // Longer than the whole loading takes, so a bar that kept running would be full and the scene
    // gone.
    boot.advance(10);
    EXPECT_EQ(percent(), held);
    EXPECT_NE(boot.runningLayer<Splash>(), nullptr);
    EXPECT_FALSE(boot.store.getBoolForKey(keys::touchState, true));

    boot.app().applicationWillEnterForeground();
    // One step interval plus a frame: time for exactly one more step of 1.5.
    boot.advance(0.1 + GameContext::kFrame);
    EXPECT_EQ(percent(), held + 1.5f);
    EXPECT_TRUE(boot.tickUntil([&] { return boot.runningLayer<MainMenu>() != nullptr; }));
}
