// The area-4 fracture care played through for each patient on the engine's
// clock, the cloth in the bowl, the germs and the gate, the glasses parts, and
// the touches the scene refuses.
#include <algorithm>
#include <ostream>

#include "engine/base/Context.h"
#include "engine/platform/InProcessJavaSide.h"
#include "engine/scene/Sprite.h"
#include "engine/timeline/Timeline.h"
#include "game/fracture/GamePlaySceneFracture4.h"
#include "tests/game/fracture/FractureChainFixture.h"

namespace {

using engine::Vec2;
using F4 = GamePlaySceneFracture4;

class Fracture4Test : public FractureTest<F4> {
protected:
    std::span<const F4::Step> chain() const override {
        static constexpr F4::Step kOrder[] = {F4::Injection, F4::Mask,      F4::FootCleaner, F4::Tube,
                                              F4::Cloth,     F4::Soap,      F4::Shower,      F4::ShadowRemover,
                                              F4::Magnifier, F4::Germs,     F4::Scanner,     F4::GlassesParts,
                                              F4::BpTool,    F4::BpTaps};
        return kOrder;
    }
    Play playOf(F4::Step s) const override {
        switch (s) {
            case F4::Injection: return {StepKind::CountedDrop, "injection2", "dummyWood", 3};
            case F4::Mask: return {StepKind::Drop, "mask2", "dummyMouth"};
            case F4::FootCleaner: return {StepKind::Rub, "footCleaner", "dummyFoot"};
            case F4::Tube: return {StepKind::Rub, "tube", "dummyFoot"};
            case F4::Cloth: return {StepKind::Rub, "bowl/cloth", "dummyFoot"};
            case F4::Soap: return {StepKind::Rub, "soap", "thermoDummy"};
            case F4::Shower: return {StepKind::Rub, "shower", "thermoDummy"};
            case F4::ShadowRemover: return {StepKind::Rub, "shadowRemover", "dummyEye1"};
            case F4::Magnifier: return {StepKind::Drop, "magnifier", "dummyMagnifier"};
            case F4::Germs: return {StepKind::TapCounter, "magnifier/germ", "", 4};
            case F4::Scanner: return {StepKind::Rub, "scanner", "dummyScanner"};
            case F4::GlassesParts: return {StepKind::Parts, "gridParts/partG", "zoomInGlasses", 5};
            case F4::BpTool: return {StepKind::Drop, "bpTool", "dummyBp"};
            case F4::BpTaps: return {StepKind::TimedTap, "bloodPressure", "", kDeviceTaps};
        }
        ADD_FAILURE() << "no play for step " << int(s);
        return {StepKind::Drop, "", ""};
    }
    /// Germ `k` (1 to 4) under the magnifier.
    engine::Node* germ(int k) const { return node("magnifier", "germ" + std::to_string(k)); }
};

struct PatientCase {
    int charS;
    const char* name;
    Vec2 firstInjection;  // where the injection goes for the first splinter
    Vec2 maskSpot;
    float maskScale;
    Vec2 magnifierSpot;   // "dummyMagnifier" + (50, -100)
    const char* joy;      // happyAni's
    const char* loopCry;
};

void PrintTo(const PatientCase& c, std::ostream* os) { *os << c.name; }

const PatientCase kPatientCases[] = {
    {1, "cow", {459, 387}, {313, 260}, 0.75f, {596, 192}, "animalSounds/cow.mp3", "unicornSound.mp3"},
    {2, "pig", {577, 302}, {387, 178}, 0.9f, {663, 196}, "animalSounds/pig.mp3", "llmaSound.mp3"},
    {3, "sheep", {493, 362}, {399, 218}, 0.72f, {635, 166}, "animalSounds/sheep.mp3", "pandaSound.mp3"},
};

constexpr const char* kJoy = "<joy>";  // the patient's happyAni sound

/// What each step plays ("@": looped; "{n}": a number below n).
const StepSounds<F4::Step> kStepSounds[] = {
    // Three passes; the third ends with the step reward's sounds.
    {F4::Injection,
     {"pick.mp3", "sounds/drag.mp3", "pick.mp3", "sounds/drag.mp3", "pick.mp3", "sounds/drag.mp3",
      "sounds/completion.mp3", kJoy}},
    {F4::Mask, {"pick.mp3", "sounds/drag.mp3", "@sounds/baloon-filling.mp3", "sounds/completion.mp3", kJoy}},
    {F4::FootCleaner, {"pick.mp3", "@sounds/welder.mp3", "sounds/completion.mp3", kJoy}},
    {F4::Tube, {"pick.mp3", "@sounds/drop.mp3", "sounds/completion.mp3", kJoy}},
    {F4::Cloth, {"pick.mp3", "@sounds/rub.mp3", "sounds/completion.mp3", kJoy}},
    {F4::Soap, {"pick.mp3", "@sounds/rub.mp3", "sounds/completion.mp3", kJoy}},
    {F4::Shower, {"pick.mp3", "@sounds/shower.mp3", "sounds/completion.mp3", kJoy}},
    {F4::ShadowRemover, {"pick.mp3", "@sounds/straitner.mp3", "sounds/completion.mp3", kJoy}},
    {F4::Magnifier, {"pick.mp3", "sounds/drag.mp3"}},
    {F4::Germs, {"success_0.mp3", "success_0.mp3", "success_0.mp3", "success_0.mp3", "sounds/completion.mp3", kJoy}},
    {F4::Scanner, {"pick.mp3", "@sounds/x-ray.mp3", "sounds/completion.mp3", kJoy}},
    {F4::GlassesParts,
     {"pick.mp3", "sounds/drag.mp3", "pick.mp3", "sounds/drag.mp3", "pick.mp3", "sounds/drag.mp3", "pick.mp3",
      "sounds/drag.mp3", "pick.mp3", "sounds/drag.mp3", "sounds/completion.mp3", kJoy}},
    {F4::BpTool, {"pick.mp3", "sounds/success_{3}.mp3", "sounds/mu_{8}.mp3", "treatment_board.mp3", "jump_0.mp3"}},
    // The three taps, then the end's three families.
    {F4::BpTaps,
     {"pick.mp3", "@bp-sound.mp3", "pick.mp3", "@bp-sound.mp3", "pick.mp3", "@bp-sound.mp3", "ex_{6}.mp3",
      "success_{3}.mp3", "mu_7{8}.mp3"}},
};

class Fracture4ChainTest : public Fracture4Test, public ::testing::WithParamInterface<PatientCase> {};

TEST_P(Fracture4ChainTest, EveryStepInOrderThenTheNextButtonLeadsToPlaying) {
    const PatientCase& c = GetParam();
    const double frame = game.frameInterval();
    engine::LayoutAudit& audit = game.context().service<engine::LayoutAudit>();
    audit.setEnabled(true);
    stage(c.charS);
    for (int k = 1; k <= 3; ++k) {
        EXPECT_EQ(node("char_" + std::to_string(k))->isVisible(), k == c.charS) << "char_" << k;
        EXPECT_EQ(node("zoomInFoot", "foot" + std::to_string(k))->isVisible(), k == c.charS) << "foot" << k;
    }

    // The intro: the injection slides in from 1.5 s and is armed at 2.0 s.
    engine::Node* shot = node("injection2");
    advanceTo(game, introStart, 1.5 - frame);
    EXPECT_FLOAT_EQ(shot->getPositionY(), -391);
    advanceTo(game, introStart, 2.0 - frame);
    EXPECT_FALSE(armed(F4::Injection));
    advanceTo(game, introStart, 2.0 + frame);
    EXPECT_TRUE(armed(F4::Injection));

    // What each rub leaves: its overlays at their end opacity.
    const std::string rig = "char_" + std::to_string(c.charS), foot = std::to_string(c.charS);
    auto endOpacities = [&](F4::Step s) -> std::vector<std::pair<engine::Node*, int>> {
        switch (s) {
            case F4::FootCleaner: return {{node("zoomInFoot", "dustFoot" + foot), 0}};
            case F4::Cloth: return {{engine::findNode(node("zoomInFoot", "foot" + foot), "footRed"), 0}};
            case F4::Soap: return {{node(rig, "dustHead"), 0}, {node(rig, "foamHead"), 255}};
            case F4::Shower: return {{node(rig, "foamHead"), 0}};
            case F4::ShadowRemover: return {{node(rig, "shadow1"), 0}};
            case F4::Scanner: return {{node("zoomInStomach", "bonesSkelton"), 255}};
            default: return {};
        }
    };

    std::vector<size_t> armedAt;  // the audio mark of each step's arming
    for (F4::Step s : chain()) {
        SCOPED_TRACE(step(s).name);
        if (s == F4::Injection) {
            // Three passes, one splinter each, 5.4 s from each drop to the next
            // arming; the rig holds frame 200 from the first drop to the last pass.
            waitFor(s);
            armedAt.push_back(audioMark());
            for (int pass = 0; pass < 3; ++pass) {
                engine::Node* zone = node("dummyWood" + std::to_string(pass + 1));
                EXPECT_EQ(step(s).target, zone);
                dragOnto(game, shot, zone);
                double at = game.time() - frame;  // the drop was the move, before the release
                EXPECT_FALSE(armed(s));
                EXPECT_EQ(scene->patientTimeline()->getCurrentFrame(), 200);
                if (pass == 0) {
                    game.advance(0.4 + frame);
                    expectAt(shot, c.firstInjection, "first injection point");
                }
                F4::Step next = pass + 1 < 3 ? F4::Injection : F4::Mask;
                ASSERT_TRUE(game.advanceUntil([&] { return armed(next); }, 8));
                EXPECT_NEAR(game.time() - at, 5.4, 1.5 * frame) << "pass " << pass;
                if (next == F4::Injection) {
                    EXPECT_EQ(scene->patientTimeline()->getCurrentFrame(), 200) << "held between passes";
                    EXPECT_FALSE(scene->patientTimeline()->isPlaying());
                } else {
                    game.advance(2 * frame);  // the joy that ends the last pass
                    EXPECT_EQ(scene->patientTimeline()->getCurrentAnimation(), "happy");
                    EXPECT_TRUE(scene->patientTimeline()->isPlaying());
                }
                game.advance(0.6);
            }
            EXPECT_EQ(scene->injectionPasses(), 3);
            continue;
        }
        waitFor(s, 20, s != F4::BpTaps);
        size_t mark = audioMark();
        armedAt.push_back(mark);
        double start = game.time();
        if (s == F4::BpTaps) {
            tapTheDevice(F4::BpTaps);
            ASSERT_FALSE(HasFatalFailure());
            // The end, 2.0 s after the third tap.
            double third = game.time() - frame;
            ASSERT_TRUE(game.advanceUntil([&] { return scene->nextButton()->getNumberOfRunningActions() > 0; }, 3));
            EXPECT_NEAR(game.time() - third, 2.0, 1.5 * frame);
            EXPECT_FALSE(scene->isBusy());
            EXPECT_EQ(scene->patientTimeline()->getCurrentAnimation(), "happy");
            game.advance(0.2 + frame);
            EXPECT_EQ(scene->tickBook().mark(3)->getScale(), 1.0f);
            continue;
        }
        if (s == F4::Germs) {
            // Each tap closes the gate for 0.4 s; after the fourth it stays
            // closed until the scanner is armed, 3.4 s later.
            for (int g = 1; g <= 4; ++g) {
                double at = game.time();
                game.tap(centreOf(germ(g)));
                EXPECT_FALSE(scene->isSceneTouchEnable()) << "germ " << g;
                ASSERT_TRUE(game.advanceUntil([&] { return scene->isSceneTouchEnable(); }, 5));
                EXPECT_NEAR(game.time() - at, g < 4 ? 0.4 : 3.4, 2.5 * frame) << "germ " << g;
            }
            EXPECT_TRUE(armed(F4::Scanner));
            EXPECT_EQ(plays("success_0.mp3", mark), 4);
            continue;
        }

        int moves = play(s);
        if (playOf(s).kind == StepKind::Rub) {
            EXPECT_EQ(moves, s == F4::Scanner ? 202 : 102);
            for (const auto& [overlay, opacity] : endOpacities(s))
                EXPECT_EQ(overlay->getOpacity(), opacity) << overlay->getName();
        }
        EXPECT_FALSE(armed(s));

        switch (s) {
            case F4::Mask:
                game.advance(0.8);
                expectAt(tool(s), c.maskSpot, "mask on the face");
                EXPECT_NEAR(tool(s)->getScale(), c.maskScale, 1e-4);
                EXPECT_EQ(plays("sounds/baloon-filling.mp3", mark), 1);
                // 5.5 s of gas once it has settled, then away in 0.5 s.
                advanceTo(game, start, 0.8 + 5.5 - 3 * frame);
                expectAt(tool(s), c.maskSpot, "mask still on the face");
                advanceTo(game, start, 0.8 + 5.5 + 0.5 + frame);
                expectAt(tool(s), {122, -291}, "mask away");
                break;
            case F4::Magnifier:
                game.advance(1.2);
                expectAt(tool(s), c.magnifierSpot, "magnifier over the patient");
                EXPECT_NEAR(tool(s)->getScale(), 0.65, 1e-4);
                game.advance(1.0);  // the germs grow in with their pulse
                for (int g = 1; g <= 4; ++g) EXPECT_GT(germ(g)->getScale(), 0) << "germ " << g;
                break;
            case F4::BpTool:
                EXPECT_TRUE(scene->isBusy());
                EXPECT_TRUE(scene->bloodPressureDevice()->isVisible());
                EXPECT_EQ(tool(s)->getOpacity(), 0);
                break;
            default:
                break;
        }
    }

    armedAt.push_back(audioMark());
    expectStepSounds(kStepSounds, armedAt, {{kJoy, c.joy}}, c.loopCry);

    expectTheEndThenNext(c.loopCry, "GamePlayScenePlaying4", audit);
}

INSTANTIATE_TEST_SUITE_P(Patients, Fracture4ChainTest, ::testing::ValuesIn(kPatientCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Fracture4Test, TheClothIsTakenAndRubbedWhereItIsDrawn) {
    stage(1);
    playUpTo(F4::Cloth);
    waitFor(F4::Cloth);
    engine::Node* cloth = tool(F4::Cloth);
    engine::Node* foot = node("dummyFoot");

    // Its place in the bowl's space is not where it is drawn: a touch there
    // takes nothing; a touch where it is drawn takes it.
    game.press(cloth->getPosition());
    EXPECT_FALSE(scene->chain().held(F4::Cloth));
    game.release(cloth->getPosition());
    game.press(centreOf(cloth));
    EXPECT_TRUE(scene->chain().held(F4::Cloth));
    EXPECT_GT(cloth->getLocalZOrder(), node("bowl", "bowlUpper")->getLocalZOrder());

    // Below and left of the foot, the cloth as drawn just meets it (its box
    // in the bowl's space would not).
    engine::Rect zone = foot->getBoundingBox();
    Vec2 corner{zone.minX() - cloth->getContentSize().width * 0.4f,
                zone.minY() - cloth->getContentSize().height * 0.4f};
    game.move(corner);
    EXPECT_NEAR(centreOf(cloth).x, corner.x, 0.5);
    EXPECT_NEAR(centreOf(cloth).y, corner.y, 0.5);
    EXPECT_GT(scene->chain().progress().value(), 0.0f);
    int moves = 1;
    while (armed(F4::Cloth) && moves < 200) {
        game.move(corner);
        ++moves;
    }
    EXPECT_EQ(moves, 102);
    game.release(corner);
    EXPECT_EQ(engine::findNode(node("zoomInFoot", "foot1"), "footRed")->getOpacity(), 0);
}

TEST_F(Fracture4Test, ReleasedClothGoesBackBehindTheRim) {
    stage(2);
    playUpTo(F4::Cloth);
    waitFor(F4::Cloth);
    const double frame = game.frameInterval();
    engine::Node* cloth = tool(F4::Cloth);
    game.press(centreOf(cloth));
    game.move(480, 600);
    game.release(480, 600);
    EXPECT_FALSE(scene->chain().hint().isShown());
    game.advance(0.2 + frame);
    expectAt(cloth, {119, 124}, "cloth home in the bowl");
    EXPECT_EQ(cloth->getLocalZOrder(), 11);
    game.advance(0.2);  // its pause is 0.2 s
    EXPECT_EQ(cloth->getLocalZOrder(), 10);
    EXPECT_EQ(node("bowl", "bowlUpper")->getLocalZOrder(), 11);
    EXPECT_TRUE(armed(F4::Cloth));

    // The tools whose release leaves the hint hand where it points.
    play(F4::Cloth);
    for (F4::Step s : {F4::Soap, F4::Shower, F4::ShadowRemover, F4::Magnifier}) {
        SCOPED_TRACE(step(s).name);
        waitFor(s);
        game.press(centreOf(tool(s)));
        game.move(480, 600);
        game.release(480, 600);
        EXPECT_EQ(scene->chain().hint().isShown(), s == F4::Magnifier);
        game.advance(0.7);
        play(s);
    }
}

// Half-worked tools let go away from the patient: home in 0.2 s, still armed,
// their particles and the tube's turn undone; the foot cleaner, the
// magnifier and the cuff leave the hint hand where it points.
TEST_F(Fracture4Test, ReleasedToolsGoHomeAndOnlySomeHideTheHint) {
    stage(3);
    playUpTo(F4::FootCleaner);
    const double frame = game.frameInterval();
    const std::vector<F4::Step> rest(std::find(chain().begin(), chain().end(), F4::FootCleaner), chain().end());
    auto letGoAway = [&] {
        game.move(480, 600);
        game.release(480, 600);
    };
    // The tools let go, with their homes and the particles they work with.
    struct Release {
        F4::Step step;
        Vec2 home;
        std::vector<const char*> particles;
    };
    const Release releases[] = {
        {F4::FootCleaner, {134, 116}, {"zoomInFoot/FootDustParticle", "footCleaner/footParticle"}},
        {F4::Tube, {118, 112}, {"tube/tubeParticle"}},
        {F4::Soap, {143, 92}, {"bubbleParticle"}},
        {F4::Shower, {160, 83}, {"shower/showerParticle2"}},
        {F4::ShadowRemover, {147, 78}, {"shadowRemover/shdaowParticle"}},
        {F4::Magnifier, {156, 98}, {}},
        {F4::Scanner, {146, 92}, {"scanner/scannerParticle"}},
        {F4::BpTool, {159, 99}, {}},
    };
    auto working = [&](const char* particle) {
        return dynamic_cast<engine::ParticleSystem*>(node(particle))->isActive();
    };
    for (F4::Step s : rest) {
        SCOPED_TRACE(step(s).name);
        waitFor(s);
        const Release* r = std::find_if(std::begin(releases), std::end(releases), [s](const Release& r) {
            return r.step == s;
        });
        if (r == std::end(releases)) {
            play(s);
            continue;
        }
        engine::Node* t = tool(s);
        // Picked up and let go before it touches the patient.
        game.press(centreOf(t));
        letGoAway();
        EXPECT_EQ(scene->chain().hint().isShown(), s == F4::FootCleaner || s == F4::Magnifier || s == F4::BpTool);
        game.advance(0.2 + frame);
        expectAt(t, r->home, "home");
        EXPECT_TRUE(armed(s));
        game.advance(0.6);
        if (playOf(s).kind == StepKind::Rub) {
            // Let go while it works: its particles stop and the tube turns back.
            game.press(centreOf(t));
            for (int i = 0; i < 5; ++i) game.move(centreOf(target(s)));
            if (s == F4::Tube) {
                EXPECT_FLOAT_EQ(t->getRotation(), -180);
            }
            for (const char* p : r->particles) EXPECT_TRUE(working(p)) << p;
            letGoAway();
            if (s == F4::Tube) {
                EXPECT_FLOAT_EQ(t->getRotation(), 0);
            }
            for (const char* p : r->particles) EXPECT_FALSE(working(p)) << p;
            game.advance(0.8);
        }
        play(s);
    }
    expectTheEndThenNext("pandaSound.mp3", "GamePlayScenePlaying4", game.context().service<engine::LayoutAudit>());
}

TEST_F(Fracture4Test, GermsShrunkToNothingTakeNoTapAndTwoUnderOneTouchFollowTheGate) {
    stage(3);
    playUpTo(F4::Germs);
    waitFor(F4::Germs);
    const ToolStep& germs = step(F4::Germs);
    const double frame = game.frameInterval();

    // One germ, then a tap on its place once it has shrunk away counts nothing.
    Vec2 first = centreOf(germ(1));
    game.tap(first);
    ASSERT_TRUE(game.advanceUntil([&] { return scene->isSceneTouchEnable(); }, 2));
    EXPECT_EQ(germ(1)->getScale(), 0.0f);
    game.tap(first);
    EXPECT_EQ(germs.count, 1);
    EXPECT_TRUE(scene->isSceneTouchEnable());

    // The second alone; the third and fourth lie on one another and go with
    // one touch: the counter grows by 2, the scanner comes 3.4 s later, and the
    // gate follows each germ's own rule (the third's 0.4 s opens it).
    game.tap(centreOf(germ(2)));
    ASSERT_TRUE(game.advanceUntil([&] { return scene->isSceneTouchEnable(); }, 2));
    germ(4)->setPosition(germ(3)->getPosition());
    double at = game.time();
    game.tap(centreOf(germ(3)));
    EXPECT_EQ(germs.count, 4);
    EXPECT_FALSE(armed(F4::Germs));
    ASSERT_TRUE(game.advanceUntil([&] { return scene->isSceneTouchEnable(); }, 5));
    EXPECT_NEAR(game.time() - at, 0.4, 2.5 * frame);
    ASSERT_TRUE(game.advanceUntil([&] { return armed(F4::Scanner); }, 5));
    EXPECT_NEAR(game.time() - at, 3.4, 2.5 * frame);
}

TEST_F(Fracture4Test, GlassesPartsTakeOnlyShownPartsOneAtATime) {
    stage(1);
    playUpTo(F4::GlassesParts);
    waitFor(F4::GlassesParts);
    auto part = [&](int k) { return node("gridParts", "partG" + std::to_string(k)); };

    // A hidden part is not taken, though its flag is set.
    game.press(centreOf(part(4)));
    EXPECT_FALSE(scene->chain().partHeld(3));
    game.release(centreOf(part(4)));
    EXPECT_FALSE(part(4)->isVisible());

    // Two shown parts under one finger: only the first is held.
    part(2)->setPosition(part(1)->getPosition());
    game.press(centreOf(part(1)));
    EXPECT_TRUE(scene->chain().partHeld(0));
    EXPECT_FALSE(scene->chain().partHeld(1));
    game.move(centreOf(node("zoomInGlasses")));
    game.release(centreOf(node("zoomInGlasses")));
    EXPECT_FALSE(part(1)->isVisible());
    EXPECT_TRUE(part(2)->isVisible());

    // Parts 4 and 5 show after the third; the fifth ends the step; the sixth
    // never shows.
    dragOnto(game, part(2), node("zoomInGlasses"));
    EXPECT_FALSE(part(4)->isVisible());
    dragOnto(game, part(3), node("zoomInGlasses"));
    EXPECT_TRUE(part(4)->isVisible());
    EXPECT_TRUE(part(5)->isVisible());
    dragOnto(game, part(5), node("zoomInGlasses"));
    dragOnto(game, part(4), node("zoomInGlasses"));
    EXPECT_FALSE(part(6)->isVisible());
    waitFor(F4::BpTool);
}

// A layout without the drag image "dumy" still brings the device in: the
// busy flag clears and the scene takes touches again.
TEST_F(Fracture4Test, TheDeviceComesInWithoutTheDragImage) {
    stageWithout(1, "fracture_4.csb", "dumy");
    ASSERT_EQ(node("dumy"), nullptr);
    playUpTo(F4::BpTool);
    placeTheCuffThenGoHome(F4::BpTool, F4::BpTaps, "GamePlaySceneSelection4");
}

}  // namespace
