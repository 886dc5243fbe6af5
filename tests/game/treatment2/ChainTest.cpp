// The whole treatment of each area-2 patient, played by a finger from the
// intro to the next button: every step in its order, the splinters carried to
// the basket, the pattern panels, the device's taps with their busy windows,
// the readings' Celebration and the end sequence.
#include <string>

#include "engine/particle/ParticleSystem.h"
#include "engine/scene/Sprite.h"
#include "engine/timeline/Timeline.h"
#include "game/treatment/GamePlaySceneTreatment2.h"
#include "tests/game/treatment2/Finger.h"

namespace {

using engine::Vec2;
using S = Treat2::Step;

// Each method plays one stretch of the treatment in the same scene and on the same clock, and the
// next one takes over from the state it leaves, so they work only in the order in which the test
// calls them. pattern() is the exception: earAndFoot() calls it twice, between its own steps.
class WholeChain : public Treatment2Test, public ::testing::WithParamInterface<int> {
protected:
    void expectBuilt();
    void ribbon();
    void splinters();
    void bodyRubs();
    void germsAndCapsule();
    void earAndFoot();
    void pattern(S s, const char* panel, const char* display, int icon);
    void device();
    void end();

    int patient() const { return GetParam(); }
    engine::Node* own(const char* name) const { return engine::findNode(scene->patientNode(), name); }
    // The foot is a node of its own, "foot2" for patient 2, and is not searched for under the
    // patient's node as own() does. A part such as "bandage" is therefore looked up on the current
    // patient's foot only.
    engine::Node* footPart(const char* name) const {
        return engine::findNode(node("foot" + std::to_string(patient())), name);
    }
    const char* cry() const {
        static const char* kCries[] = {"unicornSound.mp3", "llmaSound.mp3", "pandaSound.mp3"};
        return kCries[patient() - 1];
    }
};

void WholeChain::expectBuilt() {
    for (int i = 0; i <= 3; ++i)
        EXPECT_EQ(scene->characterNode(i)->isVisible(), i == 0 || i == patient()) << "character " << i;
    EXPECT_EQ(scene->doctorTimeline()->getCurrentAnimation(), "mainAni");
    EXPECT_EQ(scene->patientTimeline()->getCurrentAnimation(), "ill");
    for (const char* name : {"wood1", "wood2", "wood3", "redness", "ribbon"})
        EXPECT_TRUE(own(name)->isVisible()) << name;
    for (int f = 1; f <= 3; ++f) EXPECT_EQ(node("foot" + std::to_string(f))->isVisible(), f == patient());
    EXPECT_FALSE(node("bar")->isVisible());
    EXPECT_EQ(node("zoomInNail")->getScale(), 0.0f);
    EXPECT_EQ(scene->nextButton()->getScale(), 0.0f);

    // Nothing is armed before the scissors are on their way in, 2.0 s after the intro.
    advanceTo(game, t0, 2.0 - 2 * kFrame);
    EXPECT_FALSE(scene->isArmed(S::Ribbon));
    advanceTo(game, t0, 2.0 + kFrame);
    EXPECT_TRUE(scene->isArmed(S::Ribbon));
    // The scissors are armed while still sliding in; another 0.2 s brings them to their place at
    // (168, 95).
    game.advance(0.2);
    EXPECT_TRUE(scene->isArmed(S::Ribbon));
    EXPECT_EQ(tool(S::Ribbon)->getPosition(), Vec2(168, 95));
}

void WholeChain::ribbon() {
    SCOPED_TRACE("ribbon");
    game.press(centre(tool(S::Ribbon)));
    game.move(centre(node("dummyRibbon")));
    EXPECT_EQ(scene->secondLayoutTimeline()->getCurrentAnimation(), "scissorAni");
    EXPECT_TRUE(game.audio().isPlaying("sounds/scissor.mp3"));
    // Starts at 1 because the move that set the scissors working already counts. The limit of 200
    // ends the loop if the step never finishes, and the check on 102 then reports it.
    int moves = 1;
    while (moves < 200 && scene->isArmed(S::Ribbon)) {
        game.move(centre(node("dummyRibbon")));
        ++moves;
    }
    game.release(centre(node("dummyRibbon")));
    EXPECT_EQ(moves, 102);
    EXPECT_FALSE(own("ribbon")->isVisible());
    EXPECT_TRUE(node("riboon_cut")->isVisible());
    EXPECT_FALSE(scene->secondLayoutTimeline()->isPlaying()) << "the scissors rest at frame 340";
    EXPECT_EQ(scene->secondLayoutTimeline()->getCurrentFrame(), 340);
    // A failed ASSERT leaves only this method and not the test, so the later methods still run and
    // report failures of their own.
    ASSERT_TRUE(untilArmed(S::Splinters));
    EXPECT_LT(tool(S::Ribbon)->getPositionY(), 0) << "the scissors left";
}

void WholeChain::splinters() {
    engine::Node* picker = tool(S::Splinters);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE("splinter " + std::to_string(i + 1));
        engine::Node* zone = node("dummyWood" + std::to_string(i + 1));
        engine::Node* splinter = own(("wood" + std::to_string(i + 1)).c_str());
        EXPECT_EQ(scene->splintersTaken(), i);

        game.press(centre(picker));
        EXPECT_TRUE(scene->chain().hint().isShown());
        EXPECT_EQ(scene->chain().hint().node()->getPosition(), zone->getPosition() + Vec2(-10, -80));
        game.move(centre(zone));
        EXPECT_EQ(zone->getScale(), 0.0f) << "a taken zone shrinks";
        game.advance(0.2);
        EXPECT_TRUE(scene->isCarrying());
        EXPECT_FALSE(splinter->isVisible());
        EXPECT_TRUE(game.node("picker/wood")->isVisible());
        EXPECT_EQ(scene->chain().hint().node()->getPosition(), Vec2(529, 29));

        // Reaching the basket ends the round: the picker is empty and the step disarmed before the
        // finger lifts. The step is armed again only for the second and third splinter; after the
        // third the chain goes on to the bees, hence the i < 2 below and the wait for Bees after
        // the loop.
        game.move(centre(node("basket")));
        EXPECT_FALSE(scene->isCarrying());
        EXPECT_FALSE(scene->isArmed(S::Splinters));
        game.release(centre(node("basket")));
        game.advance(0.5);
        EXPECT_FALSE(game.node("picker/wood")->isVisible());
        EXPECT_TRUE(game.node("basket/wood_0")->isVisible()) << "the splinter fell into the basket";
        if (i < 2) {
            ASSERT_TRUE(untilArmed(S::Splinters, 3));
            EXPECT_EQ(scene->splintersTaken(), i + 1);
        }
    }
    ASSERT_TRUE(untilArmed(S::Bees, 3));
    EXPECT_EQ(scene->splintersTaken(), 3);
}

