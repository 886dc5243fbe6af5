// The area-3 fracture care played through for each patient on the engine's
// clock, the releases, the glasses parts, and the touches the scene refuses.
#include <ostream>

#include "engine/base/Context.h"
#include "engine/platform/InProcessJavaSide.h"
#include "engine/scene/Sprite.h"
#include "engine/timeline/Timeline.h"
#include "game/fracture/GamePlaySceneFracture3.h"
#include "tests/game/fracture/FractureChainFixture.h"

namespace {

using engine::Vec2;
using F3 = GamePlaySceneFracture3;

// Ties the shared fracture fixture to this scene through two overrides: chain() gives the order
// the steps must arm in, and playOf() gives the gesture, tool and target that carry out each one.
// Every test below plays the scene through these, so a changed step in the scene has to be
// followed here and in kStepSounds.
class Fracture3Test : public FractureTest<F3> {
protected:
    std::span<const F3::Step> chain() const override {
        // Static, because the returned span only points at the array and would dangle over a local
        // one. The order matters: the chain test walks it and records one audio mark per step, and
        // the rows of kStepSounds stand in the same order.
        static constexpr F3::Step kOrder[] = {F3::Thermometer,  F3::RedRemover,   F3::BpTool,      F3::BpTaps,
                                              F3::Stethoscope,  F3::InjectionTap, F3::Injection,   F3::Tissue,
                                              F3::Spray,        F3::NoseCleaner,  F3::RedRemover2, F3::Scanner,
                                              F3::GlassesParts, F3::Mask};
        return kOrder;
    }
    // The switch has no default, so the compiler can warn when a new step gets no case. A value
    // outside the enum falls through to the failure at the end.
    Play playOf(F3::Step s) const override {
        switch (s) {
            case F3::Thermometer: return {StepKind::Drop, "thermometer", "thermoDummy"};
            case F3::RedRemover: return {StepKind::Rub, "bowl/redRemover", "thermoDummy"};
            case F3::BpTool: return {StepKind::Drop, "bpTool", "dummyBp"};
            case F3::BpTaps: return {StepKind::TimedTap, "bloodPressure", "", kDeviceTaps};
            case F3::Stethoscope: return {StepKind::Rub, "stethoTool", "dummyTummy"};
            case F3::InjectionTap: return {StepKind::TimedTap, "injection", ""};
            // The drop point belongs to the patient: with 1 staged the target is "dummyInj1". The
            // tool is the same node that the InjectionTap step taps.
            case F3::Injection: return {StepKind::Drop, "injection", "dummyInj" + std::to_string(staged)};
            case F3::Tissue: return {StepKind::Rub, "tissue", "dummyNose"};
            case F3::Spray: return {StepKind::Rub, "spray", "dummyNose"};
            case F3::NoseCleaner: return {StepKind::Rub, "noseCleaner", "dummyNose"};
            case F3::RedRemover2: return {StepKind::Rub, "redRemover2", "dummyNose"};
            case F3::Scanner: return {StepKind::Rub, "scanner", "dummyScanner"};
            // Here the tool is a prefix: the parts are numbered from 1, so 6 means "partG1" to
            // "partG6" in "gridParts".
            case F3::GlassesParts: return {StepKind::Parts, "gridParts/partG", "zoomInGlasses", 6};
            case F3::Mask: return {StepKind::Drop, "mask", "dummyNose"};
        }
        // ADD_FAILURE marks the test failed but does not leave the function, so a value must still
        // be returned.
        ADD_FAILURE() << "no play for step " << int(s);
        return {StepKind::Drop, "", ""};
    }
};

// What differs between the patients in the chain test; whatever is not listed here is expected to
// be the same for all three.
struct PatientCase {
    int charS;
    const char* name;
    Vec2 thermometerSpot;
    float thermometerScale;
    Vec2 maskSpot;
    float maskScale;
    const char* shot;  // the injection's animation
    const char* cry;   // at the injection
    const char* joy;   // happyAni's
    const char* loopCry;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// PatientCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const PatientCase& c, std::ostream* os) { *os << c.name; }

// charS counts from 1 but the injection's animations count from 0, so patient 1 expects
// "working0_0" and patient 3 "working2_0".
const PatientCase kPatientCases[] = {
    {1, "hippo", {305, 452}, 0.43f, {186, 254}, 0.9f, "working0_0", "rabbitEff1.mp3", "animalSounds/hippo.mp3",
     "unicornSound.mp3"},
    {2, "lion", {371, 465}, 0.28f, {371, 311}, 0.48f, "working1_0", "dogW1.mp3", "animalSounds/lion.mp3",
     "llmaSound.mp3"},
    {3, "monkey", {453, 423}, 0.23f, {454, 296}, 0.45f, "working2_0", "Cat-meow1.mp3", "animalSounds/monkey.mp3",
     "pandaSound.mp3"},
};

// Not file names but placeholders: the chain test passes a map that swaps them for the patient's
// own sounds, so one table serves all three patients.
constexpr const char* kJoy = "<joy>";      // the patient's happyAni sound
constexpr const char* kShotCry = "<cry>";  // the patient's cry at the injection

/// What each step plays ("@": looped; "{n}": a number below n).
const StepSounds<F3::Step> kStepSounds[] = {
    {F3::Thermometer, {"pick.mp3", "sounds/drag.mp3", "@sounds/x-ray.mp3", "sounds/completion.mp3", kJoy}},
    // Picked twice: the test lets it go once halfway.
    {F3::RedRemover, {"pick.mp3", "@sounds/rub.mp3", "pick.mp3", "@sounds/rub.mp3", "sounds/completion.mp3", kJoy}},
    {F3::BpTool, {"pick.mp3", "sounds/success_{3}.mp3", "sounds/mu_{8}.mp3", "treatment_board.mp3", "jump_0.mp3"}},
    {F3::BpTaps,
     {"pick.mp3", "@bp-sound.mp3", "pick.mp3", "@bp-sound.mp3", "pick.mp3", "@bp-sound.mp3", "ex_{6}.mp3",
      "success_{3}.mp3"}},
    {F3::Stethoscope, {"pick.mp3", "@stethoscope.mp3", "sounds/completion.mp3", "jump_0.mp3"}},
    {F3::InjectionTap, {"pick.mp3"}},
    {F3::Injection, {"pick.mp3", "sounds/drag.mp3", kShotCry, "ex_{6}.mp3", "success_{3}.mp3", "mu_7{8}.mp3"}},
    {F3::Tissue, {"pick.mp3", "@sounds/rub.mp3", "sounds/completion.mp3", kJoy}},
    {F3::Spray, {"pick.mp3", "@sounds/spray.mp3", "sounds/completion.mp3", kJoy}},
    {F3::NoseCleaner, {"pick.mp3", "@sounds/rub.mp3", "sounds/completion.mp3", kJoy}},
    {F3::RedRemover2, {"pick.mp3", "@sounds/welder.mp3", "sounds/completion.mp3", kJoy}},
    {F3::Scanner, {"pick.mp3", "@sounds/x-ray.mp3", "sounds/completion.mp3", kJoy}},
    {F3::GlassesParts,
     {"pick.mp3", "sounds/drag.mp3", "pick.mp3", "sounds/drag.mp3", "pick.mp3", "sounds/drag.mp3", "pick.mp3",
      "sounds/drag.mp3", "pick.mp3", "sounds/drag.mp3", "pick.mp3", "sounds/drag.mp3", "sounds/completion.mp3", kJoy}},
    // The gas, the reward without happyAni, then the end's three families.
    {F3::Mask,
     {"pick.mp3", "sounds/drag.mp3", "@sounds/baloon-filling.mp3", "sounds/completion.mp3", "ex_{6}.mp3",
      "success_{3}.mp3", "mu_7{8}.mp3"}},
};

/// Move events on the target that each rub step takes, from an empty bar.
int rubMoves(F3::Step s) {
    switch (s) {
        case F3::Scanner:
            return 202;  // +0.005
        // 111 moves of 0.009 reach only 0.999, so the 112th fills the bar and one more finds it
        // full: 113.
        case F3::Stethoscope:
            return 113;  // +0.009
        default:
            return 102;  // +0.01: 101 advances, then the one that finds the bar full
    }
}

/// The time of the first audio event of `kind` (and `file`, when given) from
/// event `from` on; -1 when there is none.
double eventTime(const GameHarness& game, engine::AudioEvent::Kind kind, size_t from, const std::string& file = "") {
    // The scan keeps log order, so the first match wins. An empty `file` matches on the kind
    // alone, which is how the stop of all effects is looked up; a `from` at the end of the log
    // finds nothing.
    const auto& events = game.audio().events();
    for (size_t i = from; i < events.size(); ++i)
        if (events[i].kind == kind && (file.empty() || events[i].file == file)) return events[i].time;
    return -1;
}

// The fixture already derives from the GoogleTest base, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class Fracture3ChainTest : public Fracture3Test, public ::testing::WithParamInterface<PatientCase> {};

TEST_P(Fracture3ChainTest, EveryStepInOrderThenTheNextButtonLeadsToPlaying) {
    const PatientCase& c = GetParam();
    const double frame = game.frameInterval();
    engine::LayoutAudit& audit = game.context().service<engine::LayoutAudit>();
    // Switched on before stage(), so the loading of the scene falls under the audit too; the same
    // object is handed to the closing check.
    audit.setEnabled(true);
    stage(c.charS);
    // Exactly one rig may show: with patient 2 staged, "char_2" is visible while "char_1" and
    // "char_3" are hidden.
    for (int k = 1; k <= 3; ++k)
        EXPECT_EQ(node("char_" + std::to_string(k))->isVisible(), k == c.charS) << "char_" << k;
    EXPECT_EQ(scene->patientTimeline()->getCurrentAnimation(), "breathHeavy");

    // The intro: the thermometer slides in from 1.5 s and is armed at 2.0 s.
    engine::Node* thermometer = node("thermometer");
    advanceTo(game, introStart, 1.5 - frame);
    EXPECT_FLOAT_EQ(thermometer->getPositionY(), -360);
    // The arming is bracketed by one frame on either side of 2.0 s. The frame at 2.0 s itself is
    // not tested, since rounding of the clock could put it on either side.
    advanceTo(game, introStart, 2.0 - frame);
    EXPECT_FALSE(armed(F3::Thermometer));
    advanceTo(game, introStart, 2.0 + frame);
    EXPECT_TRUE(armed(F3::Thermometer));
    expectAt(thermometer, {320, 40}, "thermometer in");

    // Entry i is where step i's sounds begin and entry i + 1 where they end. Each pass of the loop
    // must therefore add exactly one entry, also when it leaves early with continue.
    std::vector<size_t> armedAt;  // the audio mark of each step's arming
    for (F3::Step s : chain()) {
        SCOPED_TRACE(step(s).name);
        waitFor(s, 20, s != F3::BpTaps);
        // Taken once the step is armed and before its first touch, so a step's range holds its own
        // sounds and whatever its reward plays until the next step is armed.
        size_t mark = audioMark();
        armedAt.push_back(mark);
        double start = game.time();
        if (s == F3::BpTaps) {
            // Three taps, each 2.23 s after the one before; in between the
            // busy flag refuses every touch.
            tapTheDevice(F3::BpTaps);
            // A fatal assertion inside the helper returns only from the helper, so the test has to
            // check for it and stop here itself.
            ASSERT_FALSE(HasFatalFailure());
            EXPECT_EQ(scene->deviceTaps(), 3);
            EXPECT_FALSE(armed(F3::BpTaps));
            EXPECT_EQ(plays("bp-sound.mp3", mark), 3);
            ASSERT_TRUE(game.advanceUntil([&] { return armed(F3::Stethoscope); }, 4));
            EXPECT_TRUE(scene->isSceneTouchEnable());
            continue;
        }
        if (s == F3::RedRemover) {
            // Held, it is drawn in front of the bowl's rim; it follows the finger
            // in the bowl's space.
            engine::Node* tool = this->tool(s);
            game.press(centreOf(tool));
            EXPECT_GT(tool->getLocalZOrder(), node("bowlUpper")->getLocalZOrder());
            game.move(centreOf(node("thermoDummy")));
            EXPECT_NEAR(centreOf(tool).x, centreOf(node("thermoDummy")).x, 0.5);
            game.release(centreOf(node("thermoDummy")));
            // Lets the remover get home before play() picks it up: it needs 0.2 s to travel and
            // 0.4 s more to go back behind the rim, so 1.0 s covers both.
            game.advance(1.0);
        }

        int moves = play(s);
        // Only rubs have a fixed number of moves. For the red remover play() needs 101, and with
        // the move made by hand that gives the usual 102.
        if (playOf(s).kind == StepKind::Rub) {
            // The red remover's first move above already counted one.
            EXPECT_EQ(moves + (s == F3::RedRemover ? 1 : 0), rubMoves(s));
        }
        EXPECT_FALSE(armed(s));

        switch (s) {
            case F3::Thermometer:
                game.advance(0.9);
                expectAt(thermometer, c.thermometerSpot, "thermometer on the patient");
                EXPECT_NEAR(thermometer->getScale(), c.thermometerScale, 1e-4);
                ASSERT_TRUE(game.advanceUntil([&] { return armed(F3::RedRemover); }, 10));
                // `start` was taken at the arming, so the 7.3 s include the drag itself as well as
                // the flight to the patient and the measurement.
                EXPECT_NEAR(game.time() - start, 7.3, 1.5 * frame);
                break;
            case F3::RedRemover:
                // The rim stays at 10, behind the remover, when the rub completes; at rest it is
                // at 11. Without a patient node the value is 0 and the check fails.
                EXPECT_EQ(scene->patientNode() ? node("bowlUpper")->getLocalZOrder() : 0, 10);
                break;
            case F3::BpTool:
                // The drop sets the busy flag at once, and it must be clear again by the time the
                // taps are armed, or the device could not be tapped.
                EXPECT_TRUE(scene->isBusy());
                EXPECT_TRUE(scene->bloodPressureDevice()->isVisible());
                ASSERT_TRUE(game.advanceUntil([&] { return armed(F3::BpTaps); }, 2));
                EXPECT_NEAR(game.time() - start, 0.63, 2.5 * frame);
                EXPECT_FALSE(scene->isBusy());
                break;
            case F3::InjectionTap:
                // The tap only starts the injection's preparation; the same node can be dragged
                // once that has run, 3.33 s after the arming.
                ASSERT_TRUE(game.advanceUntil([&] { return armed(F3::Injection); }, 5));
                EXPECT_NEAR(game.time() - start, 3.33, 1.5 * frame);
                break;
            case F3::Injection:
                EXPECT_TRUE(node("FileNode_1")->isVisible());
                EXPECT_EQ(scene->shotTimeline()->getCurrentAnimation(), c.shot);
                EXPECT_EQ(plays(c.cry, mark), 1);
                break;
            case F3::Scanner:
                for (int g = 1; g <= 4; ++g)
                    EXPECT_EQ(node("zoomInStomach", "germ" + std::to_string(g))->getOpacity(), 255);
                break;
            case F3::GlassesParts:
                ASSERT_TRUE(game.advanceUntil([&] { return scene->bandage()->isVisible(); }, 3));
                break;
            case F3::Mask: {
                game.advance(0.8);
                expectAt(tool(s), c.maskSpot, "mask on the face");
                EXPECT_NEAR(tool(s)->getScale(), c.maskScale, 1e-4);
                // Longer than the 5.5 s of gas, so the event that stops the effects is already in
                // the log when it is looked up below.
                game.advance(6.0);
                double gas = eventTime(game, engine::AudioEvent::Kind::PlayEffect, mark, "sounds/baloon-filling.mp3");
                // Must be fatal: the loop below has no bound of its own and would run past the end
                // of the log if the gas sound were absent.
                ASSERT_GE(gas, 0);
                size_t afterGas = mark;
                while (game.audio().events()[afterGas].file != "sounds/baloon-filling.mp3") ++afterGas;
                // Searched from the gas onwards, so that an earlier stop is not taken for this
                // one. If there is none, -1 minus the gas time is far from 5.5 and the check
                // fails.
                EXPECT_NEAR(eventTime(game, engine::AudioEvent::Kind::StopAllEffects, afterGas) - gas, 5.5,
                            1.5 * frame);
                break;
            }
            default:
                break;
        }
    }

    ASSERT_TRUE(game.advanceUntil([&] { return scene->nextButton()->getNumberOfRunningActions() > 0; }, 10));
    game.advance(0.1);
    // The closing mark: 14 steps give 15 entries, and the mask's range runs up to here, which is
    // why its row also lists the sounds of the end.
    armedAt.push_back(audioMark());
    expectStepSounds(kStepSounds, armedAt, {{kJoy, c.joy}, {kShotCry, c.cry}}, c.loopCry);

    expectTheEndThenNext(c.loopCry, "GamePlayScenePlaying3", audit);
}

// Names each case after its patient, as in ".../hippo". GoogleTest needs these names to be unique
// and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Patients, Fracture3ChainTest, ::testing::ValuesIn(kPatientCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Fracture3Test, ReleasedToolsGoHomeAndKeepTheirStep) {
    stage(1);
    waitFor(F3::Thermometer);
    const double frame = game.frameInterval();

