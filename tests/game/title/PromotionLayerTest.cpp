// The promotion layer with the promotion cache as the Java side leaves it:
// the rule and exit lists, the pictures, and the HTTP answers, bad ones too.
#include <filesystem>
#include <fstream>

#include "TitleFixture.h"
#include "core/SettingsKeys.h"
#include "engine/base/Context.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/net/HttpClient.h"
#include "engine/platform/UrlOpener.h"
#include "engine/render/Texture.h"
#include "engine/scene/Sprite.h"
#include "engine/storage/UserStore.h"
#include "engine/timeline/Timeline.h"
#include "hosts/headless/SceneQuery.h"
#include "screens/MainMenu.h"
#include "screens/StoreLinks.h"
#include "screens/mainAd.h"

namespace {

constexpr long kNone = -1;  // no HTTP response at all

/// What the Java side left in the promotion cache, and the HTTP answers to
/// the layer's requests, in the order they are sent (rules, then exit).
struct Cache {
    std::string rules = "NULL";
    std::string exitList = "NULL";
    bool adReady = false, thumbReady = false, exitReady = false;
    /// "picture" writes a fitting picture into the writable folder and names
    /// it; anything else is stored as it stands.
    std::string adPath = "NULL", thumbPath = "NULL", exitPath = "NULL";
    std::vector<long> http;
};

/// The settings of a promoted exit popup: the list, its picture ready, HTTP 200.
Cache promotedExit(const std::string& exitList) {
    Cache cache;
    cache.exitList = exitList;
    cache.exitReady = true;
    cache.exitPath = "picture";
    cache.http = {200};
    return cache;
}

const std::string kNineItems =
    "flag1=on|flag2=on|useCase=3|load=6|show=4|ids=com.t.one,com.t.two,com.t.three,com.t.four|x=7|ad=com.ad.app|y=9";

}  // namespace

class PromotionTest : public TitleTest {
protected:
    /// Boots to the title scene with `cache`; 0.2 s more, so that popups the
    /// rule completion asks for after 0.1 s have started to come in.
    void titleWith(const Cache& cache) {
        bootToLoading();
        auto path = [&](const std::string& p, const char* name, int w, int h) {
            return p == "picture" ? writePicture(name, w, h) : p;
        };
        game.javaWritesSetting(keys::rulesMetaResponce, cache.rules);
        game.javaWritesSetting(keys::rulesExitMetaResponce, cache.exitList);
        game.javaWritesSetting(keys::adImagePath, path(cache.adPath, "ad.png", 520, 360));
        game.javaWritesSetting(keys::newImagePath, path(cache.thumbPath, "new.png", 300, 300));
        game.javaWritesSetting(keys::exitImagePath, path(cache.exitPath, "exit.png", 400, 400));
        game.store().setBoolForKey(keys::downloadAdImageComplete, cache.adReady);
        game.store().setBoolForKey(keys::downloadThumbImageComplete, cache.thumbReady);
        game.store().setBoolForKey(keys::downloadExitImageComplete, cache.exitReady);
        for (long status : cache.http) status == kNone ? game.scriptHttpNone() : game.scriptHttpStatus(status);
        mark_ = game.events().size();
        runToTitle();
        game.advance(0.2);
    }
    /// Whether a tap on the more-games button reaches the title scene.
    bool titleTakesTaps() {
        size_t before = urls().size();
        tapOn(title()->moreGamesButton());
        return urls().size() > before;
    }
    std::string playing() const { return promotion()->layoutTimeline()->getCurrentAnimation(); }
    /// Rules that bring the ad popup in for the app `adId`, with its picture.
    static Cache adPopupCache(const std::string& adId) {
        Cache cache;
        cache.rules = "on|off|1|2|3|com.a.b|x|ad=" + adId + "|y";
        cache.adReady = true;
        cache.adPath = "picture";
        cache.http = {200};
        return cache;
    }
    size_t mark_ = 0;
};

TEST_F(PromotionTest, AsTheLoadingSceneLeavesTheCache) {
    titleWith({});
    mainAd* ad = promotion();
    ASSERT_NE(ad, nullptr);
    EXPECT_TRUE(game.events().events("http").empty()) << "no request without rules or an exit picture";
    EXPECT_TRUE(ad->hasExitPopup());
    EXPECT_FALSE(ad->isPromotedExit());
    EXPECT_FALSE(ad->isStartupLocked());
    EXPECT_TRUE(gateOpen());
    EXPECT_FALSE(adShowing());
    EXPECT_FALSE(ad->adPopup()->isVisible());
    EXPECT_FALSE(ad->thumbnail()->isVisible());
    EXPECT_TRUE(ad->privacyButton()->isVisible());
    EXPECT_TRUE(titleTakesTaps());
}

