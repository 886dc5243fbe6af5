/*
 * Checks the calls to the Java ad class and the two ways a layer makes room for a banner.
 * BannerRoutine scripts the Java answers and runs AppDelegate::GetBannerHeight, which asks Java
 * for the height and squeezes the layer at once. SceneSqueeze puts the height into the settings,
 * by a message or directly, and creating an exitMenu then applies it. In both, the y scale becomes
 * 1 - banner height / screen height, and a height that leaves nothing of the screen gives scale 1.
 */
#include <gtest/gtest.h>

#include "bridge/AdHelper.h"
#include "bridge/NDKHelper.h"
#include "core/SettingsKeys.h"
#include "engine/action/Actions.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "game/startup/GameBoot.h"
#include "screens/exitMenu.h"
#include "startup/AppDelegate.h"

namespace {

class BannerRoutine : public ::testing::Test {
protected:
    void SetUp() override {
        layer = engine::Layer::create();
        // Most tests give the layer no parent, so the fixture holds its own reference until
        // TearDown.
        layer->retain();
        // A global that outlives each test, and one test below leaves it at -1, so it is set
        // afresh here.
        Device_Resosultion_Height = 1000;
    }
    void TearDown() override { layer->release(); }

    void banner(bool loaded, bool visible, int height) {
        game.java.setReturn("BannerLoadStatus", loaded);
        game.java.setReturn("BannerVisibility", visible);
        game.java.setReturn("GetBannerHeight", height);
    }

    // Built anew for each test, so the Java call counts start from zero.
    GameContext game;
    engine::Layer* layer = nullptr;
};

}  // namespace

TEST_F(BannerRoutine, ShowsALoadedBannerSqueezesOnceWhileVisibleAndRestoresWhenHidden) {
    struct Step {
        const char* what;
        bool loaded, visible;
        float scaleY;
        engine::Vec2 anchor;
        float y;        // the layer stands at y 25 before each run
        int showCalls;  // so far
    };
    // The steps run in order on one layer, and each depends on the state left by the one before. A
    // height of 100 on a screen of 1000 gives 1 - 100 / 1000 = 0.9. ShowBanner is called when a
    // banner is loaded but not visible, which happens in the first and fourth steps.
    const Step steps[] = {
        {"loaded, hidden: shown", true, false, 1.0f, {0.5f, 0.0f}, 0, 1},
        {"visible: squeezed about the top", true, true, 0.9f, {0.5f, 1.0f}, 0, 1},
        {"still visible: squeezed once only", true, true, 0.9f, {0.5f, 1.0f}, 25, 1},
        {"hidden again: restored, shown again", true, false, 1.0f, {0.5f, 0.0f}, 0, 2},
        {"nothing loaded, hidden: kept unsqueezed", false, false, 1.0f, {0.5f, 0.0f}, 0, 2},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        banner(s.loaded, s.visible, 100);
        // Shows whether the run wrote the position: 0 means that it squeezed or restored the
        // layer, 25 that it left the layer alone, as in the third step.
        layer->setPositionY(25);
        AppDelegate::GetBannerHeight(layer);
        EXPECT_FLOAT_EQ(layer->getScaleY(), s.scaleY);
        EXPECT_EQ(layer->getAnchorPoint(), s.anchor);
        EXPECT_EQ(layer->getPositionY(), s.y);
        EXPECT_EQ(game.java.callCount("ShowBanner"), s.showCalls);
    }
}

TEST_F(BannerRoutine, AHeightThatCannotSqueezeKeepsScaleOneAndIsAskedAgain) {
    struct Case {
        int height;
        float screen;
    };
    // Heights of 1000 and 1300 on 1000 would give a scale of 0 or -0.3, and a screen of 0 would
    // mean dividing by zero.
    for (const Case& c : {Case{0, 1000}, Case{-40, 1000}, Case{1000, 1000}, Case{1300, 1000}, Case{90, 0},
                          Case{90, -1}}) {
        SCOPED_TRACE(testing::Message() << "height " << c.height << " on " << c.screen);
        LogCapture log;
        game.java.clearLog();
        Device_Resosultion_Height = c.screen;
        banner(true, true, c.height);
        AppDelegate::GetBannerHeight(layer);
        // The second run shows that a refused height is not remembered as a finished squeeze: Java
        // is asked for it again, which makes two calls.
        AppDelegate::GetBannerHeight(layer);
        EXPECT_EQ(layer->getScaleY(), 1.0f);
        EXPECT_EQ(game.java.callCount("GetBannerHeight"), 2);
        EXPECT_FALSE(log.records().empty());
    }
}