    // The thermometer: home in 0.2 s, pulsing again 0.4 s later; hint hidden.
    engine::Node* thermometer = tool(F3::Thermometer);
    game.press(centreOf(thermometer));
    EXPECT_TRUE(scene->chain().hint().isShown());
    game.move(480, 300);
    game.release(480, 300);
    EXPECT_FALSE(scene->chain().hint().isShown());
    game.advance(0.2 + frame);
    expectAt(thermometer, {320, 40}, "thermometer home");
    float restScale = thermometer->getScale();
    // Together with the 0.2 s and one frame already passed, this stops at 0.6 s minus one frame
    // after the release, the last frame before the pulse may begin.
    game.advance(0.4 - 2 * frame);
    EXPECT_FLOAT_EQ(thermometer->getScale(), restScale) << "pulses before its 0.4 s";
    game.advance(1.0);  // the pulse's first wait, then the scale towards 0.5
    EXPECT_NE(thermometer->getScale(), restScale);
    EXPECT_TRUE(armed(F3::Thermometer));
    play(F3::Thermometer);

    // The red remover: half a rub, let go; the rim is in front again 0.4 s
    // after it is home, and the next drag goes on from the fill it had.
    waitFor(F3::RedRemover);
    engine::Node* remover = tool(F3::RedRemover);
    game.press(centreOf(remover));
    // Each move event over the target counts, even when the finger stays on one point, so 50 equal
    // moves fill about half the bar.
    for (int i = 0; i < 50; ++i) game.move(centreOf(node("thermoDummy")));
    float fill = scene->chain().progress().value();
    game.release(centreOf(node("thermoDummy")));
    game.advance(0.2 + frame);
    expectAt(remover, {119, 124}, "red remover home, in the bowl");
    EXPECT_EQ(remover->getLocalZOrder(), 11);
    // The remover came home at 11, still in front of the rim; after this pause the two have
    // swapped, with the rim at 11 and the remover at 10.
    game.advance(0.4);
    EXPECT_EQ(node("bowlUpper")->getLocalZOrder(), 11);
    EXPECT_EQ(remover->getLocalZOrder(), 10);
    EXPECT_FLOAT_EQ(scene->chain().progress().value(), fill);
    // A full rub takes 102 moves and 50 were made before the release, so 52 remain. A bar that was
    // reset would need all 102 again.
    EXPECT_EQ(play(F3::RedRemover), 52);

