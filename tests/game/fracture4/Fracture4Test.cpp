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
#include "tests/game/fracture/FractureFixture.h"

namespace {

using engine::Vec2;
using F4 = GamePlaySceneFracture4;
using Fracture4Test = FractureTest<F4>;

struct PatientCase {
    int charS;
    const char* name;
    Vec2 firstInjection;  // where the injection goes for the first splinter
    Vec2 maskSpot;
    float maskScale;
    Vec2 magnifierSpot;   // "dummyMagnifier" + (50, -100)
};

void PrintTo(const PatientCase& c, std::ostream* os) { *os << c.name; }

const PatientCase kPatientCases[] = {
    {1, "cow", {459, 387}, {313, 260}, 0.75f, {596, 192}},
    {2, "pig", {577, 302}, {387, 178}, 0.9f, {663, 196}},
    {3, "sheep", {493, 362}, {399, 218}, 0.72f, {635, 166}},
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

    for (F4::Step s : F4::kChain) {
        SCOPED_TRACE(step(s).name);
        if (s == F4::Injection) {
            // Three passes, one splinter each, 5.4 s from each drop to the next
            // arming; the rig holds frame 200 from the first drop to the last pass.
            waitFor(s);
            for (int pass = 0; pass < F4::kInjectionPasses; ++pass) {
                engine::Node* zone = node("dummyWood" + std::to_string(pass + 1));
                EXPECT_EQ(step(s).target, zone);
                dragOnto(game, shot, zone);
                double at = game.time() - frame;  // the drop was the move, before the release
                EXPECT_FALSE(armed(s));
                EXPECT_EQ(scene->patientTimeline()->getCurrentFrame(), F4::kHeldFrame);
                if (pass == 0) {
                    game.advance(0.4 + frame);
                    expectAt(shot, c.firstInjection, "first injection point");
                }
                F4::Step next = pass + 1 < F4::kInjectionPasses ? F4::Injection : F4::Mask;
                ASSERT_TRUE(game.advanceUntil([&] { return armed(next); }, 8));
                EXPECT_NEAR(game.time() - at, 5.4, 1.5 * frame) << "pass " << pass;
                if (next == F4::Injection) {
                    EXPECT_EQ(scene->patientTimeline()->getCurrentFrame(), F4::kHeldFrame) << "held between passes";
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
            const ToolStep& germs = step(s);
            for (size_t g = 0; g < germs.targets.size(); ++g) {
                double at = game.time();
                game.tap(centreOf(germs.targets[g]));
                EXPECT_FALSE(scene->isSceneTouchEnable()) << "germ " << g;
                ASSERT_TRUE(game.advanceUntil([&] { return scene->isSceneTouchEnable(); }, 5));
                EXPECT_NEAR(game.time() - at, g + 1 < germs.targets.size() ? 0.4 : 3.4, 2.5 * frame) << "germ " << g;
            }
            EXPECT_TRUE(armed(F4::Scanner));
            EXPECT_EQ(plays("success_0.mp3", mark), 4);
            continue;
        }

        int moves = play(s);
        if (step(s).kind == StepKind::Rub) {
            EXPECT_EQ(moves, s == F4::Scanner ? 202 : 102);
            for (const StepOverlay& o : step(s).overlays)
                EXPECT_EQ(o.node->getOpacity(), o.reveals ? 255 : 0);
        }
        EXPECT_FALSE(armed(s));

        switch (s) {
            case F4::Mask:
                game.advance(0.8);
                expectAt(step(s).tool, c.maskSpot, "mask on the face");
                EXPECT_NEAR(step(s).tool->getScale(), c.maskScale, 1e-4);
                EXPECT_EQ(plays("sounds/baloon-filling.mp3", mark), 1);
                // 5.5 s of gas once it has settled, then away in 0.5 s.
                advanceTo(game, start, 0.8 + 5.5 - 3 * frame);
                expectAt(step(s).tool, c.maskSpot, "mask still on the face");
                advanceTo(game, start, 0.8 + 5.5 + 0.5 + frame);
                expectAt(step(s).tool, {122, -291}, "mask away");
                break;
            case F4::Magnifier:
                game.advance(1.2);
                expectAt(step(s).tool, c.magnifierSpot, "magnifier over the patient");
                EXPECT_NEAR(step(s).tool->getScale(), 0.65, 1e-4);
                game.advance(1.0);  // the germs grow in with their pulse
                for (engine::Node* germ : step(F4::Germs).targets) EXPECT_GT(germ->getScale(), 0);
                break;
            case F4::BpTool:
                EXPECT_TRUE(scene->isBusy());
                EXPECT_TRUE(scene->bloodPressureDevice()->isVisible());
                EXPECT_EQ(step(s).tool->getOpacity(), 0);
                break;
            default:
                break;
        }
    }

    expectTheEndThenNext(4, "GamePlayScenePlaying4", audit);
}

INSTANTIATE_TEST_SUITE_P(Patients, Fracture4ChainTest, ::testing::ValuesIn(kPatientCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Fracture4Test, TheClothIsTakenAndRubbedWhereItIsDrawn) {
    stage(1);
    playUpTo(F4::Cloth);
    waitFor(F4::Cloth);
    engine::Node* cloth = step(F4::Cloth).tool;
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
    engine::Node* cloth = step(F4::Cloth).tool;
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
        game.press(centreOf(step(s).tool));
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
    const std::vector<F4::Step> rest(std::find(std::begin(F4::kChain), std::end(F4::kChain), F4::FootCleaner),
                                     std::end(F4::kChain));
    auto letGoAway = [&] {
        game.move(480, 600);
        game.release(480, 600);
    };
    for (F4::Step s : rest) {
        SCOPED_TRACE(step(s).name);
        waitFor(s);
        ToolStep& st = step(s);
        if (s == F4::Cloth || (st.kind != StepKind::Rub && s != F4::Magnifier && s != F4::BpTool)) {
            play(s);
            continue;
        }
        // Picked up and let go before it touches the patient.
        game.press(centreOf(st.tool));
        letGoAway();
        EXPECT_EQ(scene->chain().hint().isShown(), s == F4::FootCleaner || s == F4::Magnifier || s == F4::BpTool);
        game.advance(0.2 + frame);
        expectAt(st.tool, st.home, "home");
        EXPECT_TRUE(armed(s));
        game.advance(0.6);
        if (st.kind == StepKind::Rub) {
            // Let go while it works: its particles stop and the tube turns back.
            game.press(centreOf(st.tool));
            for (int i = 0; i < 5; ++i) game.move(centreOf(st.target));
            if (s == F4::Tube) {
                EXPECT_FLOAT_EQ(st.tool->getRotation(), -180);
            }
            for (engine::ParticleSystem* p : st.particles) EXPECT_TRUE(p->isActive());
            letGoAway();
            if (s == F4::Tube) {
                EXPECT_FLOAT_EQ(st.tool->getRotation(), 0);
            }
            for (engine::ParticleSystem* p : st.particles) EXPECT_FALSE(p->isActive());
            game.advance(0.8);
        }
        play(s);
    }
    expectTheEndThenNext(4, "GamePlayScenePlaying4", game.context().service<engine::LayoutAudit>());
}

TEST_F(Fracture4Test, GermsShrunkToNothingTakeNoTapAndTwoUnderOneTouchFollowTheGate) {
    stage(3);
    playUpTo(F4::Germs);
    waitFor(F4::Germs);
    const ToolStep& germs = step(F4::Germs);
    const double frame = game.frameInterval();

    // One germ, then a tap on its place once it has shrunk away counts nothing.
    Vec2 first = centreOf(germs.targets[0]);
    game.tap(first);
    ASSERT_TRUE(game.advanceUntil([&] { return scene->isSceneTouchEnable(); }, 2));
    EXPECT_EQ(germs.targets[0]->getScale(), 0.0f);
    game.tap(first);
    EXPECT_EQ(germs.count, 1);
    EXPECT_TRUE(scene->isSceneTouchEnable());

    // The second alone; the third and fourth lie on one another and go with
    // one touch: the counter grows by 2, the scanner comes 3.4 s later, and the
    // gate follows each germ's own rule (the third's 0.4 s opens it).
    game.tap(centreOf(germs.targets[1]));
    ASSERT_TRUE(game.advanceUntil([&] { return scene->isSceneTouchEnable(); }, 2));
    germs.targets[3]->setPosition(germs.targets[2]->getPosition());
    double at = game.time();
    game.tap(centreOf(germs.targets[2]));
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

}  // namespace
