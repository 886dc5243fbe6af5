// The area-3 treatment played through for each patient, the weighing on the
// engine's clock, the four candy drops, and the taps the scene refuses.
#include <ostream>

#include "engine/base/Context.h"
#include "engine/platform/InProcessJavaSide.h"
#include "engine/scene/Sprite.h"
#include "engine/timeline/Timeline.h"
#include "game/treatment3/Treatment3Fixture.h"

namespace {

using engine::Vec2;

// What differs between the patients: the spots and the scale at which tools come to rest. The step
// order and the move counts are the same for all three.
struct PatientCase {
    int charS;
    const char* name;
    // Where the eye machine must stand, at machineScale, once the examination is armed. The two
    // spots further down are read 0.5 s after their tool was dropped.
    Vec2 machineSpot;
    float machineScale;
    Vec2 injectionSpot;
    Vec2 spoonSpot;
};

// Lets GoogleTest print the patient's name instead of the bytes of the struct when a case fails.
void PrintTo(const PatientCase& c, std::ostream* os) { *os << c.name; }

const PatientCase kPatientCases[] = {
    {1, "hippo", {299, 430}, 0.64f, {477, 414}, {206, 214}},
    {2, "lion", {374, 420}, 0.32f, {528, 443}, {314, 350}},
    {3, "monkey", {452, 399}, 0.32f, {600, 424}, {402, 343}},
};

/// Move events on the target that each rub step takes, from an empty bar.
int rubMoves(Step s) {
    // The move that finds the bar full is counted too. For the stethoscope 111 moves reach 0.999
    // and the 112th passes 1, so the 113th ends the step; for the scanner 250 moves of 0.004 fill
    // the bar and the 251st ends it. A changed step size needs a new count here.
    switch (s) {
        case Step::Scanner:
            return 251;  // +0.004
        case Step::Stethoscope:
            return 113;  // +0.009
        default:
            return 102;  // +0.01: 101 advances, then the one that finds the bar full
    }
}

// Compares to within float rounding, so the node must have come to rest; a position read in the
// middle of a slide would fail. The node must not be null.
void expectAt(const engine::Node* node, Vec2 where, const char* what) {
    EXPECT_FLOAT_EQ(node->getPositionX(), where.x) << what;
    EXPECT_FLOAT_EQ(node->getPositionY(), where.y) << what;
}

class Treatment3ChainTest : public Treatment3Test, public ::testing::WithParamInterface<PatientCase> {};

// Each turn waits for a step, plays it and checks that it is disarmed afterwards. As waitFor also
// demands that nothing else is armed, a step that starts early or twice fails here.
TEST_P(Treatment3ChainTest, EveryStepInOrderThenTheNextButtonLeadsToFractureCare) {
    const PatientCase& c = GetParam();
    engine::LayoutAudit& audit = game.context().service<engine::LayoutAudit>();
    // Switched on before the scene is staged, so that the audit handed to expectEverythingShips at
    // the end has been running since the scene was built.
    audit.setEnabled(true);
    stage(c.charS);
    // Starts at 0 although patients count from 1: char_0 must stay hidden for all of them.
    for (int k = 0; k <= 3; ++k)
        EXPECT_EQ(node("char_" + std::to_string(k))->isVisible(), k == c.charS) << "char_" << k;

    for (int k = 0; k < 17; ++k) {
        Step s = Step(k);
        SCOPED_TRACE(step(s).name);
        waitFor(s);
        // The eye drops are the first step after the weighing, so by now the machine must show the
        // reading of this patient and neither of the others.
        if (s == Step::EyeDrops) {
            for (int r = 1; r <= 3; ++r)
                EXPECT_EQ(node("weightMachine", "reading" + std::to_string(r))->isVisible(), r == c.charS);
        }
        if (s == Step::EyeExamination) {
            expectAt(node("eyeMachine"), c.machineSpot, "eye machine at the eye");
            EXPECT_FLOAT_EQ(node("eyeMachine")->getScale(), c.machineScale);
        }

        int moves = play(s);
        // rubMoves also returns 102 for steps that are not rubs, so the kind has to be checked
        // first.
        if (playOf(s).kind == StepKind::Rub) {
            EXPECT_EQ(moves, rubMoves(s));
        }
        EXPECT_FALSE(armed(s));

        // These two tools glide on to the patient's own spot after the drop, and the half second
        // lets them arrive before the exact comparison.
        if (s == Step::Injection || s == Step::Spoon) {
            game.advance(0.5);
            expectAt(tool(s), s == Step::Injection ? c.injectionSpot : c.spoonSpot, step(s).name);
        }
    }

    engine::Sprite* next = scene->nextButton();
    ASSERT_TRUE(game.advanceUntil([&] { return next->getScale() >= 1.0f; }, 10)) << "the next button never grew";
    EXPECT_EQ(scene->patientTimeline()->getCurrentAnimation(), "ani1");
    auto* rigGlasses = dynamic_cast<engine::Sprite*>(
        engine::findNode(engine::findNode(scene->patientNode(), "glassesBone"), "glasses"));
    ASSERT_NE(rigGlasses, nullptr);
    EXPECT_TRUE(rigGlasses->isVisible());
    // The scripted finger drags icon 2 in the glasses step, so the patient must still wear that
    // texture at the end of the chain.
    EXPECT_EQ(rigGlasses->getTexture(), dynamic_cast<engine::Sprite*>(node("gridGlasses", "2"))->getTexture());

    game.tap(centreOf(next));
    EXPECT_TRUE(game.advanceUntilScene("GamePlaySceneFracture3", 2));
    EXPECT_EQ(interstitials(game), 1);

    expectEverythingShips(game, audit);
}

INSTANTIATE_TEST_SUITE_P(Patients, Treatment3ChainTest, ::testing::ValuesIn(kPatientCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Treatment3Test, WeighingRunsOnTheEngineClockAndTakesOneTap) {
    stage(2);
    engine::Node* machine = node("weightMachine");
    engine::Node* button = node("weightMachine", "btnM");
    engine::Node* reading = node("weightMachine", "reading2");
    // Two frames of slack, about 0.067 s, on either side of each expected moment. The arming due
    // at 2.0 s must be absent at 1.933 s and present at 2.067 s.
    const double f2 = 2 * frame();

    advanceTo(game, introStart, 2.0 - f2);
    EXPECT_FALSE(armed(Step::Weighing));
    advanceTo(game, introStart, 2.0 + f2);
    EXPECT_TRUE(armed(Step::Weighing));
    expectAt(machine, {481, 126}, "machine in");

    size_t mark = audioMark();
    // Read before the tap, because the tap itself takes a frame and the moments below count from
    // its start.
    double tap = game.time();
    game.tap(centreOf(button));
    EXPECT_FLOAT_EQ(button->getScale(), 0.45f);
    EXPECT_TRUE(game.audio().isPlaying("x-ray.mp3"));
    EXPECT_FALSE(armed(Step::Weighing));

    // A second tap while the machine is still there starts nothing.
    advanceTo(game, tap, 1.0);
    game.tap(centreOf(button));
    // Both counts run from the mark before the first tap, so 1 means that the second tap neither
    // clicked nor restarted the machine.
    EXPECT_EQ(plays("pick.mp3", mark), 1);
    EXPECT_EQ(plays("x-ray.mp3", mark), 1);
    EXPECT_FLOAT_EQ(button->getScale(), 0.45f);

    // The state expected at one moment. The cue count is cumulative from the mark, so it stays at
    // 1 after the cue has played.
    struct Moment {
        double at;  // seconds after the first tap
        bool readingShown, xrayPlaying, tableShown, eyeDropsArmed;
        int cues;  // "sounds/completion.mp3" so far
    };
    // Rows must stay in rising order, since time only runs forward. They bracket the end of the
    // x-ray sound with the reading at 6.0 s, the cue at 8.4 s and the arming of the eye drops at
    // 11.2 s; the table is checked only after its 10.7 s.
    const Moment moments[] = {
        {6.0 - f2, false, true, false, false, 0},   {6.0 + f2, true, false, false, false, 0},
        {8.4 - f2, true, false, false, false, 0},   {8.4 + f2, true, false, false, false, 1},
        {10.7 + f2, true, false, true, false, 1},   {11.2 - f2, true, false, true, false, 1},
        {11.2 + f2, true, false, true, true, 1},    {13.0, true, false, true, true, 1},
    };
    for (const Moment& m : moments) {
        SCOPED_TRACE(testing::Message() << m.at << " s after the tap");
        advanceTo(game, tap, m.at);
        EXPECT_EQ(reading->isVisible(), m.readingShown);
        EXPECT_EQ(game.audio().isPlaying("x-ray.mp3"), m.xrayPlaying);
        EXPECT_EQ(node("table")->isVisible(), m.tableShown);
        EXPECT_EQ(armed(Step::EyeDrops), m.eyeDropsArmed);
        EXPECT_EQ(plays("sounds/completion.mp3", mark), m.cues);
    }
    EXPECT_FLOAT_EQ(button->getScale(), 0.6f);
    expectAt(machine, {688, -257}, "machine away");
    expectAt(node("eyeDrops"), {363, 118}, "eye drops in");
    expectAt(node("eyeMachine"), {688, 143}, "eye machine in");
}

TEST_F(Treatment3Test, CandyPickerTakesFourDropsEachWithItsOwnAnimation) {
    stage(1);
    playUpTo(Step::CandyPicker);
    waitFor(Step::CandyPicker);
    engine::Node* picker = node("picker2");
    engine::Timeline* second = scene->secondLayoutTimeline();

    for (int drop = 1; drop <= 4; ++drop) {
        SCOPED_TRACE(testing::Message() << "drop " << drop);
        // Taken anew for each drop, so that the sound counts below are per drop and not a running
        // total.
        size_t mark = audioMark();
        dropOnTarget(Step::CandyPicker);
        EXPECT_EQ(second->getCurrentAnimation(), "pick" + std::to_string(drop));
        EXPECT_EQ(plays("sounds/drag.mp3", mark), 1);
        EXPECT_FALSE(armed(Step::CandyPicker));
        Vec2 droppedAt = picker->getPosition();

        // The step stays disarmed while the animation runs, and the two extra frames carry the
        // clock past its end. After drop 2, for example, candies 1 and 2 are at opacity 0 and
        // candies 3 and 4 still at 255.
        game.advance(2.8 + 2 * frame());
        // The animation takes the candy of its own number and no other.
        for (int k = 1; k <= 4; ++k)
            EXPECT_EQ(node("zoomInStomach", "candy" + std::to_string(k))->getOpacity(), k <= drop ? 0 : 255)
                << "candy" << k;
        if (drop < 4) {
            // Armed again where it was dropped, pulsing there.
            EXPECT_TRUE(armed(Step::CandyPicker));
            expectAt(picker, droppedAt, "picker stays");
            EXPECT_GT(picker->getNumberOfRunningActions(), 0u);
            EXPECT_FALSE(armed(Step::StomachTube));
        } else {
            EXPECT_FALSE(armed(Step::CandyPicker));
            EXPECT_FALSE(picker->isVisible());
            EXPECT_TRUE(armed(Step::StomachTube));
            EXPECT_EQ(plays("sounds/completion.mp3", mark), 1);
        }
    }
    // No fifth drop: the picker is gone and its place takes nothing.
    dropOnTarget(Step::CandyPicker);
    // An accepted fifth drop would have started another animation, so the name of the fourth one
    // is the proof that nothing happened.
    EXPECT_EQ(second->getCurrentAnimation(), "pick4");
}

// The tick's visibility is the gate: hidden, it ignores taps and the step stays armed; shown, one
// tap closes the step and brings in the scanner.
TEST_F(Treatment3Test, TickButtonAnswersOnlyOnceGlassesAreChosen) {
    stage(3);
    playUpTo(Step::GlassesChoice);
    waitFor(Step::GlassesChoice);
    engine::Node* grid = node("gridGlasses");
    engine::Node* tick = node("gridGlasses", "tickBtn");
    auto* zoomGlasses = dynamic_cast<engine::Sprite*>(node("zoomInGlasses", "glasses"));
    auto* rigGlasses = dynamic_cast<engine::Sprite*>(
        engine::findNode(engine::findNode(scene->patientNode(), "glassesBone"), "glasses"));
    ASSERT_NE(zoomGlasses, nullptr);
    ASSERT_NE(rigGlasses, nullptr);
    auto iconTexture = [&](int k) {
        return dynamic_cast<engine::Sprite*>(node("gridGlasses", std::to_string(k)))->getTexture();
    };

    // Nothing chosen yet: a tap where the hidden tick button sits does nothing.
    size_t mark = audioMark();
    game.tap(centreOf(tick));
    game.advance(1.0);
    EXPECT_TRUE(armed(Step::GlassesChoice));
    EXPECT_EQ(plays("pick.mp3", mark), 0);
    expectAt(grid, {65, 310}, "choice panel stays");
    EXPECT_FALSE(rigGlasses->isVisible());

    // A second choice replaces the first on both glasses; the tick stays.
    for (int icon : {1, 4}) {
        SCOPED_TRACE(testing::Message() << "icon " << icon);
        // A choice is made by dragging the icon onto the glasses, not by tapping it. It dresses
        // the zoomed view and the patient together, which is why both textures are compared.
        dragInto(node("gridGlasses", std::to_string(icon)), node("zoomInGlasses"));
        EXPECT_TRUE(tick->isVisible());
        EXPECT_EQ(zoomGlasses->getTexture(), iconTexture(icon));
        EXPECT_EQ(rigGlasses->getTexture(), iconTexture(icon));
        EXPECT_TRUE(armed(Step::GlassesChoice));
    }

    game.tap(centreOf(tick));
    EXPECT_FALSE(armed(Step::GlassesChoice));
    EXPECT_FALSE(tick->isVisible());
    EXPECT_TRUE(game.advanceUntil([&] { return armed(Step::Scanner); }, 3));
    EXPECT_TRUE(rigGlasses->isVisible());
    EXPECT_EQ(rigGlasses->getTexture(), iconTexture(4));
    expectAt(grid, {-343, 300}, "choice panel away");
}

}  // namespace
