// The whole treatment of each area-1 patient with a scripted finger: the tool
// order, the busy windows, the tissue's rub count, the syringe and cuff taps,
// the end sequence with its timing, and the next button to fracture care.
#include <ostream>

#include "engine/particle/ParticleSystem.h"
#include "engine/platform/Random.h"
#include "tests/game/treatment1/RoomFixture.h"

namespace {

using engine::Vec2;

struct PatientCase {
    int patient;
    Vec2 cuffPlace;
    const char* syringeWork;  // the syringe's animation at the second tap
    // The sound due once at the second syringe tap. It is the same file as cry for patients 1 and
    // 2 and another one for patient 3, which is why the test body tells the two cases apart.
    const char* injectionCry;
    const char* cry;  // of the cry loop
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// PatientCase; without it a failure would print the raw bytes of the struct instead of "patient
// 2".
void PrintTo(const PatientCase& c, std::ostream* os) { *os << "patient " << c.patient; }

const PatientCase kPatients[] = {
    {1, {410, 170}, "working0_0", "rabbitEff.mp3", "rabbitEff.mp3"},
    {2, {432, 85}, "working1_0", "dogW.mp3", "dogW.mp3"},
    {3, {460, 90}, "working2_0", "Cat-meow.mp3", "CryingK.mp3"},
};

class TreatmentChainTest : public RoomTest, public ::testing::WithParamInterface<PatientCase> {};

// One long test, because a tool opens only after the one before it has finished and the scene's
// state carries over from block to block. EXPECT does not stop the run, so a missed step can set
// off many later failures; read the first one.
TEST_P(TreatmentChainTest, FourToolsInTurnThenTheNextButtonLeadsToFractureCare) {
    const PatientCase& c = GetParam();
    stage(c.patient);
    ToolPanel& panel = scene->panel();
    engine::Random& random = *engine::Random::getInstance();

    // ---- the room ----
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(scene->characterNode(i)->isVisible(), i == 0 || i == c.patient) << "character " << i;
    EXPECT_EQ(scene->characterNode(c.patient)->getPositionY(), 85);
    EXPECT_EQ(scene->characterTimeline(0)->getCurrentAnimation(), "mainAni");
    EXPECT_EQ(patientPlays(), "ill");
    EXPECT_EQ(scene->faceDirt()->getOpacity(), 255);
    EXPECT_EQ(scene->redSpot()->getScale(), 0);
    EXPECT_EQ(scene->bloodPressure()->getPosition(), c.cuffPlace);
    EXPECT_EQ(scene->nextButton()->getScale(), 0);

    // ---- intro: the tick book, the panel, the scene, then tool 0 ----
    game.tick();
    EXPECT_EQ(scene->tickBook().timeline()->getCurrentAnimation(), "onStart");
    until(t0, kReady - 0.1);
    EXPECT_EQ(panel.timeline()->getCurrentAnimation(), "inComing");
    EXPECT_EQ(scene->layoutTimeline()->getCurrentAnimation(), "inComing");
    EXPECT_EQ(timesOf("jump_0.mp3").size(), 1u);
    game.press(button(Room::kTissue));
    game.release(button(Room::kTissue));
    EXPECT_FALSE(panel.isHeld(Room::kTissue)) << "tool 0 answers from 2.2 s on";
    waitReady();
    EXPECT_TRUE(panel.isEnabled(Room::kTissue));
    EXPECT_TRUE(panel.sparkle(Room::kTissue)->isActive());
    EXPECT_EQ(scene->hint().timeline()->getCurrentAnimation(), "indi_0");
    EXPECT_TRUE(scene->hint().isShown());

    // The patient cries every 4.0 s, the first time at 4.0 s.
    until(t0, 4.0 - 2 * kFrame);
    // Two frames on either side of 4.0 s bracket the cry: none before, exactly one after. The
    // margin absorbs the rounding to whole frames, and several later deadlines are bracketed in
    // the same way.
    EXPECT_TRUE(timesOf(c.cry).empty());
    until(t0, 4.0 + 2 * kFrame);
    EXPECT_EQ(timesOf(c.cry).size(), 1u);

    // ---- tissue: 246 move events over the patient ----
    random.script({5, 2, 7});
    pickAndMove(Room::kTissue, zone(), 0);
    EXPECT_TRUE(panel.isHeld(Room::kTissue));
    EXPECT_EQ(panel.button(Room::kTissue)->getOpacity(), 0);
    EXPECT_TRUE(panel.dragImage()->isVisible());
    EXPECT_TRUE(panel.dragImage()->getFileName().ends_with("scenes/treatment/tissue.png"));
    EXPECT_EQ(patientPlays(), "indi_0");
    EXPECT_EQ(scene->hint().timeline()->getCurrentAnimation(), "base");
    EXPECT_TRUE(game.audio().isPlaying("tissue-rubbing.mp3"));
    // 245 moves bring the dirt from 255 down to 10, one unit of opacity a move. The 246th, sent
    // separately below, clears the remaining 10 at once and finishes the tool, so the count is
    // pinned from both sides.
    for (int i = 0; i < 245; ++i) game.move(zone());
    EXPECT_EQ(scene->faceDirt()->getOpacity(), 10);
    EXPECT_TRUE(panel.isHeld(Room::kTissue));
    size_t m = mark();
    game.move(zone());
    double wiped = now();
    EXPECT_EQ(scene->faceDirt()->getOpacity(), 0);
    EXPECT_FALSE(panel.isEnabled(Room::kTissue));
    // The scripted 5, 2, 7 are drawn in this order and become ex_5, success_2 and mu_77, the last
    // digit being the drawn one, so an added or moved random draw shows up here. Passing the cry
    // keeps the cry loop, which runs on its own clock, out of the list.
    EXPECT_EQ(effectsSince(m, c.cry), (Strings{"stop", "ex_5.mp3", "success_2.mp3", "mu_77.mp3", "treatment_board.mp3"}));
    EXPECT_FALSE(game.audio().isPlaying("tissue-rubbing.mp3"));
    EXPECT_EQ(patientPlays(), "ill");
    game.release(zone());
    EXPECT_TRUE(timesOf("whooshOut.mp3").empty()) << "a finished tool is not released";
    // This also runs the game to the end of the window, 0.7 s after the wipe; the checks below on
    // the tick, the returned button and the next tool depend on that.
    expectBusyFor(wiped, 0.7);
    EXPECT_EQ(scene->tickBook().mark(0)->getScale(), 1.0f);
    EXPECT_FALSE(panel.dragImage()->isVisible());
    EXPECT_EQ(panel.button(Room::kTissue)->getOpacity(), 255);
    EXPECT_FALSE(panel.sparkle(Room::kTissue)->isActive());
    EXPECT_TRUE(panel.isEnabled(Room::kStethoscope));
    EXPECT_TRUE(panel.sparkle(Room::kStethoscope)->isActive());
    EXPECT_EQ(scene->hint().timeline()->getCurrentAnimation(), "indi_1");

    // ---- stethoscope: dropped on the patient, 5.993 s of listening ----
    random.script({1, 6, 0, 1, 2});
    pickAndMove(Room::kStethoscope, zone(), 0);
    EXPECT_EQ(patientPlays(), "indi_2");
    m = mark();
    // A single move over the patient drops this tool, unlike the tissue. Of the script 1, 6, 0, 1,
    // 2 the drop uses the first two (success_1, mu_6); the other three are left for the end of the
    // listening and become ex_0, success_1 and mu_72.
    game.move(zone());
    double dropped = now();
    EXPECT_EQ(effectsSince(m, c.cry), (Strings{"stop", "sounds/success_1.mp3", "sounds/mu_6.mp3", "treatment_board.mp3", "jump_0.mp3"}));
    EXPECT_FALSE(panel.dragImage()->isVisible());
    EXPECT_EQ(panel.button(Room::kStethoscope)->getOpacity(), 255);
    EXPECT_EQ(patientPlays(), "tool_1");
    game.release(zone());
    until(dropped, 0.333 + kFrame);
    EXPECT_EQ(scene->layoutTimeline()->getCurrentAnimation(), "inComing_0");
    EXPECT_EQ(scene->stethoscopeTimeline()->getCurrentAnimation(), "beat");
    EXPECT_TRUE(game.audio().isPlaying("stethoscope.mp3"));
    // The listening runs from 0.333 s to 5.663 s, and the stethoscope then takes 0.33 s to leave,
    // which makes up the 5.993 s of the busy window. The praise is due at 5.663 s, the next tool
    // only at 5.993 s.
    until(dropped, 5.663 - 2 * kFrame);
    EXPECT_EQ(scene->tickBook().mark(1)->getScale(), 0.0f);
    m = mark();
    until(dropped, 5.663 + 2 * kFrame);
    EXPECT_EQ(effectsSince(m, c.cry), (Strings{"stop", "ex_0.mp3", "success_1.mp3", "mu_72.mp3"}));
    EXPECT_EQ(scene->layoutTimeline()->getCurrentAnimation(), "outGoing_0");
    EXPECT_EQ(patientPlays(), "ill");
    EXPECT_FALSE(panel.isEnabled(Room::kInjection)) << "the panel waits for the stethoscope to leave";
    expectBusyFor(dropped, 5.993);
    EXPECT_TRUE(panel.isEnabled(Room::kInjection));
    EXPECT_EQ(scene->hint().timeline()->getCurrentAnimation(), "indi_2");

    // ---- injection: the button, then two syringe taps ----
    double started = tapAt(button(Room::kInjection));
    EXPECT_FALSE(panel.isEnabled(Room::kInjection));
    EXPECT_FALSE(panel.sparkle(Room::kInjection)->isActive());
    EXPECT_TRUE(panel.button(Room::kInjection)->isVisible());
    EXPECT_EQ(scene->layoutTimeline()->getCurrentAnimation(), "inComing_1");
    EXPECT_FALSE(scene->isBusy()) << "the injection never sets the busy flag";
    until(started, 0.5 + kFrame);
    EXPECT_EQ(scene->injectionTapExpected(), 1);
    EXPECT_EQ(scene->injectionTimeline()->getCurrentAnimation(), "ready_0");

    double first = tapInjection();
    EXPECT_EQ(scene->injectionTimeline()->getCurrentAnimation(), "working_0");
    game.advance(1.0);
    // This tap falls 1.0 s into the 3.33 s of the first one and must be ignored. The deadline
    // below is still counted from the first tap, so a tap that restarted the work would miss it.
    tapInjection();
    EXPECT_EQ(scene->injectionTimeline()->getCurrentAnimation(), "working_0") << "no tap while it works";
    until(first, 3.33 + kFrame);
    EXPECT_EQ(scene->injectionTapExpected(), 2);
    EXPECT_EQ(scene->injectionTimeline()->getCurrentAnimation(), "ready_1");

    random.script({3, 4, 5});
    m = mark();
    double second = tapInjection();
    EXPECT_EQ(scene->injectionTimeline()->getCurrentAnimation(), c.syringeWork);
    EXPECT_EQ(patientPlays(), "tool_2");
    // effectsSince() leaves the cry out, so for patients 1 and 2, whose injection cry is that same
    // file, only pick.mp3 remains; patient 3 also shows Cat-meow.mp3. The timesOf() check below
    // does not filter and counts the cry for all three.
    Strings heard = {"pick.mp3"};
    if (std::string(c.injectionCry) != c.cry) heard.push_back(c.injectionCry);
    EXPECT_EQ(effectsSince(m, c.cry), heard);
    EXPECT_EQ(timesOf(c.injectionCry, m).size(), 1u) << "one cry at the second tap";
    until(second, 3.33 - 2 * kFrame);
    EXPECT_FALSE(panel.isEnabled(Room::kCuff));
    until(second, 3.33 + 2 * kFrame);
    EXPECT_EQ(patientPlays(), "breathing_out");
    EXPECT_TRUE(panel.isEnabled(Room::kCuff));
    EXPECT_TRUE(panel.sparkle(Room::kCuff)->isActive());
    EXPECT_EQ(scene->hint().timeline()->getCurrentAnimation(), "indi_2") << "the hand keeps the injection's animation";
    EXPECT_GT(scene->redSpot()->getScale(), 0) << "the injection leaves its mark";

    // ---- blood pressure: dropped, then three cuff taps ----
    random.script({2, 7});
    pickAndMove(Room::kCuff, zone(), 0);
    EXPECT_EQ(patientPlays(), "indi_3");
    m = mark();
    game.move(zone());
    double cuffIn = now();
    EXPECT_EQ(effectsSince(m, c.cry), (Strings{"stop", "sounds/success_2.mp3", "sounds/mu_7.mp3", "treatment_board.mp3", "jump_0.mp3"}));
    EXPECT_TRUE(scene->bloodPressure()->isVisible());
    EXPECT_EQ(patientPlays(), "ill");
    game.release(zone());
    game.advance(1.0);
    // pick.mp3 was already heard at the syringe, so a refused tap is shown by an unchanged count
    // and not by the sound being absent.
    size_t picks = timesOf("pick.mp3").size();
    tapCuff();
    EXPECT_EQ(timesOf("pick.mp3").size(), picks) << "no tap before the cuff is ready";
    EXPECT_EQ(scene->bloodPressureTimeline()->getCurrentAnimation(), "inComing");
    expectBusyFor(cuffIn, 1.663);
    EXPECT_TRUE(scene->cuffTapExpected(0));
    EXPECT_EQ(scene->bloodPressureTimeline()->getCurrentAnimation(), "ready_0");

    // Only the first two taps return the device to ready_0. The reading ends 2.0 s after the tap,
    // but the scene stays busy until 2.23 s, so the next tap is checked after that. The third tap
    // ends the tool and is followed separately below.
    for (int j = 0; j < 2; ++j) {
        SCOPED_TRACE("cuff tap " + std::to_string(j));
        double tapped = tapCuff();
        EXPECT_EQ(scene->bloodPressureTimeline()->getCurrentAnimation(), "click_0");
        EXPECT_TRUE(game.audio().isPlaying("bp-sound.mp3"));
        EXPECT_TRUE(loops("bp-sound.mp3"));
        game.advance(1.0);
        size_t picksBefore = timesOf("pick.mp3").size();
        tapCuff();
        EXPECT_EQ(timesOf("pick.mp3").size(), picksBefore) << "refused during the reading";
        until(tapped, 2.0 + kFrame);
        EXPECT_FALSE(game.audio().isPlaying("bp-sound.mp3"));
        EXPECT_EQ(scene->bloodPressureTimeline()->getCurrentAnimation(), "ready_0");
        expectBusyFor(tapped, 2.23);
        EXPECT_TRUE(scene->cuffTapExpected(j + 1));
    }

    // Six numbers serve two praises: 1, 1, 1 when the reading ends (ex_1, success_1, mu_71) and 4,
    // 0, 3 in the end sequence (ex_4, success_0, mu_73). The script is not renewed in between, so
    // an additional draw would shift the second praise.
    random.script({1, 1, 1, 4, 0, 3});
    double last = tapCuff();
    Vec2 cuffAt = scene->bloodPressure()->getPosition();
    until(last, 2.0 - 2 * kFrame);
    EXPECT_EQ(scene->tickBook().mark(3)->getScale(), 0.0f);
    m = mark();
    expectBusyFor(last, 2.0);
    EXPECT_EQ(effectsSince(m, c.cry), (Strings{"stop", "ex_1.mp3", "success_1.mp3", "mu_71.mp3"}));
    EXPECT_EQ(patientPlays(), "tool_3");
    until(last, 2.7 + kFrame);
    EXPECT_EQ(scene->bloodPressure()->getOpacity(), 0) << "the cuff fades out from 2.3 s";
    EXPECT_NEAR(scene->bloodPressure()->getPositionX(), cuffAt.x, 0.01);
    EXPECT_NEAR(scene->bloodPressure()->getPositionY(), cuffAt.y + 130, 0.01);

    // ---- the end: 4.83 s after the third tap ----
    until(last, 4.6);
    EXPECT_EQ(scene->nextButton()->getScale(), 0);
    game.tap(900, 560);
    EXPECT_EQ(game.sceneClass(), "GamePlaySceneTreatment") << "the next button takes no tap before the end";
    m = mark();
    until(last, 4.83 - 2 * kFrame);
    EXPECT_EQ(scene->tickBook().timeline()->getCurrentAnimation(), "onComplete");
    // Stepping until the animation changes finds the frame at which the end begins, so it can be
    // compared with 4.83 s and the button's growth can be timed from it.
    game.advanceUntil([&] { return scene->tickBook().timeline()->getCurrentAnimation() == "onEnd"; }, 1.0);
    double end = now();
    EXPECT_NEAR(end - last, 4.83, 2 * kFrame);
    EXPECT_EQ(effectsSince(m, c.cry), (Strings{"stop", "ex_4.mp3", "success_0.mp3", "mu_73.mp3"}));
    EXPECT_EQ(scene->tickBook().timeline()->getCurrentAnimation(), "onEnd");
    EXPECT_EQ(patientPlays(), "breathing_out");
    EXPECT_TRUE(scene->frameParticle("confetti_0")->isActive());
    EXPECT_TRUE(scene->frameParticle("confetti_1")->isActive());
    until(end, 0.2);
    EXPECT_GT(scene->nextButton()->getScale(), 0.03);
    // Halfway through the 0.4 s of growth a linear scale would be about 0.5, so a value under 0.3
    // shows the slow start.
    EXPECT_LT(scene->nextButton()->getScale(), 0.3) << "grows eased in";
    until(end, 0.4 + kFrame);
    EXPECT_NEAR(scene->nextButton()->getScale(), 1.0, 0.01);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(scene->tickBook().mark(i)->getScale(), 1.0f) << "mark " << i;

    size_t cries = timesOf(c.cry).size();
    // 8.5 s spans two of the 4.0 s cry periods, so a loop left running would be heard.
    game.advance(8.5);
    EXPECT_EQ(timesOf(c.cry).size(), cries) << "no cry after the end";

    for (const engine::AudioEvent& e : game.audio().events()) {
        if (e.kind == engine::AudioEvent::Kind::PlayEffect) {
            EXPECT_NE(e.path, "") << e.file << " ships";
        }
    }

    int ads = interstitials(game);
    game.tap(900, 560);
    game.advance(0.1);
    EXPECT_EQ(game.sceneClass(), "GamePlaySceneFracture");
    EXPECT_EQ(interstitials(game), ads + 1);
    EXPECT_EQ(game.soundsPlayed().back(), "sounds/selection.mp3");
}

// GoogleTest allows only letters, digits and underscores in these names, so PrintTo(), whose text
// has a space, could not supply them.
INSTANTIATE_TEST_SUITE_P(Patients, TreatmentChainTest, ::testing::ValuesIn(kPatients),
                         [](const auto& info) { return "patient" + std::to_string(info.param.patient); });

}  // namespace