    // The cuff: the hint hand stays where it points.
    waitFor(F3::BpTool);
    game.press(centreOf(tool(F3::BpTool)));
    game.move(480, 500);
    game.release(480, 500);
    EXPECT_TRUE(scene->chain().hint().isShown());
    game.advance(0.7);
    expectAt(tool(F3::BpTool), {642, 53}, "cuff home");
    EXPECT_TRUE(armed(F3::BpTool));
}

TEST_F(Fracture3Test, GlassesPartsShowThreeThenTwoThenOne) {
    stage(2);
    playUpTo(F3::GlassesParts);
    waitFor(F3::GlassesParts);
    // Takes the number in the node's name, from 1; the chain's partHeld() counts from 0, so
    // "partG1" is partHeld(0).
    auto part = [&](int k) { return node("gridParts", "partG" + std::to_string(k)); };
    auto shown = [&] {
        std::vector<int> on;
        for (int k = 1; k <= 6; ++k)
            if (part(k)->isVisible()) on.push_back(k);
        return on;
    };
    EXPECT_EQ(shown(), (std::vector<int>{1, 2, 3}));

    // Let go outside the zoom view: back to its own home, without a pulse.
    game.press(centreOf(part(2)));
    game.move(480, 600);
    game.release(480, 600);
    game.advance(0.3);
    expectAt(part(2), {65.92f, 212.36f}, "partG2 home");
    // Unlike the thermometer, which pulses again after its release, a part has no action left once
    // it is home.
    EXPECT_EQ(part(2)->getNumberOfRunningActions(), 0);

    // The parts still shown after each drop of the loop below. Placing 2, 1 and 3 empties the
    // first group and brings in 4 and 5; part 6 comes only when both of those are placed.
    const std::vector<std::vector<int>> after = {{1, 3}, {3}, {4, 5}, {5}, {6}};
    int placed = 0;
    for (int k : {2, 1, 3, 4, 5}) {
        dragOnto(game, part(k), node("zoomInGlasses"));
        EXPECT_TRUE(node("zoomInGlasses", "part" + std::to_string(k))->isVisible());
        EXPECT_EQ(shown(), after[size_t(placed++)]) << "after " << placed << " parts";
    }
    EXPECT_FALSE(node("zoomInGlasses", "part6")->isVisible());
    dragOnto(game, part(6), node("zoomInGlasses"));
    EXPECT_TRUE(shown().empty());
    waitFor(F3::Mask);
    EXPECT_TRUE(scene->bandage()->isVisible());
}

// A layout without the drag image "dumy" still brings the device in: the
// busy flag clears and the scene takes touches again.
TEST_F(Fracture3Test, TheDeviceComesInWithoutTheDragImage) {
    stageWithout(1, "fracture_3.csb", "dumy");
    // Proves that the layout really lacks the node; otherwise the test would pass without trying
    // the case it is for.
    ASSERT_EQ(node("dumy"), nullptr);
    playUpTo(F3::BpTool);
    placeTheCuffThenGoHome(F3::BpTool, F3::BpTaps, "GamePlaySceneSelection3");
}

// ---------------------------------------------------------------- refusals

TEST_F(Fracture3Test, TheHiddenTickButtonTakesNoTouch) {
    stage(1);
    waitFor(F3::Thermometer);
    engine::Node* grid = node("gridGlasses");
    Vec2 gridAt = grid->getPosition();
    size_t mark = audioMark();
    game.tap(centreOf(node("gridGlasses", "tickBtn")));  // on screen, at the grid's edge
    // Gives a wrongly accepted tap time to show itself, since a grid that starts to slide moves
    // only as the clock runs.
    game.advance(3.0);
    EXPECT_EQ(plays("pick.mp3", mark), 0);
    expectAt(grid, gridAt, "the glasses grid stays");
    EXPECT_EQ(armedSteps(), std::vector<int>{F3::Thermometer});
    EXPECT_FALSE(node("zoomInGlasses")->getNumberOfRunningActions() > 0);
}

TEST_F(Fracture3Test, OneGlassesPartIsHeldWhenTwoAreUnderTheFinger) {
    stage(3);
    playUpTo(F3::GlassesParts);
    waitFor(F3::GlassesParts);
    engine::Node* first = node("gridParts", "partG1");
    engine::Node* second = node("gridParts", "partG2");
    // Both parts are shown and now share one centre, so a single press hits both.
    second->setPosition(first->getPosition());  // the two lie on one another

    game.press(centreOf(first));
    EXPECT_TRUE(scene->chain().partHeld(0));
    EXPECT_FALSE(scene->chain().partHeld(1));
    game.move(centreOf(node("zoomInGlasses")));
    game.release(centreOf(node("zoomInGlasses")));
    EXPECT_FALSE(first->isVisible());
    EXPECT_TRUE(second->isVisible());
    // The drop that hides the first part must not hand the hold over to the second while the
    // finger lifts.
    EXPECT_FALSE(scene->chain().partHeld(1));
    EXPECT_EQ(scene->countOf(F3::GlassesParts), 1);
    // The other one is still there to take.
    dragOnto(game, second, node("zoomInGlasses"));
    EXPECT_EQ(scene->countOf(F3::GlassesParts), 2);
}

TEST_F(Fracture3Test, ANodeShrunkToNothingTakesNoTap) {
    stage(1);
    playUpTo(F3::InjectionTap);
    waitFor(F3::InjectionTap);
    engine::Node* injection = node("injection");
    // Read before the node is shrunk, so both taps land on the same point and only the scale
    // differs between them.
    Vec2 at = centreOf(injection);
    injection->setScale(0);
    size_t mark = audioMark();
    game.tap(at);
    EXPECT_TRUE(armed(F3::InjectionTap));
    EXPECT_EQ(plays("pick.mp3", mark), 0);
    injection->setScale(1);
    game.tap(at);
    EXPECT_FALSE(armed(F3::InjectionTap));
    // Shows that the second tap did its work as well as disarming the step: the injection's own
    // animation is now running.
    EXPECT_EQ(scene->injectionTimeline()->getCurrentAnimation(), "working_0");
}

TEST_F(Fracture3Test, TouchesBeforeTheirStepTakeNothing) {
    stage(2);
    // Before 2.0 s the thermometer is not armed yet.
    advanceTo(game, introStart, 1.8);
    // At 1.8 s the thermometer is already sliding in, so the press lands on its present place and
    // is refused for the missing arming, not for missing the node.
    game.press(centreOf(node("thermometer")));
    EXPECT_FALSE(scene->chain().held(F3::Thermometer));
    game.release(centreOf(node("thermometer")));
    // During its measurement the thermometer cannot be taken again.
    waitFor(F3::Thermometer);
    play(F3::Thermometer);
    // Well inside the measurement, since the red remover is not armed until about 7.3 s after the
    // thermometer was.
    game.advance(2.0);
    game.press(centreOf(node("thermometer")));
    EXPECT_FALSE(scene->chain().held(F3::Thermometer));
    game.release(centreOf(node("thermometer")));
    // A touch that hits nothing is still claimed (its moves and end follow).
    EXPECT_TRUE(claims(game, scene, Vec2{900, 300}));
}

}  // namespace