TEST_F(PromotionTest, RuleFlagsDecideWhatComesIn) {
    enum In { None, Ad, Privacy };
    const struct {
        const char* name;
        std::string rules;
        bool adPicture;
        bool privacyButton;
        In comesIn;
    } cases[] = {
        {"both flags on", kNineItems, true, true, None},
        {"first on", "on|off|1|2|3|com.a.b|x|com.ad.app|y", true, true, Ad},
        {"first off, second on", "off|on|1|2|3|com.a.b|x|com.ad.app|y", true, false, Privacy},
        {"both off", "off|off|1|2|3|com.a.b|x|com.ad.app|y", true, false, Ad},
        {"first on, no ad picture", "on|off|1|2|3|com.a.b|x|com.ad.app|y", false, true, None},
        {"first off, no ad picture", "off|on", false, false, None},
        {"first on, no ad app id", "on|off", true, true, Ad},
        {"no rules", "", false, false, Privacy},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Cache cache;
        cache.rules = c.rules;
        cache.adReady = c.adPicture;
        cache.adPath = c.adPicture ? "picture" : "NULL";
        cache.http = {200};
        titleWith(cache);
        mainAd* ad = promotion();
        ASSERT_NE(ad, nullptr);
        EXPECT_EQ(ad->privacyButton()->isVisible(), c.privacyButton);
        EXPECT_EQ(ad->isAdPopupShown(), c.comesIn == Ad);
        EXPECT_EQ(ad->isPrivacyShown(), c.comesIn == Privacy);
        if (c.comesIn != None) {
            EXPECT_EQ(playing(), c.comesIn == Ad ? "adIncoming" : "policyInComing");
        }
        // The title scene is deaf exactly while a popup is up, never otherwise.
        EXPECT_EQ(adShowing(), c.comesIn != None);
        EXPECT_EQ(titleTakesTaps(), c.comesIn == None);
    }
}

TEST_F(PromotionTest, RuleValuesAndNumbers) {
    const struct {
        std::string rules;
        int useCase, load, show;
        bool written;
    } cases[] = {
        {kNineItems, 3, 6, 4, true},
        {"on|on|u=7x|l=|s= 3", 2, 5, 1, false},   // not numbers: the boot defaults stay
        {"on|on", 2, 5, 1, false},
        {"on|on|u=99999999999|l=+5|s=-1", 2, 5, -1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rules);
        Cache cache;
        cache.rules = c.rules;
        cache.http = {200};
        titleWith(cache);
        mainAd* ad = promotion();
        ASSERT_NE(ad, nullptr);
        EXPECT_EQ(ad->useCase(), c.useCase);
        EXPECT_EQ(ad->loadRule(), c.load);
        EXPECT_EQ(ad->showRule(), c.show);
        EXPECT_EQ(game.store().getIntegerForKey(keys::show), c.show);
        EXPECT_EQ(writesSince(mark_, keys::show), c.written ? 1 : 0);
    }
    // The nine items in full.
    Cache cache;
    cache.rules = kNineItems;
    cache.http = {200};
    titleWith(cache);
    EXPECT_EQ(promotion()->thumbnailIds(), (std::array<std::string, 4>{"com.t.one", "com.t.two", "com.t.three", "com.t.four"}));
    EXPECT_EQ(promotion()->adAppId(), "com.ad.app");
}

TEST_F(PromotionTest, RuleRequestWithoutA200ChangesNothing) {
    for (long status : {404L, 500L, kNone}) {
        SCOPED_TRACE(status);
        Cache cache;
        cache.rules = "off|off|1|2|3|com.a.b|x|com.ad.app|y";
        cache.adReady = true;
        cache.adPath = "picture";
        cache.http = {status};
        titleWith(cache);
        EXPECT_TRUE(promotion()->privacyButton()->isVisible());
        EXPECT_FALSE(promotion()->isAdPopupShown());
        EXPECT_TRUE(promotion()->adAppId().empty());
        EXPECT_FALSE(adShowing());
    }
}

