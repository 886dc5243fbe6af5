// The title scene: the review prompt, the opening sequence, refused touches
// and the play button's way out.
#include <climits>

#include "TitleFixture.h"
#include "engine/audio/AudioBackend.h"
#include "engine/base/Context.h"
#include "engine/timeline/Timeline.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/particle/ParticleSystem.h"
#include "engine/platform/UrlOpener.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/storage/UserStore.h"
#include "core/SettingsKeys.h"
#include "hosts/headless/SceneQuery.h"
#include "screens/MainMenu.h"
#include "screens/StoreLinks.h"
#include "screens/mainAd.h"

// Years count from 1900 and days from 0, as the first-run keys store them. Within the same year
// the seventh day is the first that prompts: 100 + 7 = 107. The extreme values in the last rows
// stand for a damaged store: adding 7 to INT_MAX, or subtracting INT_MIN from a year, would
// overflow an int.
TEST(ReviewRule, PromptsOnceAWeekAfterTheFirstLaunchOrInALaterYear) {
    struct Case {
        int firstMail, firstYear, firstDay, year, day;
        bool due;
    };
    const Case cases[] = {
        {0, 124, 100, 124, 100, false},
        {0, 124, 100, 124, 106, false},
        {0, 124, 100, 124, 107, true},
        {0, 123, 360, 124, 2, true},      // a new year prompts, whatever the day
        {1, 100, 0, 124, 300, false},     // asked already
        {0, 124, INT_MAX, 124, 365, false},  // a damaged store cannot overflow the sum
        {0, INT_MIN, 0, 124, 0, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MainMenu::reviewDue(c.firstMail, c.firstYear, c.firstDay, c.year, c.day), c.due)
            << c.firstMail << " " << c.firstYear << "/" << c.firstDay << " -> " << c.year << "/" << c.day;
}

TEST(ReviewPrompt, AcrossLaunches) {
    struct Launch {
        int year, month, day;
        bool prompts;
    };
    struct Road {
        const char* name;
        std::vector<Launch> launches;
    };
    // 10 April 2024 is day 31 + 29 + 31 + 9 = 100, so 17 April is day 107 and due. In the second
    // road the change of year makes 3 January due, although its day number is far below 360.
    // Launches after a prompt stay quiet, even a year later.
    const Road roads[] = {
        {"first launch on day 100",
         {{2024, 4, 10, false}, {2024, 4, 11, false}, {2024, 4, 16, false}, {2024, 4, 17, true},
          {2024, 4, 18, false}, {2025, 4, 18, false}}},
        {"first launch on day 360", {{2023, 12, 27, false}, {2024, 1, 3, true}, {2024, 1, 4, false}}},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        GameHarness launches;  // a fresh install for each road
        bool first = true;
        for (const Launch& l : road.launches) {
            launches.setDate(l.year, l.month, l.day);
            // Only the first launch is a fresh boot. The relaunches keep the settings, which carry
            // the first date and the "asked" mark along the road.
            ASSERT_TRUE(first ? launches.boot() : launches.relaunch());
            first = false;
            ASSERT_TRUE(launches.advanceUntilScene("MainMenu", 10));
            // The launch after a prompt expects 0 again, so the count covers the current launch
            // only.
            EXPECT_EQ(launches.java().callCount("requestReview"), l.prompts ? 1 : 0)
                << l.year << "-" << l.month << "-" << l.day;
        }
        EXPECT_EQ(launches.store().getIntegerForKey(keys::FirstMail), 1);
    }
}

TEST_F(TitleTest, TitleTakesTapsAfterTheOpeningAndRestsASecondAfterEach) {
    bootToTitle();
    MainMenu* t = title();
    ASSERT_NE(t, nullptr);
    // Reports whether this very tap played the sound, by looking only at what was added since just
    // before it.
    auto tapTitle = [&] {
        size_t before = game.soundsPlayed().size();
        tapOn(t->titleNode());
        std::vector<std::string> played = soundsSince(before);
        return std::count(played.begin(), played.end(), "welcome.mp3") == 1;
    };
    // From the intro's start: [seconds to advance, whether the tap plays].
    const std::pair<double, bool> steps[] = {
        {2.9, false},   // the opening sequence has not set the ready flag
        {0.2, true},    // 3.06 s have passed
        {0.5, false},   // resting
        {0.6, true},
        {0.1, false},
    };
    for (auto [wait, plays] : steps) {
        game.advance(wait);
        EXPECT_EQ(tapTitle(), plays) << "at " << game.time();
    }
    std::vector<std::string> all = game.soundsPlayed();
    // Whole names are compared: the entry with the folder is not the plain "welcome.mp3" that the
    // taps are counted by, so the two taps that played do not add to it.
    EXPECT_EQ(std::count(all.begin(), all.end(), "sounds/welcome.mp3"), 1);
}

TEST_F(TitleTest, RefusesTouchesWhileAPopupIsUpOrTheGateIsClosed) {
    // Each row sets just one of the two obstacles, so each has to be enough by itself.
    const struct {
        bool adShowing, gateOpen;
    } cases[] = {{true, true}, {false, false}};
    bootToTitle();
    // Past the opening sequence, so a refusal below cannot come from the ready flag.
    game.advance(3.5);
    MainMenu* t = title();
    ASSERT_NE(t, nullptr);
    for (auto c : cases) {
        game.store().setBoolForKey(keys::isAdShowing, c.adShowing);
        game.store().setBoolForKey(keys::touchState, c.gateOpen);
        size_t before = game.soundsPlayed().size();
        tapOn(t->playButton());
        tapOn(t->titleNode());
        game.advance(1.0);
        EXPECT_EQ(game.sceneClass(), "MainMenu");
        EXPECT_TRUE(soundsSince(before).empty());
        // The middle of the 960 x 640 view, where neither button's tap may have moved the burst
        // from.
        EXPECT_EQ(t->clickParticles()->getPosition(), engine::Vec2(480, 320)) << "no click burst at the touch";
    }
}

TEST_F(TitleTest, PlayButtonLeavesForTheAreaSelection) {
    bootToTitle();
    MainMenu* t = title();
    ASSERT_NE(t, nullptr);
    engine::Scene* titleScene = game.runningScene();
    auto& audio = game.audio();
    // Drops the sounds of the opening, so the list below starts with the press.
    audio.clearEvents();
    // Set to true first, so that the "false" checked below is a change made by the button.
    game.store().setBoolForKey(keys::isOnMain, true);

    // Press without release: everything up to the release below must already have happened on
    // touch-down.
    game.press(headless::nodeCentre(*t->playButton()));  // the handler runs in this frame

    std::vector<std::string> kinds;
    for (const engine::AudioEvent& e : audio.events())
        if (e.kind == engine::AudioEvent::Kind::PlayEffect || e.kind == engine::AudioEvent::Kind::StopAllEffects)
            kinds.push_back(e.kind == engine::AudioEvent::Kind::StopAllEffects ? "stop all" : e.file);
    // The pair comes twice, and order and number are both checked.
    EXPECT_EQ(kinds, (std::vector<std::string>{"stop all", "sounds/selection.mp3", "stop all", "sounds/selection.mp3"}));
    EXPECT_TRUE(t->isBusy());
    EXPECT_EQ(game.setting(keys::firstLoad), "false");
    EXPECT_EQ(game.setting(keys::isOnMain), "false");
    EXPECT_EQ(t->playTimeline()->getCurrentAnimation(), "outGoing");
    // What is left must belong to nodes of another scene. A listener with a fixed priority is tied
    // to no node, so it would not go away along with the scene's nodes.
    for (engine::EventListener* l : game.context().service<engine::EventDispatcher>().getListeners()) {
        EXPECT_EQ(l->getFixedPriority(), 0) << "the back key is gone with the title scene";
        ASSERT_NE(l->getAssociatedNode(), nullptr);
        EXPECT_NE(l->getAssociatedNode()->getScene(), titleScene);
    }
    EXPECT_EQ(t->getNumberOfRunningActions(), 0u);

    // Letting go over the old button must not disturb the change of scene that is already under
    // way.
    game.release(headless::nodeCentre(*t->playButton()));
    EXPECT_EQ(game.sceneClass(), "GamePlaySceneSelectionCity");
    EXPECT_TRUE(game.context().director().isInTransition());
    game.advance(0.5);
    EXPECT_FALSE(game.context().director().isInTransition());
}

TEST_F(TitleTest, MoreGamesOpensTheDeveloperPageAndATapOnBothGoesOnToPlay) {
    const struct {
        bool overPlayButton;
        const char* scene;
    } cases[] = {{false, "MainMenu"}, {true, "GamePlaySceneSelectionCity"}};
    for (auto c : cases) {
        bootToTitle();
        MainMenu* t = title();
        ASSERT_NE(t, nullptr);
        // Lays one button over the other, so a single tap lands on both; the page must open and
        // the play button must act as well.
        if (c.overPlayButton) t->moreGamesButton()->setPosition(t->playButton()->getPosition());
        tapOn(t->moreGamesButton());
        game.advance(0.6);
        // Exactly one address in each round, so the tap may not open the page twice.
        EXPECT_EQ(urls(), std::vector<std::string>{storelinks::kDeveloperPage});
        EXPECT_EQ(game.sceneClass(), c.scene);
    }
}