void WholeChain::bodyRubs() {
    struct Rub {
        S step;
        int moves;
        const char* gone;  // the patient's node it clears (opacity 0), or null
    };
    for (Rub r : {Rub{S::Bees, 102, nullptr}, Rub{S::Honey, 102, "honey"}, Rub{S::Redness, 102, "redness"}}) {
        SCOPED_TRACE(scene->step(r.step).name);
        ASSERT_TRUE(settle(r.step));
        if (r.step == S::Redness) {
            // The remover is in the bowl and follows the finger in the bowl's space.
            engine::Node* remover = tool(S::Redness);
            game.press(centre(remover));
            EXPECT_EQ(remover->getLocalZOrder(), 11) << "over the rim while in the hand";
            Vec2 at{300, 420};
            game.move(at);
            Vec2 inBowl = SceneFrame::inParentOf(remover, at);
            EXPECT_NEAR(remover->getPositionX(), inBowl.x, 0.01);
            EXPECT_NEAR(remover->getPositionY(), inBowl.y, 0.01);
            // Lets go of the remover before the counted rub. The trip to (300, 420) must add no
            // progress, since the rub below still expects the full 102 moves.
            game.release(at);
            game.advance(0.7);
        }
        EXPECT_EQ(rub(r.step), r.moves);
        if (r.gone) {
            EXPECT_EQ(own(r.gone)->getOpacity(), 0) << r.gone;
        }
    }
    EXPECT_LT(node("bees")->getPositionY(), 0) << "the bees flew off";

    SCOPED_TRACE("scanner");
    ASSERT_TRUE(settle(S::Scanner));
    EXPECT_EQ(node("zoomInStomach")->getPosition(), Vec2(184, 160));
    game.press(centre(tool(S::Scanner)));
    // About half of the 251 moves. With opacity following the progress, 125 / 251 of 255 is about
    // 127, near the middle of the accepted range of 100 to 160. The finger is then lifted, and the
    // remaining 126 moves must be enough to finish.
    for (int m = 0; m < 125; ++m) game.move(centre(node("dummyScanner")));
    int half = node("germ1")->getOpacity();
    EXPECT_GT(half, 100) << "the germs show as the scanner works";
    EXPECT_LT(half, 160);
    game.release(centre(node("dummyScanner")));
    game.advance(0.7);
    EXPECT_EQ(rub(S::Scanner), 251 - 125) << "the progress kept over the release";
    EXPECT_EQ(node("germ4")->getOpacity(), 255);
}

