// The patient's reactions and the rewards: the Celebration, happyAni, the cry
// loop and the two end sequences with the next button.
#include <algorithm>

#include "engine/particle/ParticleSystem.h"
#include "engine/scene/Sprite.h"
#include "engine/timeline/Timeline.h"
#include "game/kit/toolstep/ChainFixture.h"

namespace {

using engine::Vec2;
using Strings = std::vector<std::string>;

/// The times (director time) at which `file` was started from event `from` on.
std::vector<double> timesOf(const engine::RecordingAudioBackend& audio, const std::string& file, size_t from = 0) {
    return startTimes(audio, file, from);
}

}  // namespace

// The first row draws the highest index of each family (5, 2, 7); the second draws one more (6, 3,
// 8) and expects every family to wrap round to 0.
TEST_F(ChainTest, TheCelebrationPopsTheTickStopsEffectsAndPlaysOneSoundOfEachFamily) {
    struct Case {
        std::vector<long> draws;
        int tickMark;  // -1: no tick book
        Strings sounds;
    };
    const Case cases[] = {
        {{5, 2, 7}, 1, {"ex_5.mp3", "success_2.mp3", "mu_77.mp3"}},
        {{6, 3, 8}, -1, {"ex_0.mp3", "success_0.mp3", "mu_70.mp3"}},
    };
    engine::ParticleSystem* endScene = scene->frameParticle("endScene");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tickMark);
        // Stopped before each case, since otherwise the burst of the first row could still be
        // active and satisfy the check in the second.
        endScene->stopSystem();
        game.scriptRandom(c.draws);
        size_t mark = audioMark();
        scene->rewards().Celebration(c.tickMark >= 0 ? &scene->tickBook() : nullptr, c.tickMark);
        // Guards the indexing below. The stop must be the first event after the mark, so that it
        // cannot cut off the three sounds that follow.
        ASSERT_LT(mark, game.audio().events().size());
        EXPECT_EQ(game.audio().events()[mark].kind, engine::AudioEvent::Kind::StopAllEffects);
        EXPECT_EQ(effectsSince(mark), c.sounds);
        EXPECT_TRUE(endScene->isActive());
        if (c.tickMark < 0) continue;
        EXPECT_EQ(scene->tickBook().timeline()->getCurrentAnimation(), "onComplete");
        game.advance(0.2);
        // Only the chosen mark has popped to full size by now; the other three must still be at
        // scale 0.
        for (int i = 0; i < 4; ++i) EXPECT_EQ(scene->tickBook().mark(i)->getScale(), i == c.tickMark ? 1.0f : 0.0f);
    }
}

TEST_F(ChainTest, HappyAniPlaysHappyThenTheIdleLoopAndSometimesAClosingSound) {
    struct Case {
        std::vector<long> draws;
        const char* closing;  // null: none
    };
    // An even first draw asks for a closing sound and uses a second draw to pick it, 13 giving
    // mu_5; an odd one ends the matter with a single draw.
    const Case cases[] = {{{4, 13}, "exp/mu_5.mp3"}, {{7}, nullptr}};
    engine::Timeline* patient = scene->patientTimeline();
    // A cry falling inside the measured time would appear among the effects and spoil the exact
    // comparisons.
    scene->rewards().stopCryLoop();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.draws.front());
        game.scriptRandom(c.draws);
        size_t mark = audioMark();
        scene->happyAni();
        game.tick();
        EXPECT_EQ(patient->getCurrentAnimation(), "happy");
        EXPECT_FALSE(patient->isLooping());
        EXPECT_EQ(effectsSince(mark), Strings{"animalSounds/lion.mp3"}) << "the lion is patient 2 of area 3";

        // One tick has passed already, so this stops a frame short of 1.5 s; the next tick reaches
        // it and must bring the idle loop back.
        game.advance(1.5 - 2 * kFrame);
        EXPECT_EQ(patient->getCurrentAnimation(), "happy");
        game.tick();
        EXPECT_EQ(patient->getCurrentAnimation(), "ill");
        EXPECT_TRUE(patient->isLooping());

        game.advance(2.0 - kFrame);
        EXPECT_EQ(effectsSince(mark).size(), 1u);
        // All draws are still unused one frame before the 2 s after the happy animation are over,
        // which shows that the closing sound is decided at that moment and not in advance.
        EXPECT_EQ(game.context().service<engine::Random>().scriptedLeft(), c.draws.size());
        game.tick();
        Strings expected{"animalSounds/lion.mp3"};
        if (c.closing) expected.push_back(c.closing);
        EXPECT_EQ(effectsSince(mark), expected);
        EXPECT_EQ(game.context().service<engine::Random>().scriptedLeft(), 0u);
    }
}