TEST_F(PromotionTest, OnlyPicturesInsideTheWritableFolderAreShown) {
    namespace fs = std::filesystem;
    bootToLoading();  // for the writable folder
    std::string data = game.dataDir();
    std::string asset = game.options().assetDir + "/misc/promo_new.png";
    std::ofstream(data + "notapicture.png") << "text";
    fs::remove(data + "out.png");
    fs::create_symlink(asset, data + "out.png");
    const std::string paths[] = {
        asset,                       // a real picture, outside
        data + "../x/" + "ad.png",   // climbs out
        "../../ad.png",
        data + "out.png",            // a link that leads out
        data + "notapicture.png",
        data + "missing.png",
        data,                        // the folder itself
        "NULL",
        "",
    };
    for (const std::string& p : paths) {
        SCOPED_TRACE(p);
        Cache cache;
        cache.rules = "on|off|1|2|3|com.a.b|x|com.ad.app|y";
        cache.adReady = true;
        cache.adPath = p;
        cache.http = {200};
        titleWith(cache);
        engine::Sprite* popup = promotion()->adPopup();
        ASSERT_NE(popup->getTexture(), nullptr);
        EXPECT_NE(popup->getTexture()->getPath().find("promo_ad.png"), std::string::npos) << "the layout's picture stays";
        EXPECT_FALSE(promotion()->isAdPopupShown());
        EXPECT_FALSE(adShowing());
    }
}