void WholeChain::germsAndCapsule() {
    ASSERT_TRUE(settle(S::Germs));
    for (int g = 1; g <= 4; ++g) {
        SCOPED_TRACE("germ " + std::to_string(g));
        engine::Node* germ = node("germ" + std::to_string(g));
        game.tap(centre(germ));
        EXPECT_FALSE(scene->isSceneTouchEnable()) << "the gate closes after each germ";
        game.advance(0.45);
        EXPECT_EQ(germ->getScale(), 0.0f);
        // A germ that is taken closes the gate, so finding it open after this second tap shows
        // that the shrunk germ ignored the touch. The 0.45 s before it let the germ shrink to 0
        // and the gate open again.
        if (g == 1) {
            game.tap(centre(germ));  // shrunk: it takes no more taps
            EXPECT_TRUE(scene->isSceneTouchEnable());
        }
    }
    EXPECT_FALSE(scene->isArmed(S::Germs));

    ASSERT_TRUE(settle(S::Capsule));
    EXPECT_TRUE(scene->isSceneTouchEnable());
    dropOnTarget(S::Capsule);
    EXPECT_FALSE(tool(S::Capsule)->isVisible());
    EXPECT_TRUE(node("capsule_0")->isVisible());
    game.advance(0.6);
    EXPECT_EQ(scene->secondLayoutTimeline()->getCurrentAnimation(), "capsuleAni");
}

void WholeChain::earAndFoot() {
    ASSERT_TRUE(settle(S::Ear));
    game.advance(0.5);
    EXPECT_FLOAT_EQ(node("zoomInEar")->getScale(), 0.7f);
    EXPECT_EQ(rub(S::Ear), 102);
    EXPECT_EQ(node("dustEar")->getOpacity(), 0);
    // Its particle, a child of the dirt, was put where the dirt is on screen.
    auto onScreen = [](const engine::Node* n) { return n->getParent()->convertToWorldSpace(n->getPosition()); };
    // getPosition() is relative to the parent, so each node is converted through its own parent;
    // comparing the raw positions would mix two coordinate spaces.
    Vec2 dirt = onScreen(node("dustEar")), sparkle = onScreen(node("earParticle"));
    EXPECT_NEAR(sparkle.x, dirt.x, 0.5);
    EXPECT_NEAR(sparkle.y, dirt.y, 0.5);

    ASSERT_TRUE(settle(S::Nail));
    EXPECT_FLOAT_EQ(node("zoomInNail")->getScale(), 0.6f);
    EXPECT_EQ(rub(S::Nail), 102);
    EXPECT_FALSE(footPart("nail")->isVisible());

    ASSERT_TRUE(settle(S::Bandage));
    dropOnTarget(S::Bandage);
    EXPECT_FALSE(tool(S::Bandage)->isVisible());
    EXPECT_TRUE(footPart("bandage")->isVisible());

    // The panels come between the foot's other steps: this one once the bandage is on, the
    // plaster's once the scratch is gone. The icon's number is the name of its node in the panel.
    pattern(S::BandagePattern, "gridBandage", "bandage", 2);
    ASSERT_TRUE(settle(S::Scratch));
    EXPECT_EQ(rub(S::Scratch), 102);
    EXPECT_FALSE(footPart("scratch")->isVisible());

    pattern(S::PlasterPattern, "gridSunnyPlast", "sunnyPlast", 4);
    ASSERT_TRUE(settle(S::Dot));
    EXPECT_EQ(rub(S::Dot), 102);
    EXPECT_FALSE(footPart("dot")->isVisible());
}