TEST_F(ChainTest, TheCryLoopCriesFourSecondsAfterTheIntroAndEveryFourSecondsThen) {
    struct Case {
        int patient;
        const char* cry;
    };
    const Case cases[] = {{1, "unicornSound.mp3"}, {2, "llmaSound.mp3"}, {3, "pandaSound.mp3"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.patient);
        stage(c.patient);
        size_t mark = audioMark();
        // Long enough for the cries at 4, 8 and 12 s but not for the one at 16 s.
        game.advance(12.5);
        std::vector<double> cries = timesOf(game.audio(), c.cry, mark);
        ASSERT_EQ(cries.size(), 3u);
        // Measured from the intro and not from the mark, because stage returns only after the
        // fade, when the loop is already running.
        for (size_t i = 0; i < cries.size(); ++i) EXPECT_NEAR(cries[i] - scene->introTime(), 4.0 * double(i + 1), 1e-4);
    }
}

TEST_F(ChainTest, APatientOutsideOneToThreeIsSilentButStillReacts) {
    // The scene's own rewards would go on crying for patient 2 and break the silence expected
    // below.
    scene->rewards().stopCryLoop();
    PatientRewards nobody;
    nobody.attach(*scene, scene->patientTimeline(), 0, patientSounds(3));
    nobody.startCryLoop();
    game.scriptRandom({1});  // odd: no closing sound
    size_t mark = audioMark();
    nobody.happyAni();
    game.tick();
    EXPECT_EQ(scene->patientTimeline()->getCurrentAnimation(), "happy");
    // Covers two cry periods of 4 s as well as the point, 3.5 s after the reaction, where a
    // closing sound would start.
    game.advance(8.1);
    EXPECT_TRUE(effectsSince(mark).empty());
}

// A next button at scale 0 has an empty box; the end sequence grows it, and
// only then does a tap beside its centre reach it.
TEST_F(ChainTest, BothEndSequencesGrowTheNextButtonBeforeItTakesTaps) {
    struct Case {
        const char* form;
        bool growth;
        double grownBy;  // seconds until the button's first full size
        bool stopsEffectsFirst;
        bool cryGoesOn;
        bool burstsEndScene;
    };
    const Case cases[] = {
        {"growth", true, 0.4, true, false, false},
        {"pulse", false, 1.2, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form);
        stage(2);
        engine::Sprite* next = scene->nextButton();
        const Vec2 besideCentre = centre(next) + Vec2(30, 0);
        // At scale 0 this tap must miss; the same point is tapped again while the button grows and
        // once more when it is full size.
        game.tap(besideCentre);
        ASSERT_FALSE(scene->isLeaving());
        for (const char* p : {"confetti_0", "confetti_1", "endScene"}) ASSERT_FALSE(scene->frameParticle(p)->isActive());

        game.scriptRandom({5, 2, 7});
        size_t mark = audioMark();
        double start = now();
        if (c.growth)
            scene->rewards().endSequenceWithGrowth();
        else
            scene->rewards().endSequenceWithPulse();
        // The growth form silences running effects before its sounds, the pulse form leaves them
        // playing, though both draw the same three sounds.
        EXPECT_EQ(effectsStoppedSince(mark), c.stopsEffectsFirst);
        EXPECT_EQ(effectsSince(mark), (Strings{"ex_5.mp3", "success_2.mp3", "mu_77.mp3"}));
        EXPECT_TRUE(scene->frameParticle("confetti_0")->isActive());
        EXPECT_TRUE(scene->frameParticle("confetti_1")->isActive());
        EXPECT_EQ(scene->frameParticle("endScene")->isActive(), c.burstsEndScene);
        EXPECT_TRUE(next->isVisible());

        // The tap takes a frame itself, so it lands at 0.2 s, before either form has reached full
        // size.
        game.advance(0.2 - kFrame);
        game.tap(besideCentre);
        ASSERT_FALSE(scene->isLeaving()) << "scale " << next->getScale();

        // Counted from `start`, so the frames spent on taps do not add to the wait.
        game.advance(start + c.grownBy - now());
        EXPECT_GE(next->getScale(), 1.0f - 1e-4f);

        // The cry loop after the end.
        game.advance(start + 4.1 - now());
        // 4.1 s is just over one cry period, so a loop still running is heard once and a stopped
        // one not at all.
        EXPECT_EQ(timesOf(game.audio(), "llmaSound.mp3", mark).size(), c.cryGoesOn ? 1u : 0u);

        game.tap(besideCentre);
        EXPECT_TRUE(scene->isLeaving());
    }
}