TEST_F(BannerRoutine, MissingJavaMethodsLeaveTheLayerUnsqueezed) {
    game.java.setClassMissing(ClassName);
    // Starts away from 1 so that the final 1.0 proves the routine restored the scale and did not
    // merely leave it.
    layer->setScaleY(0.8f);
    AppDelegate::GetBannerHeight(layer);
    // The method lookup fails first, so no call is made and the wrappers fall back to 0 and false.
    EXPECT_TRUE(game.java.calls().empty());
    EXPECT_FALSE(game.java.failedLookups().empty());
    EXPECT_EQ(layer->getScaleY(), 1.0f);
    EXPECT_EQ(AdHelper::Get_Banner_Height(), 0);
    EXPECT_FALSE(AdHelper::ISBannerLoaded());
}

TEST_F(BannerRoutine, RunsAtOnceThenEveryHalfSecondUntilTheLayersActionsStop) {
    engine::Scene* scene = engine::Scene::create();
    scene->addChild(layer);
    game.director.runWithScene(scene);
    runBannerRoutine(layer);
    EXPECT_EQ(game.java.callCount("BannerLoadStatus"), 1);
    game.advance(2.0);
    // Two seconds at one run per half second add 4 to the immediate first run.
    EXPECT_EQ(game.java.callCount("BannerLoadStatus"), 5);
    layer->stopAllActions();
    game.advance(2.0);
    EXPECT_EQ(game.java.callCount("BannerLoadStatus"), 5);
}

TEST(AdCalls, EachReachesItsJavaMethodWithItsSignature) {
    GameContext game;
    AdHelper::ShowInterstitialAd();
    AdHelper::ShowBannerAd();
    AdHelper::Get_Banner_Height();
    AdHelper::BannerAdVisibility();
    AdHelper::ISBannerLoaded();
    AdHelper::requestReview();
    std::vector<std::string> made;
    for (const auto& c : game.java.calls()) made.push_back(c.classPath + "." + c.method + " " + c.signature);
    const std::string ads = ClassName;
    EXPECT_EQ(made, (std::vector<std::string>{
                        ads + ".ShowInterstitialAd ()V", ads + ".ShowBanner ()V", ads + ".GetBannerHeight ()I",
                        ads + ".BannerVisibility ()Z", ads + ".BannerLoadStatus ()Z",
                        std::string(kAppActivityClass) + ".requestReview ()V"}));
}

// ---- the scene squeeze ----

namespace {

// A context on a screen 1500 pixels high under the 960 x 640 design size.
class SceneSqueeze : public ::testing::Test {
protected:
    void SetUp() override {
        // Frame pixels and design units differ here, so the wrong height would show: 150 / 1500
        // gives a scale of 0.9, while 150 / 640 would give about 0.77.
        engine::GLView* view = engine::GLView::createWithFrameSize("test", {2250, 1500});
        view->setDesignResolutionSize(960, 640, engine::ResolutionPolicy::ExactFit);
        game.director.setOpenGLView(view);
        MessageInbox::attach();
        layer = engine::Layer::create();
        layer->retain();
    }
    void TearDown() override { layer->release(); }

    GameContext game{{2250, 1500}};
    engine::Layer* layer = nullptr;
};

}  // namespace