// The ad picture fills the popup the layout draws: a smaller one would leave
// an invisible popup without its cross, and one too large is never decoded.
TEST_F(PromotionTest, AnAdPictureIsShownOnlyWhenItFillsThePopupAndFitsTheLimits) {
    struct Case {
        const char* what;
        int width, height;
        bool shown;
    };
    const Case cases[] = {
        {"the popup's size", 520, 360, true},
        {"larger", 800, 600, true},
        {"1x1", 1, 1, false},
        {"4000x1", 4000, 1, false},
        {"a pixel too narrow", 519, 360, false},
        {"a pixel too low", 520, 359, false},
        {"past the picture limit", 4097, 400, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bootToLoading();  // for the writable folder
        Cache cache = adPopupCache("com.ad.app");
        cache.adPath = writePicture("sized.png", c.width, c.height);
        titleWith(cache);
        engine::Sprite* popup = promotion()->adPopup();
        ASSERT_NE(popup->getTexture(), nullptr);
        EXPECT_EQ(popup->getTexture()->getPath().find("promo_ad.png") == std::string::npos, c.shown);
        EXPECT_EQ(promotion()->isAdPopupShown(), c.shown);
        if (c.shown) continue;
        EXPECT_FALSE(adShowing());
        game.advance(4.0);  // past the start-up lock
        EXPECT_TRUE(titleTakesTaps());
    }
}

TEST_F(PromotionTest, AdPopupOpensOnlyAnAppPage) {
    const struct {
        std::string id;
        bool opens;
    } cases[] = {
        {"com.ad.app", true},
        {"com.ad.app&referrer=x", false},
        {"com.ad.app/../../evil", false},
        {"com.ad.app#top", false},
        {"javascript:alert(1)", false},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        titleWith(adPopupCache(c.id));
        game.advance(0.6);  // the popup is in
        ASSERT_TRUE(promotion()->isAdPopupShown());
        tapOn(promotion()->adPopup());
        EXPECT_FALSE(gateOpen()) << "the tap does nothing else below";
        game.advance(0.6);
        std::vector<std::string> expected;
        if (c.opens) expected.push_back(storelinks::appPage(c.id));
        EXPECT_EQ(urls(), expected);
        EXPECT_FALSE(promotion()->isAdPopupShown());
        EXPECT_FALSE(adShowing());
        EXPECT_TRUE(gateOpen());
    }
}

TEST_F(PromotionTest, AdPopupGoesWithItsCrossOrTheBackKey) {
    for (bool byBackKey : {false, true}) {
        SCOPED_TRACE(byBackKey ? "back key" : "cross");
        titleWith(adPopupCache("com.ad.app"));
        game.advance(0.6);
        ASSERT_TRUE(promotion()->isAdPopupShown());
        if (byBackKey)
            game.keyBack();
        else
            tapOn(promotion()->adCross());
        EXPECT_EQ(playing(), "adOutGoing");
        EXPECT_FALSE(promotion()->isExitShown());
        EXPECT_TRUE(adShowing());
        EXPECT_EQ(gateOpen(), byBackKey) << "a tap is held from the title scene, a key has nothing to hold";
        game.advance(0.6);
        EXPECT_FALSE(adShowing());
        EXPECT_TRUE(urls().empty());
        EXPECT_TRUE(titleTakesTaps());
    }
}

TEST_F(PromotionTest, ThumbnailStepsThroughItsCells) {
    Cache cache;
    cache.rules = kNineItems;
    cache.thumbReady = true;
    cache.thumbPath = "picture";
    cache.http = {200};
    bootToLoading();
    game.javaWritesSetting(keys::rulesMetaResponce, cache.rules);
    game.javaWritesSetting(keys::newImagePath, writePicture("new.png", 300, 300));
    game.store().setBoolForKey(keys::downloadThumbImageComplete, true);
    game.scriptHttpStatus(200);
    ASSERT_TRUE(game.advanceUntilScene("MainMenu", 10));

    std::vector<engine::Vec2> cells;
    std::vector<double> changes;
    bool tapped = false;
    for (int frame = 0; frame < 120; ++frame) {
        game.tick();
        engine::Sprite* thumb = promotion()->thumbnail();
        if (!thumb->getTexture() || thumb->getTexture()->getPath().find("new.png") == std::string::npos) continue;
        engine::Vec2 cell = thumb->getTextureRect().origin;
        if (cells.empty() || !(cells.back() == cell)) {
            cells.push_back(cell);
            changes.push_back(game.time());
        }
        if (!tapped) {
            tapped = true;
            tapOn(thumb);  // while the first cell shown is (0, 150)
        }
    }
    const std::vector<engine::Vec2> expected = {{0, 150}, {150, 0}, {0, 150}, {150, 150}, {0, 0}};
    ASSERT_GE(cells.size(), expected.size());
    EXPECT_EQ(std::vector<engine::Vec2>(cells.begin(), cells.begin() + 5), expected);
    for (size_t i = 1; i + 1 < 5; ++i) EXPECT_NEAR(changes[i + 1] - changes[i], 0.7, 0.04);
    EXPECT_EQ(urls(), std::vector<std::string>{storelinks::appPage("com.t.one")});
}

TEST_F(PromotionTest, PromotedExitPopupCells) {
    const struct {
        long draw;
        int cell;
        const char* id;
        float rowY;
    } cases[] = {
        {0, 0, "com.e.one", 0}, {0, 1, "com.e.two", 0}, {1, 0, "com.e.three", 200}, {1, 1, "com.e.four", 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        titleWith(promotedExit("<ids>com.e.one,com.e.two,com.e.three,com.e.four</ids><img>http://x/y.png</img>"));
        mainAd* ad = promotion();
        ASSERT_TRUE(ad->isPromotedExit());
        game.advance(4.0);  // the start-up lock is over
        game.scriptRandom({c.draw});
        game.keyBack();
        EXPECT_TRUE(ad->isExitShown());
        EXPECT_FALSE(gateOpen());
        EXPECT_TRUE(adShowing());
        EXPECT_EQ(ad->exitCell1()->getTextureRect(), engine::Rect(0, c.rowY, 200, 200));
        EXPECT_EQ(ad->exitCell2()->getTextureRect(), engine::Rect(200, c.rowY, 200, 200));
        game.advance(0.5);
        EXPECT_FALSE(titleTakesTaps());
        tapOn(c.cell == 0 ? ad->exitCell1() : ad->exitCell2());
        EXPECT_FALSE(ad->isExitShown());
        game.advance(0.6);
        EXPECT_EQ(urls(), std::vector<std::string>{storelinks::appPage(c.id)});
        EXPECT_TRUE(gateOpen());
        EXPECT_FALSE(adShowing());
    }
}

TEST_F(PromotionTest, ExitPopupRateAndBadIds) {
    enum Button { Cell1, Cell2, Rate };
    const struct {
        long draw;
        Button button;
        std::vector<std::string> urls;
    } taps[] = {
        {0, Cell1, {}},  // "com.e.one?x=1" is no app id
        {1, Cell2, {}},  // exit id 4: the list was cut short
        {0, Rate, {storelinks::ratePage()}},
    };
    for (const auto& t : taps) {
        titleWith(promotedExit("<ids>com.e.one?x=1,com.e.two</ids>"));
        mainAd* ad = promotion();
        ASSERT_TRUE(ad->isPromotedExit());
        EXPECT_EQ(ad->exitIds(), (std::array<std::string, 4>{"com.e.one?x=1", "com.e.two</ids>", "", ""}));
        game.scriptRandom({t.draw});
        game.keyBack();
        game.advance(0.5);
        ASSERT_TRUE(ad->isExitShown());
        tapOn(t.button == Rate ? ad->rateButton() : t.button == Cell1 ? ad->exitCell1() : ad->exitCell2());
        EXPECT_FALSE(ad->isExitShown());
        game.advance(0.6);
        EXPECT_EQ(urls(), t.urls);
        EXPECT_TRUE(gateOpen());
    }
}

TEST_F(PromotionTest, ExitPopupFallsBackToThePlainOne) {
    const struct {
        const char* name;
        long status;
        const char* exitPath;
        bool promoted;
    } cases[] = {
        {"promoted", 200, "picture", true},
        {"not found", 404, "picture", false},
        {"no response", kNone, "picture", false},
        {"no picture", 200, "NULL", false},
        {"a picture outside", 200, "/etc/passwd", false},
        {"a picture too small for its cells", 200, "small", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Cache cache = promotedExit("<ids>com.e.one,com.e.two,com.e.three,com.e.four</ids>");
        cache.exitPath = c.exitPath;
        cache.http = {c.status};
        if (std::string(c.exitPath) == "small") {
            bootToLoading();  // for the writable folder
            cache.exitPath = writePicture("small.png", 200, 200);
        }
        titleWith(cache);
        mainAd* ad = promotion();
        ASSERT_TRUE(ad->hasExitPopup());
        EXPECT_EQ(ad->isPromotedExit(), c.promoted);
        EXPECT_EQ(ad->rateButton() != nullptr, c.promoted);
        game.advance(4.0);
        game.keyBack();
        game.advance(0.5);
        ASSERT_TRUE(ad->isExitShown());
        // Where the promoted cells and the rate button would be: nothing opens.
        if (!c.promoted) {
            for (engine::Vec2 p : {engine::Vec2(360, 350), engine::Vec2(600, 350), engine::Vec2(480, 150)}) game.tap(p);
            EXPECT_TRUE(urls().empty());
            EXPECT_TRUE(ad->isExitShown());
        }
    }
}

TEST_F(PromotionTest, BackKeyRows) {
    const struct {
        const char* name;
        Cache cache;
        std::vector<bool> exitShownAfterEach;  // one back key each
    } cases[] = {
        // Privacy button hidden by the rules, no pictures: the first back key
        // takes the privacy popup away, every later one toggles the exit popup.
        {"plain popup", {.rules = "off|on", .http = {200}}, {false, true, false, true}},
        // With the promoted popup privacy is still pending: two keys first.
        {"promoted popup",
         {.rules = "off|on", .exitList = "<ids>a.b,c.d,e.f,g.h</ids>", .exitReady = true, .exitPath = "picture",
          .http = {200, 200}},
         {false, false, true, false}},
        // Showing the exit popup sets the privacy button by the build's flags,
        // which hide it: the key that closes the popup is followed by one for
        // the privacy row before the popup comes again.
        {"loading-scene cache", {}, {true, false, false, true, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        titleWith(c.cache);
        game.advance(4.0);
        mainAd* ad = promotion();
        for (size_t i = 0; i < c.exitShownAfterEach.size(); ++i) {
            bool wasShown = ad->isExitShown();
            game.keyBack();
            bool shown = c.exitShownAfterEach[i];
            EXPECT_EQ(ad->isExitShown(), shown) << "key " << i;
            // Only the exit popup closes the gate: no key leaves it closed otherwise.
            if (!wasShown) {
                EXPECT_EQ(gateOpen(), !shown) << "key " << i;
            }
            EXPECT_EQ(adShowing(), shown) << "key " << i;
            game.advance(0.6);
            EXPECT_EQ(gateOpen(), !shown) << "key " << i;
        }
    }
}

TEST_F(PromotionTest, BackKeyOverThePrivacyPopupLeavesTheTitleItsTaps) {
    Cache cache;
    cache.rules = kNineItems;  // privacy button shown
    cache.thumbReady = true;   // a picture is ready: the privacy rows of the back key do not apply
    cache.http = {200};
    titleWith(cache);
    mainAd* ad = promotion();
    tapOn(ad->privacyButton());
    game.advance(0.6);
    ASSERT_TRUE(ad->isPrivacyShown());
    EXPECT_TRUE(adShowing());

    game.keyBack();  // closes the privacy popup, does not show the exit popup
    EXPECT_FALSE(ad->isPrivacyShown());
    EXPECT_FALSE(ad->isExitShown());
    EXPECT_TRUE(gateOpen());
    EXPECT_FALSE(adShowing());
    EXPECT_TRUE(ad->privacyButton()->isVisible());
    EXPECT_TRUE(titleTakesTaps());

    game.keyBack();
    EXPECT_TRUE(ad->isExitShown());
    EXPECT_FALSE(gateOpen());
}

TEST_F(PromotionTest, PrivacyPopupOpensAndCloses) {
    Cache cache;
    cache.rules = "";  // no rules: the popup comes in by itself
    cache.http = {200};
    titleWith(cache);
    mainAd* ad = promotion();
    game.advance(0.6);
    ASSERT_TRUE(ad->isPrivacyShown());
    tapOn(ad->privacyOk());
    EXPECT_EQ(playing(), "policyOutGoing");
    game.advance(0.6);
    EXPECT_FALSE(ad->isPrivacyShown());
    EXPECT_FALSE(adShowing());
    EXPECT_TRUE(titleTakesTaps());
}

TEST_F(PromotionTest, OnlyTheBackKeysAct) {
    titleWith({});
    auto& input = game.context().service<engine::EventDispatcher>();
    for (engine::KeyCode key : {engine::KeyCode::Enter, engine::KeyCode::Menu, engine::KeyCode::Space}) {
        input.keyReleased(key);
        game.tick();
        EXPECT_FALSE(promotion()->isExitShown());
    }
    input.keyReleased(engine::KeyCode::Backspace);
    game.tick();
    EXPECT_TRUE(promotion()->isExitShown());
}

TEST_F(PromotionTest, ExitButtonsActOnlyWhileTheirPopupIsUpOneAtATime) {
    titleWith({});
    mainAd* ad = promotion();
    // Not shown, even with the popup drawn in place: "yes" does nothing.
    ad->exitText()->setScale(1);
    tapOn(ad->exitYes());
    EXPECT_FALSE(game.exitRequested());
    ad->exitText()->setScale(0);

    // Shown, with "yes" under "no": one tap, one button, the first in order.
    game.keyBack();
    game.advance(0.5);
    ad->exitYes()->setPosition(ad->exitNo()->getPosition());
    tapOn(ad->exitNo());
    EXPECT_FALSE(ad->isExitShown());
    EXPECT_FALSE(game.exitRequested());
    game.advance(0.6);
    EXPECT_TRUE(gateOpen());
    EXPECT_TRUE(titleTakesTaps());
}

TEST_F(PromotionTest, YesEndsTheApplicationWithTheSettingsKept) {
    titleWith({});
    game.keyBack();
    game.advance(0.5);
    game.store().setIntegerForKey(keys::city, 3);  // something written just before
    tapOn(promotion()->exitYes());
    EXPECT_TRUE(game.exitRequested());
    EXPECT_FALSE(game.events().events("exit").empty());
    ASSERT_TRUE(game.relaunch());
    EXPECT_EQ(game.store().getIntegerForKey(keys::city), 3);
}

TEST_F(PromotionTest, CompletionsAfterTheTitleSceneTouchNothing) {
    titleWith({});
    engine::RefPtr<mainAd> ad(promotion());
    engine::Node* exitRoot = ad->exitRoot();
    playToAreaSelection();
    game.javaWritesSetting(keys::rulesMetaResponce, "");
    bool gate = gateOpen();
    engine::RefPtr<engine::HttpResponse> ok(new engine::HttpResponse());
    ok->release();  // the RefPtr holds the one reference
    ok->setSucceed(true);
    ok->setResponseCode(200);
    ad->onHttpRequestCompleted(nullptr, ok.get());
    ad->onHttpRequestCompleted2(nullptr, ok.get());
    EXPECT_FALSE(ad->isPrivacyShown());
    EXPECT_EQ(ad->exitRoot(), exitRoot);
    EXPECT_FALSE(adShowing());
    EXPECT_EQ(gateOpen(), gate);
}
