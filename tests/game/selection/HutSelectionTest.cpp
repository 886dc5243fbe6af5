// The hut selection of each area: when the huts answer, what a hut tap does
// and when, which scene each hut opens, and the bird's lap.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>

#include "engine/scene/Sprite.h"
#include "engine/storage/UserStore.h"
#include "engine/timeline/Timeline.h"
#include "core/SettingsKeys.h"
#include "game/selection/GamePlaySceneSelection.h"
#include "game/selection/GamePlaySceneSelection2.h"
#include "game/selection/GamePlaySceneSelection3.h"
#include "game/selection/GamePlaySceneSelection4.h"
#include "engine/scene/Menu.h"
#include "support/StagedScene.h"

namespace {

using engine::Vec2;

// One row per area. `hutScenes` is indexed by hut number, which is also the value a hut writes to
// "level". Huts 0 and 1 open the same reception and differ just in that value: the reception takes
// 0 as its treatment mode and 1 as its fracture mode.
struct AreaCase {
    int area;
    SceneFactory scene;
    // Where the two frame buttons sit. `home` is also the point the tests tap, so a wrong place
    // breaks the leaving tests too.
    Vec2 home, sound;
    std::array<const char*, 5> hutScenes;
    const char* firstCharacterAnimation;  // null: no characters
};

const AreaCase kAreas[] = {
    {1, &GamePlaySceneSelection::createScene, {60, 60}, {140, 60},
     {"GamePlaySceneReception", "GamePlaySceneReception", "GamePlayScenePlaying", "GamePlaySceneEating",
      "GamePlaySceneDressUp"},
     nullptr},
    {2, &GamePlaySceneSelection2::createScene, {60, 60}, {140, 60},
     {"GamePlaySceneReception2", "GamePlaySceneReception2", "GamePlayScenePlaying2", "GamePlaySceneEating2",
      "GamePlaySceneDressUp2"},
     "unicornAni"},
    {3, &GamePlaySceneSelection3::createScene, {410, 60}, {490, 60},
     {"GamePlaySceneReception3", "GamePlaySceneReception3", "GamePlayScenePlaying3", "GamePlaySceneEating3",
      "GamePlaySceneDressUp3"},
     "lionAni"},
    {4, &GamePlaySceneSelection4::createScene, {60, 60}, {140, 60},
     {"GamePlaySceneReception4", "GamePlaySceneReception4", "GamePlayScenePlaying4", "GamePlaySceneEating4",
      "GamePlaySceneDressUp4"},
     "cowAni"},
};

void PrintTo(const AreaCase& c, std::ostream* os) { *os << "area " << c.area; }

/// The class of the area's hut selection.
std::string selectionClass(int area) { return "GamePlaySceneSelection" + (area == 1 ? "" : std::to_string(area)); }

// Seconds from the intro's start until the huts answer and the characters begin to move.
constexpr double kReady = 1.6;
// Seconds from a hut's touch until "level" is written and the scene changes. The ad request and
// the light do not wait for it.
constexpr double kHandOver = 0.66;
constexpr double kFrame = 1.0 / 30;

// As the harness lives for the whole test, ad counts and the stored level carry over from one
// staging to the next.
class HutSelectionTest : public GameTest, public ::testing::WithParamInterface<AreaCase> {
protected:
    /// Stages the area's hut selection; `t0` is when its intro started.
    HutSelectionScene* stage() {
        HutSelectionScene* s = stageScene<HutSelectionScene>(game, GetParam().scene());
        t0 = game.time();
        return s;
    }
    // Stops at 1.7 s, a few frames past the moment the huts begin to answer.
    HutSelectionScene* stageReady() {
        HutSelectionScene* s = stage();
        advanceTo(game, t0, kReady + 0.1);
        return s;
    }
    int level() { return game.store().getIntegerForKey(keys::level, -1); }
    /// Taps and then runs frames until `seconds` after the tap began, keeping
    /// the brightest each hut light was.
    std::array<int, 5> tapWatchingLights(HutSelectionScene* s, Vec2 point, double seconds) {
        // The flash is over before the hand-over, so a single look at the end would find the light
        // dark. Sampling before each tick and keeping the maximum catches the peak wherever it
        // falls.
        std::array<int, 5> brightest{};
        // Taken before the tap, so that the frames the tap itself uses count towards `seconds`.
        double start = game.time();
        game.tap(point);
        // The small margin keeps rounding in the summed frame times from adding one frame too
        // many.
        while (game.time() < start + seconds - 1e-6) {
            for (int i = 0; i < 5; ++i) brightest[i] = std::max<int>(brightest[i], s->hutLight(i)->getOpacity());
            game.tick();
        }
        return brightest;
    }
    double t0 = 0;
};

TEST_P(HutSelectionTest, HutsWaitForTheIntroWhileHomeWorks) {
    // Huts write 0 to 4, so a 7 that survives shows that no hut handed over.
    game.store().setIntegerForKey(keys::level, 7);
    HutSelectionScene* s = stage();
    Vec2 hut = centreOf(s->hutHitArea(2));

    advanceTo(game, t0, kReady - 0.2);
    EXPECT_TRUE(claims(game, s, hut)) << "a hut touch during the intro is claimed";
    // Tapped at 1.4 s, inside the intro: the touch is claimed but must bring neither an ad nor a
    // light.
    game.tap(hut);
    advanceTo(game, t0, kReady - 0.05);
    EXPECT_EQ(interstitials(game), 0);
    EXPECT_EQ(s->hutLight(2)->getOpacity(), 0);

    // Still before 1.6 s, so home answers while the huts do not. The second that follows outlasts
    // both the intro and the 0.66 s delay, so a hut tap merely put off would show up in the level
    // or the ad count.
    game.tap(GetParam().home);
    game.advance(1.0);
    EXPECT_EQ(game.sceneClass(), "GamePlaySceneSelectionCity");
    EXPECT_EQ(level(), 7);
    EXPECT_EQ(interstitials(game), 0);
}

TEST_P(HutSelectionTest, EachHutAsksForAnAdAtOnceAndHandsOverAfterItsDelay) {
    for (int hut = 0; hut < 5; ++hut) {
        SCOPED_TRACE("hut " + std::to_string(hut));
        // Puts back a value no hut writes, since the previous round left its own hut number here.
        game.store().setIntegerForKey(keys::level, 9);
        HutSelectionScene* s = stageReady();
        int adsBefore = interstitials(game);
        // The delay counts from the touch, which is taken to land one frame after this moment.
        double press = game.time() + kFrame;

        // Runs to 0.61 s: after the 0.6 s flash has ended, but before the hand-over at 0.66 s.
        // Both halves of the checks below depend on this narrow gap.
        auto brightest = tapWatchingLights(s, centreOf(s->hutHitArea(hut)), kHandOver - 0.05);
        EXPECT_EQ(interstitials(game), adsBefore + 1);
        EXPECT_EQ(brightest[hut], 255) << "the light flashes";
        EXPECT_EQ(s->hutLight(hut)->getOpacity(), 0) << "and is dark again after 0.6 s";
        EXPECT_EQ(level(), 9) << "nothing is handed over before 0.66 s";
        EXPECT_EQ(game.sceneClass(), selectionClass(GetParam().area));

        // Two frames of slack, about 0.73 s after the touch, because the delay can only run out on
        // a frame.
        advanceTo(game, press, kHandOver + 2 * kFrame);
        EXPECT_EQ(level(), hut);
        EXPECT_EQ(game.sceneClass(), GetParam().hutScenes[hut]);
    }
}

TEST_P(HutSelectionTest, HomeWithinTheDelayCancelsTheHandOver) {
    game.store().setIntegerForKey(keys::level, 7);
    HutSelectionScene* s = stageReady();
    game.tap(centreOf(s->hutHitArea(0)));
    // Well inside the 0.66 s delay, so the hand-over is still pending when home is tapped. The 1.5
    // s after it run past the time it was due.
    game.advance(0.3);
    game.tap(GetParam().home);
    game.advance(1.5);
    EXPECT_EQ(game.sceneClass(), "GamePlaySceneSelectionCity");
    EXPECT_EQ(level(), 7);
    EXPECT_EQ(interstitials(game), 1) << "the ad was asked for by the hut all the same";
}

TEST_P(HutSelectionTest, OfTwoHutsTappedWithinTheDelayTheFirstWins) {
    HutSelectionScene* s = stageReady();
    // The higher-numbered hut goes first, so that a winner chosen by number would fail. The two
    // watches last 0.2 + 0.4 = 0.6 s, which keeps both taps inside the first hut's delay.
    auto first = tapWatchingLights(s, centreOf(s->hutHitArea(3)), 0.2);
    auto second = tapWatchingLights(s, centreOf(s->hutHitArea(1)), 0.4);
    // Hut 3's flash spans both watches and may peak in either, hence the larger of the two.
    EXPECT_EQ(std::max(first[3], second[3]), 255);
    EXPECT_GT(second[1], 0) << "the second hut flashes too";
    EXPECT_EQ(interstitials(game), 2);
    // Also passes the second hut's due time, about 0.2 + 0.66 = 0.86 s after the first tap; the
    // single write counted below shows that its hand-over never took place.
    game.advance(1.0);
    EXPECT_EQ(game.sceneClass(), GetParam().hutScenes[3]);
    EXPECT_EQ(level(), 3);
    auto written = game.settingsWritten();
    EXPECT_EQ(std::count(written.begin(), written.end(), std::string(keys::level)), 1);
}

TEST_P(HutSelectionTest, OverlappingHitAreasAllReactAndTheLowestHutWins) {
    HutSelectionScene* s = stageReady();
    // Hut 4's hit area laid over hut 2's.
    s->hutHitArea(4)->setPosition(s->hutHitArea(2)->getPosition());
    game.tap(centreOf(s->hutHitArea(2)));
    // One touch reaches both huts and each asks for its own ad. Their delays then run out
    // together, and hut 2 is the one that hands over.
    EXPECT_EQ(interstitials(game), 2);
    game.advance(1.0);
    EXPECT_EQ(level(), 2);
    EXPECT_EQ(game.sceneClass(), GetParam().hutScenes[2]);
}

TEST_P(HutSelectionTest, FrameButtonsSitAtTheAreasPlacesAndTheHiddenNextTakesNoTap) {
    HutSelectionScene* s = stageReady();
    EXPECT_EQ(s->homeButton()->getPosition(), GetParam().home);
    EXPECT_EQ(s->getSoundButton()->getPosition(), GetParam().sound);

    // The place of the hidden next button. The second that follows is longer than a hut's delay,
    // so a late scene change would be seen as well.
    game.tap(340, 540);
    game.advance(1.0);
    EXPECT_EQ(game.sceneClass(), selectionClass(GetParam().area));
    EXPECT_EQ(interstitials(game), 0);

    game.tap(GetParam().home);
    game.advance(0.1);
    EXPECT_EQ(game.sceneClass(), "GamePlaySceneSelectionCity");
}

TEST_P(HutSelectionTest, TheIntroStartsTheVillage) {
    HutSelectionScene* s = stage();
    // Null for area 1, which has no characters, no bird and no "blink", so that area takes the
    // other branch below.
    const char* animation = GetParam().firstCharacterAnimation;
    advanceTo(game, t0, kReady - 0.1);
    EXPECT_EQ(s->layoutTimeline()->getCurrentAnimation(), "inComing");
    if (animation) {
        EXPECT_FALSE(s->characterTimeline(0)->isPlaying()) << "characters stand still until 1.6 s";
    }

    advanceTo(game, t0, kReady + 0.1);
    if (animation) {
        EXPECT_EQ(s->characterTimeline(0)->getCurrentAnimation(), animation);
        EXPECT_TRUE(s->characterTimeline(0)->isLooping());
        EXPECT_EQ(s->layoutTimeline()->getCurrentAnimation(), "blink");
        EXPECT_TRUE(s->layoutTimeline()->isLooping());
    } else {
        EXPECT_EQ(s->bird(), nullptr);
        EXPECT_EQ(s->layoutTimeline()->getCurrentAnimation(), "inComing") << "area 1 has no blink";
    }
}

INSTANTIATE_TEST_SUITE_P(Areas, HutSelectionTest, ::testing::ValuesIn(kAreas),
                         [](const auto& info) { return "area" + std::to_string(info.param.area); });

// The bird's lap, in the space of "bg": 1.5 s where the layout puts it, a
// jump to (-514, 119), 12 s of straight flight to (1240, 583), and 2 s there
// (0.5 s rest and the next lap's 1.5 s wait) before the next jump.
struct BirdCase {
    double at;  // seconds from the intro's start
    Vec2 where;
};
constexpr Vec2 kStart{-514, 119}, kEnd{1240, 583};
// (-514 + 1240) / 2 = 363 and (119 + 583) / 2 = 351. Being here 6 s into a 12 s flight is what
// tells constant speed from easing that is uneven about the middle.
constexpr Vec2 kMiddle{(kStart.x + kEnd.x) / 2, (kStart.y + kEnd.y) / 2};
// A lap takes 12 + 0.5 + 1.5 = 14 s, so the jumps fall at 1.5, 15.5 and 29.5 s. The pair 15.4 and
// 15.5 pins the second jump from both sides. Times must ascend, because one run of the clock
// serves the whole table.
const BirdCase kBirdLaps[] = {
    {1.5, kStart},  {1.5 + 6, kMiddle}, {1.5 + 12, kEnd}, {15.4, kEnd},
    {15.5, kStart}, {15.5 + 6, kMiddle}, {29.5, kStart},  {29.5 + 6, kMiddle},
};

class BirdTest : public GameTest, public ::testing::WithParamInterface<int> {};

TEST_P(BirdTest, FliesItsLapAtConstantSpeed) {
    // Indexed by area minus one; the null fills area 1's place, which has no bird and is not among
    // the test's values.
    SceneFactory scenes[] = {nullptr, &GamePlaySceneSelection2::createScene, &GamePlaySceneSelection3::createScene,
                             &GamePlaySceneSelection4::createScene};
    HutSelectionScene* s = stageScene<HutSelectionScene>(game, scenes[GetParam() - 1]());
    double t0 = game.time();
    engine::Node* bird = s->bird();
    ASSERT_NE(bird, nullptr);
    // Read before time moves on, as the bird's first jump takes it away from its place in the
    // layout.
    Vec2 laidOut = bird->getPosition();

    advanceTo(game, t0, 1.4);
    EXPECT_EQ(bird->getPosition(), laidOut) << "the bird waits where the layout puts it";
    // Two frames of flight: a sample may land a frame after the time it names.
    float step = 2 * kStart.distance(kEnd) / 12 / 30;
    for (const BirdCase& c : kBirdLaps) {
        advanceTo(game, t0, c.at);
        EXPECT_LE(bird->getPosition().distance(c.where), step) << "at " << c.at << " s";
    }
}

INSTANTIATE_TEST_SUITE_P(Areas, BirdTest, ::testing::Values(2, 3, 4),
                         [](const auto& info) { return "area" + std::to_string(info.param); });

}  // namespace