// Picks an icon, then confirms it with the tick. The choice shows on the foot before it is
// confirmed, the displayed sprite having the chosen icon's texture. After the tick the step is
// disarmed and the panel stands 300 further left, at 68 - 300 = -232.
void WholeChain::pattern(S s, const char* panelName, const char* displayName, int icon) {
    SCOPED_TRACE(panelName);
    ASSERT_TRUE(untilArmed(s));
    engine::Node* panel = node(panelName);
    engine::Node* tick = node(panelName, s == S::BandagePattern ? "tickBtn" : "tickBtn2");
    game.advance(0.3);
    EXPECT_EQ(panel->getPosition(), Vec2(68, 254));
    auto* display = dynamic_cast<engine::Sprite*>(footPart(displayName));
    auto* chosen = dynamic_cast<engine::Sprite*>(engine::findNode(panel, std::to_string(icon)));
    game.tap(centre(chosen));
    EXPECT_TRUE(tick->isVisible());
    EXPECT_TRUE(display->isVisible());
    EXPECT_EQ(display->getTexture(), chosen->getTexture());
    game.tap(centre(tick));
    EXPECT_FALSE(tick->isVisible());
    EXPECT_FALSE(scene->isArmed(s));
    EXPECT_EQ(panel->getPositionX(), 68 - 300);
}

void WholeChain::device() {
    ASSERT_TRUE(settle(S::Cuff));
    EXPECT_EQ(node("zoomInNail")->getScale(), 0.0f);
    // Times are those of the frame that delivers the touch: its actions start there.
    double dropped = game.time() + kFrame;  // the move that drops it
    dropOnTarget(S::Cuff);
    EXPECT_TRUE(scene->isBusy());
    EXPECT_TRUE(node("bloodPressure")->isVisible());
    EXPECT_EQ(tool(S::Cuff)->getOpacity(), 0);
    EXPECT_FALSE(game.audio().isPlaying("sounds/drag.mp3"));
    EXPECT_EQ(scene->deviceTimeline()->getCurrentAnimation(), "inComing");

    // Busy for 1.663 s from the drop: every touch is refused.
    advanceTo(game, dropped, 1.663 - kFrame);
    // Probes kEmpty and not the device, where an accepted touch would count as the first reading's
    // tap.
    EXPECT_FALSE(touchTaken(kEmpty));
    advanceTo(game, dropped, 1.663 + kFrame);
    EXPECT_TRUE(touchTaken(kEmpty));
    EXPECT_TRUE(scene->isReady());
    EXPECT_EQ(scene->deviceTimeline()->getCurrentAnimation(), "ready_0");

    Vec2 device = centre(node("bloodPressure"));
    for (int t = 1; t <= 3; ++t) {
        SCOPED_TRACE("tap " + std::to_string(t));
        // Relies on the three reading steps being consecutive in Step: tap 2 gives Reading1 + 1.
        // The check at the end of the loop body, flag + 1, uses the same order to find the next
        // reading.
        S flag = S(S::Reading1 + t - 1);
        EXPECT_TRUE(scene->isArmed(flag));
        double tapped = game.time();  // the press
        game.tap(device);
        EXPECT_FALSE(scene->isArmed(flag));
        EXPECT_EQ(scene->deviceTimeline()->getCurrentAnimation(), "click_0");
        EXPECT_TRUE(game.audio().isPlaying("bp-sound.mp3"));
        EXPECT_TRUE(scene->isBusy());
        // The third reading is left running here. end() takes it up from this moment, so no time
        // may be advanced after this tap.
        if (t == 3) break;
        advanceTo(game, tapped, 2.0 - kFrame);
        EXPECT_EQ(scene->deviceTimeline()->getCurrentAnimation(), "click_0");
        advanceTo(game, tapped, 2.0 + kFrame);
        EXPECT_EQ(scene->deviceTimeline()->getCurrentAnimation(), "ready_0");
        EXPECT_FALSE(game.audio().isPlaying("bp-sound.mp3"));
        advanceTo(game, tapped, 2.23 - kFrame);
        EXPECT_FALSE(touchTaken(device)) << "busy while it measures";
        advanceTo(game, tapped, 2.23 + kFrame);
        EXPECT_FALSE(scene->isBusy());
        EXPECT_TRUE(scene->isArmed(S(flag + 1)));
    }
}

