// The reception of each area: the mode read from "level", the crying loop,
// the sneezes, and the patient tap that hands over "charS".
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <ostream>
#include <string>

#include "core/SettingsKeys.h"
#include "engine/audio/AudioBackend.h"
#include "engine/platform/Random.h"
#include "engine/storage/UserStore.h"
#include "engine/timeline/Timeline.h"
#include "game/reception/GamePlaySceneReception.h"
#include "game/reception/GamePlaySceneReception2.h"
#include "game/reception/GamePlaySceneReception3.h"
#include "game/reception/GamePlaySceneReception4.h"
#include "support/StagedScene.h"

namespace {

using engine::Vec2;

// One row per area, shared by all tests of the suite. The scene names are compared with
// game.sceneClass() and the sound names with the audio log, so they must match exactly. `sneezes`
// is indexed by patient number minus one, as patients count from 1.
struct AreaCase {
    int area;
    SceneFactory scene;
    const char* treatment;
    const char* fracture;
    const char* home;
    const char* crying;
    std::array<const char*, 3> sneezes;
};

// GoogleTest finds this by argument-dependent lookup and prints "area 2" in failure messages;
// without it the parameter would appear as raw bytes.
void PrintTo(const AreaCase& c, std::ostream* os) { *os << "area " << c.area; }

/// The class of the area's reception.
std::string receptionClass(int area) { return "GamePlaySceneReception" + (area == 1 ? "" : std::to_string(area)); }

const AreaCase kAreas[] = {
    {1, &GamePlaySceneReception::createScene, "GamePlaySceneTreatment", "GamePlaySceneFracture",
     "GamePlaySceneSelection", "CryingK.mp3", {"rabbitEff.mp3", "dogW.mp3", "catEff.mp3"}},
    {2, &GamePlaySceneReception2::createScene, "GamePlaySceneTreatment2", "GamePlaySceneFracture2",
     "GamePlaySceneSelection2", "CryingK1.mp3",
     {"animalSounds/unicorn.mp3", "animalSounds/llma.mp3", "animalSounds/panda.mp3"}},
    {3, &GamePlaySceneReception3::createScene, "GamePlaySceneTreatment3", "GamePlaySceneFracture3",
     "GamePlaySceneSelection3", "CryingK1.mp3",
     {"animalSounds/hippo.mp3", "animalSounds/lion.mp3", "animalSounds/monkey.mp3"}},
    {4, &GamePlaySceneReception4::createScene, "GamePlaySceneTreatment4", "GamePlaySceneFracture4",
     "GamePlaySceneSelection4", "CryingK1.mp3",
     {"animalSounds/cow.mp3", "animalSounds/pig.mp3", "animalSounds/sheep.mp3"}},
};

// Seconds from the intro's start until patients answer. The tests stop a little before or after
// it, because time moves in whole frames.
constexpr double kReady = 1.6;
constexpr double kFrame = 1.0 / 30;

// One harness serves a whole test, so the store, the audio log and the clock carry over when a
// test stages several receptions. Such tests reset "charS" before each round or compare counts
// with an earlier reading.
class ReceptionTest : public GameTest, public ::testing::WithParamInterface<AreaCase> {
protected:
    /// Stages the area's reception with "level" = `level` (none: never
    /// written); `t0` is when its intro started.
    ReceptionScene* stage(int level) {
        // A negative level leaves the key unwritten, so the scene falls back on its own default.
        if (level >= 0) game.store().setIntegerForKey(keys::level, level);
        ReceptionScene* s = stageScene<ReceptionScene>(game, GetParam().scene());
        // Read after staging: the times given to advanceTo count from here, not from the start of
        // the test.
        t0 = game.time();
        return s;
    }
    // The default of -1 keeps "never written" apart from a stored 0.
    int charS() { return game.store().getIntegerForKey(keys::charS, -1); }
    // Counts over the whole list of sounds played, so a caller that looks for one new start has to
    // take the count beforehand.
    int count(const std::string& file) {
        auto played = game.soundsPlayed();
        return int(std::count(played.begin(), played.end(), file));
    }
    // The scene draws its sneezing patients from this generator, so numbers queued with script()
    // decide who sneezes, and scriptedLeft() tells how many draws have been taken.
    engine::Random& random() { return *engine::Random::getInstance(); }
    double t0 = 0;
};

TEST_P(ReceptionTest, TheModeComesFromLevel) {
    struct Case {
        int level;  // -1: never written
        int mode;
        const char* idle;
    };
    // The unwritten case has to come first: once a level is stored it stays in the store, and a
    // later -1 round would read the previous round's value.
    for (Case c : {Case{-1, 0, "ill"}, Case{0, 0, "ill"}, Case{1, 1, "breathHeavy"}}) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        ReceptionScene* s = stage(c.level);
        EXPECT_EQ(s->mode(), c.mode);
        for (int p = 1; p <= 3; ++p) {
            EXPECT_EQ(s->loopTimeline(p)->getCurrentAnimation(), c.idle) << "patient " << p;
            EXPECT_TRUE(s->loopTimeline(p)->isLooping());
        }
        EXPECT_EQ(s->doctorTimeline()->getCurrentAnimation(), "mainAni");
        EXPECT_EQ(s->duckTimeline()->getCurrentAnimation(), "duckWalk");
        EXPECT_TRUE(game.audio().isPlaying(GetParam().crying)) << "the crying loops in both modes";
    }
}