TEST_F(SceneSqueeze, BannerMessageTakesEffectAtTheNextSqueeze) {
    CPPNativeCallHandler(R"({"calling_method_name":"returnFromBanner","calling_method_params":{"bundleid":"150"}})");
    EXPECT_FALSE(game.store.hasKey(keys::adData)) << "handled at the next frame, not on the caller's thread";
    game.tick();
    EXPECT_EQ(game.store.getIntegerForKey(keys::adData), 150);
    EXPECT_TRUE(game.store.getBoolForKey(keys::scaleY));
    // Handling the message changes the settings alone; the layer keeps its scale until a menu is
    // created over it.
    EXPECT_EQ(layer->getScaleY(), 1.0f);

    exitMenu* exit = exitMenu::createExitMenu(nullptr, layer);
    ASSERT_NE(exit, nullptr);
    EXPECT_FLOAT_EQ(layer->getScaleY(), 0.9f);
    EXPECT_EQ(layer->getAnchorPoint(), engine::Vec2(0, 0));
    EXPECT_EQ(exit->getBannerLayer(), layer);
    EXPECT_EQ(exit->getSceneLayer(), layer);
}

TEST_F(SceneSqueeze, SetsAnAbsoluteScaleOnlyForAHeightThatFits) {
    struct Case {
        bool scaleY, bannerAllowed;
        int adData;
        float expectedScale;  // the layer starts at 0.7
    };
    // The stored scaleY flag decides whether the layer is touched at all. 1499 is the largest
    // whole height that still leaves some of the 1500 pixels; 1500 would give scale 0, so it falls
    // back to 1.
    const Case cases[] = {
        {false, false, 150, 0.7f},  // nothing reported, nothing allowed: untouched
        {false, true, 150, 0.7f},   // allowed but no height yet: only a log line
        {true, false, 150, 0.9f},   // absolute, not 0.7 * 0.9
        {true, true, 300, 0.8f},
        {true, false, 1499, 1 - 1499.0f / 1500},
        {true, false, 0, 1.0f},     // heights that cannot squeeze
        {true, false, -20, 1.0f},
        {true, false, 1500, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.scaleY << " " << c.bannerAllowed << " " << c.adData);
        game.store.setBoolForKey(keys::scaleY, c.scaleY);
        game.store.setBoolForKey(keys::bannerAllowed, c.bannerAllowed);
        game.store.setIntegerForKey(keys::adData, c.adData);
        layer->setScaleY(0.7f);
        layer->setAnchorPoint({0.5f, 0.5f});
        layer->setPositionY(12);
        ASSERT_NE(exitMenu::create(nullptr, layer), nullptr);
        EXPECT_FLOAT_EQ(layer->getScaleY(), c.expectedScale);
        // The anchor moves whenever scaleY is set, even where the height is refused and the scale
        // ends at 1. The position stays at 12, unlike in the banner routine, which resets it to 0.
        EXPECT_EQ(layer->getAnchorPoint(), c.scaleY ? engine::Vec2(0, 0) : engine::Vec2(0.5f, 0.5f));
        EXPECT_EQ(layer->getPositionY(), 12);
    }
}

// Every scene's stage entry runs the squeeze, so its request line is written
// when what it decides changes, not at each scene.
TEST_F(SceneSqueeze, TheBannerRequestIsLoggedOncePerChangeOfDecision) {
    const std::string requestLine = "banner allowed, no banner height yet: asking for a banner";
    struct Call {
        bool scaleY, bannerAllowed;
        bool logged;  // the request line
    };
    // Order matters, as each call is judged against the decision of the one before. With both
    // flags set the squeeze wins, so no request is logged.
    const Call calls[] = {
        {false, false, false},  // nothing to do
        {false, true, true},    // the first request
        {false, true, false},   // the next scenes ask again, silently
        {false, true, false},
        {false, false, false},  // nothing
        {false, true, true},    // a request again after that
        {true, true, false},    // squeezing
        {false, true, true},    // a request after squeezing
    };
    int n = 0;
    for (const Call& c : calls) {
        SCOPED_TRACE(testing::Message() << "call " << n++);
        game.store.setBoolForKey(keys::scaleY, c.scaleY);
        game.store.setBoolForKey(keys::bannerAllowed, c.bannerAllowed);
        // A height is stored in every row, yet the request line still appears: the scaleY flag,
        // not adData, tells that a height was reported.
        game.store.setIntegerForKey(keys::adData, 150);
        // A new capture for each call, so a line logged by an earlier call cannot satisfy the
        // check.
        LogCapture log;
        ASSERT_NE(exitMenu::create(nullptr, layer), nullptr);
        EXPECT_EQ(log.hasLine(requestLine), c.logged);
    }
}