void WholeChain::end() {
    // Works back to the press from the present time, since the tap took two frames. This holds
    // only while end() is called straight after device(), with no time advanced between them.
    double tapped = game.time() - 2 * kFrame;  // the third tap's press
    size_t mark = audioMark();
    engine::Node* tick3 = scene->tickBook().mark(3);
    EXPECT_EQ(tick3->getScale(), 0.0f);

    advanceTo(game, tapped, 2.0 - kFrame);
    EXPECT_TRUE(scene->isBusy());
    advanceTo(game, tapped, 2.0 + kFrame);
    // The exact files depend on random draws that are not scripted here, so only the prefixes are
    // checked, one for each of the three kinds of sound.
    auto praise = effectsSince(mark);
    EXPECT_TRUE(hasPrefix(praise, "ex_") && hasPrefix(praise, "success_") && hasPrefix(praise, "mu_7"));
    EXPECT_FALSE(scene->isBusy());
    EXPECT_FALSE(game.audio().isPlaying("bp-sound.mp3"));
    EXPECT_EQ(scene->patientTimeline()->getCurrentAnimation(), "tool_3");
    EXPECT_EQ(scene->tickBook().timeline()->getCurrentAnimation(), "onComplete");
    game.advance(0.3);
    EXPECT_EQ(tick3->getScale(), 1.0f) << "the readings pop the last tick";
    EXPECT_LT(node("bloodPressure")->getOpacity(), 255) << "the device fades away";

    advanceTo(game, tapped, 2.0 + 2.83 - kFrame);
    EXPECT_EQ(scene->nextButton()->getScale(), 0.0f);
    // The end begins 4.83 s after the press, 2.0 s of reading plus 2.83 s. The extra 0.5 s gives
    // the next button time to grow from 0 to its full size.
    advanceTo(game, tapped, 2.0 + 2.83 + 0.5);
    EXPECT_EQ(scene->tickBook().timeline()->getCurrentAnimation(), "onEnd");
    EXPECT_EQ(scene->patientTimeline()->getCurrentAnimation(), "ani1");
    EXPECT_TRUE(scene->nextButton()->isVisible());
    EXPECT_GE(scene->nextButton()->getScale(), 0.99f);
    EXPECT_TRUE(scene->frameParticle("confetti_0")->isActive());

    size_t quiet = audioMark();
    // 10 s covers two full periods of the 4 s cry, so a loop still running would be heard.
    game.advance(10);
    EXPECT_EQ(countOf(effectsSince(quiet), cry()), 0) << "no cry after the end";

    int asked = interstitials(game);
    game.tap(220, 560);
    game.advance(0.7);
    EXPECT_EQ(game.sceneClass(), "GamePlaySceneFracture2");
    EXPECT_EQ(interstitials(game), asked + 1);
}

TEST_P(WholeChain, FromTheIntroToTheFractureCare) {
    ASSERT_NE(stage(patient()), nullptr);
    expectBuilt();
    // The patient cries every 4 s while it is treated.
    size_t mark = audioMark();
    ribbon();
    // The mark is set after expectBuilt(), so the cry has to fall within ribbon(). At least one is
    // asked for and not an exact number, as the count depends on how long the step takes.
    EXPECT_GE(countOf(effectsSince(mark), cry()), 1);
    splinters();
    bodyRubs();
    germsAndCapsule();
    earAndFoot();
    device();
    end();
}

// The patient's name becomes the last part of the test's name, so it has to be unique and made of
// letters, digits and underscores only.
INSTANTIATE_TEST_SUITE_P(Patients, WholeChain, ::testing::Values(1, 2, 3),
                         [](const auto& info) { return std::string(treatment2Patient(info.param).name); });

}  // namespace