TEST_P(ReceptionTest, TheCryingLoopsFromTheStageEntryUntilTheLeave) {
    game.store().setIntegerForKey(keys::level, 0);
    engine::Director& director = game.context().director();
    // A real fade instead of stageScene, so that the test can look at the time between the stage
    // entry and the intro's start. After one tick the 0.5 s fade is still running, and the crying
    // must already be heard.
    director.replaceScene(GetParam().scene(), 0.5f);
    game.tick();
    ASSERT_TRUE(director.isInTransition());
    EXPECT_TRUE(game.audio().isPlaying(GetParam().crying)) << "it starts with the stage entry, not the intro";

    // Long enough for the sneezes due 3 s and 6 s into the intro, even with the 0.5 s fade before
    // it. A crying sound restarted by a sneeze would raise the count below.
    game.advance(8.0);
    EXPECT_TRUE(game.audio().isPlaying(GetParam().crying));
    // Counts events that name the file whatever their kind, so it is taken before the leave can
    // add more.
    auto cries = std::count_if(game.audio().events().begin(), game.audio().events().end(),
                               [&](const engine::AudioEvent& e) { return e.file == GetParam().crying; });
    EXPECT_EQ(cries, 1) << "one looping effect, not one per sneeze";

    game.tap(60, 60);
    game.advance(0.1);
    EXPECT_EQ(game.sceneClass(), GetParam().home);
    EXPECT_FALSE(game.audio().isPlaying(GetParam().crying));
    EXPECT_EQ(game.soundsPlayed().back(), "sounds/selection.mp3");
}

TEST_P(ReceptionTest, APatientPickedAtRandomSneezesEveryThreeSeconds) {
    ReceptionScene* s = stage(0);
    // Draw k makes patient k % 3 + 1 sneeze; the same one may sneeze twice running.
    random().script({4, 1, 0, 5});
    // The scripted draws worked out: 4 % 3 + 1 = 2, 1 % 3 + 1 = 2, 0 % 3 + 1 = 1 and 5 % 3 + 1 =
    // 3.
    const int expected[] = {2, 2, 1, 3};

    // One frame short of the first sneeze, all four draws must be left. This also shows that
    // nothing else in the scene draws from the script and shifts the order.
    advanceTo(game, t0, 3.0 - kFrame);
    EXPECT_EQ(random().scriptedLeft(), 4u) << "nobody sneezes before 3.0 s";
    for (int step = 0; step < 4; ++step) {
        int p = expected[step];
        SCOPED_TRACE("sneeze " + std::to_string(step + 1) + ", patient " + std::to_string(p));
        // Read before the step because patient 2 sneezes twice: at the second sneeze the total is
        // 2, but the increase is still 1.
        int heard = count(GetParam().sneezes[p - 1]);
        // Measured from t0, so the extra frames run at the end of each step do not add up. The
        // added millisecond asks for a moment just past the multiple of 3 s.
        advanceTo(game, t0, 3.0 * (step + 1) + 1e-3);
        EXPECT_EQ(random().scriptedLeft(), 3u - step);
        EXPECT_EQ(s->sneezeTimeline(p)->getCurrentAnimation(), "sneez");
        EXPECT_FALSE(s->sneezeTimeline(p)->isLooping());
        EXPECT_FALSE(s->loopTimeline(p)->isPlaying()) << "the idle loop pauses for the sneeze";
        EXPECT_EQ(count(GetParam().sneezes[p - 1]), heard + 1);
        game.advance(0.1 + kFrame);
        EXPECT_TRUE(s->loopTimeline(p)->isPlaying()) << "and goes on 0.1 s later";
        EXPECT_EQ(s->loopTimeline(p)->getCurrentAnimation(), "ill");
    }
}

TEST_P(ReceptionTest, NobodySneezesInFractureMode) {
    ReceptionScene* s = stage(1);
    // Three draws for the sneezes that would fall due at 3, 6 and 9 s within the ten seconds; an
    // untouched script shows that the sneeze schedule does not run at all.
    random().script({0, 1, 2});
    game.advance(10.0);
    EXPECT_EQ(random().scriptedLeft(), 3u) << "no draw is taken";
    for (int p = 1; p <= 3; ++p) {
        EXPECT_NE(s->sneezeTimeline(p)->getCurrentAnimation(), "sneez");
        EXPECT_EQ(count(GetParam().sneezes[p - 1]), 0);
        EXPECT_TRUE(s->loopTimeline(p)->isPlaying());
    }
    EXPECT_TRUE(game.audio().isPlaying(GetParam().crying));
}

TEST_P(ReceptionTest, ATappedPatientIsHandedToTreatmentOrFractureCare) {
    for (int mode : {0, 1}) {
        for (int p = 1; p <= 3; ++p) {
            SCOPED_TRACE("mode " + std::to_string(mode) + ", patient " + std::to_string(p));
            // Clears the patient handed over by the previous round, so an old value cannot pass
            // for this round's result.
            game.store().setIntegerForKey(keys::charS, 0);
            ReceptionScene* s = stage(mode);
            Vec2 patient = centreOf(s->hitArea(p));

            advanceTo(game, t0, kReady - 0.2);
            EXPECT_TRUE(claims(game, s, patient)) << "a patient touch during the intro is claimed";
            // Tapped at 1.4 s and checked at 1.7 s: the early tap is neither answered at once nor
            // kept until the intro ends.
            game.tap(patient);
            advanceTo(game, t0, kReady + 0.1);
            EXPECT_EQ(charS(), 0) << "patients answer from 1.6 s on";
            game.tap(centreOf(s->characterNode(0)));
            game.tap(centreOf(s->duck()));
            game.advance(0.1);
            EXPECT_EQ(game.sceneClass(), receptionClass(GetParam().area)) << "the doctor and the duck are not patients";

            game.tap(patient);
            game.advance(0.1);
            EXPECT_EQ(charS(), p);
            EXPECT_EQ(game.sceneClass(), mode == 0 ? GetParam().treatment : GetParam().fracture);
            EXPECT_FALSE(game.audio().isPlaying(GetParam().crying));
        }
    }
}

TEST_P(ReceptionTest, ATapOnSeveralPatientsPicksTheFirstOnly) {
    ReceptionScene* s = stage(0);
    // Patients 2 and 3 in one spot: the tap picks 2 and leaves once.
    s->hitArea(3)->setPosition(s->hitArea(2)->getPosition());
    advanceTo(game, t0, kReady + 0.1);
    // The road already holds the scenes staged so far, so the single change is measured against
    // this count.
    size_t scenesBefore = game.sceneRoad().size();

    game.tap(centreOf(s->hitArea(2)));
    game.advance(1.0);
    EXPECT_EQ(charS(), 2);
    auto written = game.settingsWritten();
    // The final value alone would not reveal a second write, such as 3 followed by 2, so the
    // writes themselves are counted.
    EXPECT_EQ(std::count(written.begin(), written.end(), std::string(keys::charS)), 1);
    auto road = game.sceneRoad();
    ASSERT_EQ(road.size(), scenesBefore + 1) << "one scene change";
    EXPECT_EQ(road.back(), GetParam().treatment);
}

// The generator gives names such as "area2". GoogleTest needs unique names without spaces here, so
// the text of PrintTo would not do.
INSTANTIATE_TEST_SUITE_P(Areas, ReceptionTest, ::testing::ValuesIn(kAreas),
                         [](const auto& info) { return "area" + std::to_string(info.param.area); });

}  // namespace
