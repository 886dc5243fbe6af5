// The whole fracture care of each area-2 patient, played by a finger from the
// intro to the next button: every step armed only once the one before it is
// done, the picker's two phases and the basket, the germs with the touch gate,
// the rubs, both holes, the braces spots, the stickers and the tick, the
// syrup, the spoon, the injection's tap and drop with their waits, the end
// sequence and the next button.
#include <string>

#include "engine/scene/Sprite.h"
#include "engine/timeline/Timeline.h"
#include "tests/game/fracture2/Finger.h"

namespace {

using engine::Vec2;
using S = Frac2::Step;

// Plays one patient's care as a row of methods that share the staged scene and its clock. Each
// leaves the scene where the next one picks it up, so they work only in the order the test at the
// bottom calls them. The link between steps is armedNext, which waits for a step to be armed and
// then checks that no other slot is. Delays are measured from the touch that started them, with
// checks just before and just after the due time. One such moment passes between methods:
// injection() stores the time of its drop and end() counts from it.
class WholeChain : public Fracture2Test, public ::testing::WithParamInterface<int> {
protected:
    void built();
    void intro();
    void torch();
    void splinters();
    void magnifierAndGerms();
    void mouthRubs();
    void hole(int pass);
    void braces();
    void stickers();
    void syrupAndSpoon();
    void injection();
    void end();

    // Runs from 1 to 3. characterNode takes it as it is, while the tables and the working
    // animation are indexed with patient() - 1.
    int patient() const { return GetParam(); }
    // Set in injection() just before the drop and read in end().
    double injectedAt_ = 0;
    /// Only step `s` is armed (or none, for -1).
    void expectOnlyArmed(int s) {
        // Each slot is compared, not just the expected one, so a step left armed by mistake is
        // reported by its number. With -1 no slot matches and all must be disarmed.
        for (int slot = 0; slot < ToolChain::kSlots; ++slot)
            EXPECT_EQ(scene->isArmed(slot), slot == s) << "slot " << slot;
    }
    // The ASSERT leaves only this helper: the slot check is skipped, but the calling step carries
    // on after the failure.
    void armedNext(S s) {
        ASSERT_TRUE(settle(s)) << scene->step(s).name << " never armed";
        expectOnlyArmed(s);
    }
};

// Touches nothing and moves no time; it reads the state stage() left, as a base for the changes
// the later steps check.
void WholeChain::built() {
    // For patient 2, characters 0 and 2 are visible and 1 and 3 are hidden.
    for (int i = 0; i <= 3; ++i)
        EXPECT_EQ(scene->characterNode(i)->isVisible(), i == 0 || i == patient()) << "character " << i;
    EXPECT_EQ(scene->doctorTimeline()->getCurrentAnimation(), "mainAni");
    EXPECT_EQ(scene->patientTimeline()->getCurrentAnimation(), "ill");
    for (const char* part : {"wood1", "wood2", "wood3", "honey", "redness", "ribbon"})
        EXPECT_FALSE(engine::findNode(scene->patientNode(), part)->isVisible()) << part;
    for (int k = 1; k <= 3; ++k) {
        // The patient and the mouth both have nodes called wood1 to wood3, one set hidden and the
        // other shown, so the search has to start from the right parent.
        EXPECT_TRUE(engine::findNode(node("zoomInMouth"), "wood" + std::to_string(k))->isVisible());
        // Not to be seen, yet in use: these are the zones the picker has to reach for each
        // splinter.
        EXPECT_EQ(node("dummyWood" + std::to_string(k))->getOpacity(), 0);
    }
    Vec2 mouth = patient() == 3 ? Vec2(527, 221) : Vec2(389, 367);
    EXPECT_EQ(node("dummyMouth")->getPosition(), mouth);
    EXPECT_EQ(node("dummyWood2")->getPosition(), Vec2(495, 454));
    EXPECT_EQ(scene->nextButton()->getScale(), 0.0f);
    EXPECT_FALSE(node("FileNode_1")->isVisible());
    EXPECT_EQ(scene->workingTimeline()->getCurrentFrame(), 300);
    expectOnlyArmed(-1);
}

// Brackets the moment the torch is armed, 2.8 s after the staging, with a refused press just
// before it.
void WholeChain::intro() {
    SCOPED_TRACE("intro");
    advanceTo(game, t0, 2.3 + kFrame);
    EXPECT_FLOAT_EQ(node("zoomInMouth")->getScale(), 0.7f);
    // The torch cannot be picked up before it has arrived.
    advanceTo(game, t0, 2.8 - 2 * kFrame);
    expectOnlyArmed(-1);
    // Aimed at the place where the torch is at this moment, so the refusal comes from the arming
    // and not from a miss.
    game.press(centre(tool(S::Torch)));
    EXPECT_FALSE(scene->isHeld(S::Torch));
    game.release(centre(tool(S::Torch)));
    advanceTo(game, t0, 2.8 + kFrame);
    expectOnlyArmed(S::Torch);
    EXPECT_EQ(tool(S::Torch)->getPosition(), Vec2(165, 95));
}

void WholeChain::torch() {
    SCOPED_TRACE("torch");
    game.press(centre(tool(S::Torch)));
    // The hint sits at a fixed offset from the target, not from the tool: 10 to the left and 30
    // below.
    EXPECT_EQ(scene->chain().hint().node()->getPosition(), node("torch_0")->getPosition() + Vec2(-10, -30));
    // Reaching the target is the drop. The step is disarmed here, with the finger still down.
    game.move(centre(node("torch_0")));
    expectOnlyArmed(-1);
    game.release(centre(node("torch_0")));
    game.advance(1.0);
    EXPECT_FALSE(tool(S::Torch)->isVisible());
    // The torch in the mouth takes over from the tool and stays until the stickers' tick, where it
    // is checked to be gone.
    EXPECT_TRUE(node("torch_0")->isVisible());
    armedNext(S::Picker);
    EXPECT_EQ(tool(S::Picker)->getPosition(), Vec2(125, 67));
}

// Each pass is one hold with two phases: over the zone the picker takes the splinter, over the
// basket it lets go. The loop counts from 0 and the node names from 1, hence i + 1.
void WholeChain::splinters() {
    engine::Node* picker = tool(S::Picker);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE("splinter " + std::to_string(i + 1));
        engine::Node* zone = node("dummyWood" + std::to_string(i + 1));
        engine::Node* splinter = engine::findNode(node("zoomInMouth"), "wood" + std::to_string(i + 1));
        EXPECT_EQ(scene->splintersTaken(), i);

        // Empty over the basket, it drops nothing.
        game.press(centre(picker));
        EXPECT_EQ(scene->chain().hint().node()->getPosition(), zone->getPosition() + Vec2(-10, -80));
        game.move(centre(node("basket")));
        EXPECT_TRUE(scene->isHeld(S::Picker));
        game.move(centre(zone));
        // The zone shrinks away at the touch, but the splinter changes over to the picker a little
        // later, so 0.15 s pass before the checks on it.
        EXPECT_EQ(zone->getScale(), 0.0f);
        EXPECT_FALSE(scene->chain().hint().isShown());
        game.advance(0.15);
        EXPECT_TRUE(scene->isCarrying());
        EXPECT_FALSE(splinter->isVisible());
        EXPECT_TRUE(game.node("picker/wood")->isVisible());
        EXPECT_EQ(node("basket")->getPosition(), Vec2(549, 62));
        // The hint has moved on from the splinter to the basket: (549, 62) less (20, 33) gives
        // (529, 29).
        EXPECT_EQ(scene->chain().hint().node()->getPosition(), Vec2(529, 29));

        game.move(centre(node("basket")));
        EXPECT_FALSE(scene->isCarrying());
        expectOnlyArmed(-1);
        game.release(centre(node("basket")));
        game.advance(0.5);
        EXPECT_FALSE(game.node("picker/wood")->isVisible());
        EXPECT_TRUE(game.node("basket/wood_0")->isVisible());
        // After the third splinter the picker is not armed again, so waiting for it would fail;
        // the count of 3 is checked behind the loop.
        if (i < 2) {
            ASSERT_TRUE(untilArmed(S::Picker, 3));
            EXPECT_EQ(scene->splintersTaken(), i + 1);
        }
    }
    armedNext(S::Magnifier);
    EXPECT_EQ(scene->splintersTaken(), 3);
    EXPECT_LT(node("basket")->getPositionY(), 0) << "the basket left";
}

void WholeChain::magnifierAndGerms() {
    SCOPED_TRACE("magnifier");
    dropOnTarget(S::Magnifier);
    expectOnlyArmed(-1);
    armedNext(S::Germs);
    EXPECT_EQ(tool(S::Magnifier)->getPosition(), Vec2(584, 215));
    EXPECT_FLOAT_EQ(tool(S::Magnifier)->getScale(), 1.0f);

    // Overwritten on each pass, so after the loop it holds the time of the last germ, from which
    // the 3.4 s run.
    double fourth = 0;
    for (int g = 1; g <= 4; ++g) {
        SCOPED_TRACE("germ " + std::to_string(g));
        // Each germ closes the touch gate for a while, and a tap made before it opens again would
        // be lost.
        ASSERT_TRUE(game.advanceUntil([&] { return scene->isSceneTouchEnable(); }, 1));
        game.advance(0.3);  // the germ grows in its pulse
        size_t mark = audioMark();
        // Asked for before the tap, since the tap itself moves the clock on.
        fourth = nextTouchTime();
        game.tap(centre(node("germ" + std::to_string(g))));
        EXPECT_EQ(played("success_0.mp3", mark), 1);
        EXPECT_FALSE(scene->isSceneTouchEnable());
    }
    EXPECT_FALSE(scene->isArmed(S::Germs));
    // Refused until the tongue cleaner is armed, 3.4 s after the last germ.
    advanceTo(game, fourth, 3.4 - 2 * kFrame);
    EXPECT_FALSE(scene->isSceneTouchEnable());
    // Tries a real touch on an empty spot too, so the closed gate is proved by its effect and not
    // by its flag alone.
    EXPECT_FALSE(claims(game, scene, kEmpty));
    advanceTo(game, fourth, 3.4 + kFrame);
    EXPECT_TRUE(scene->isSceneTouchEnable());
    EXPECT_TRUE(scene->isArmed(S::TongueCleaner));
}

// Rubs with four tools, one table row each. The row gives the overlay the tool works on and its
// opacity when done: the cream is brought up to 255, the other overlays are taken down to 0.
void WholeChain::mouthRubs() {
    struct Rub {
        S step;
        const char* overlay;
        int endOpacity;
        const char* loop;
    };
    // The rows stand in the order the steps are armed; armedNext fails if two of them are swapped.
    for (Rub r :
         {Rub{S::TongueCleaner, "dustTongue", 0, "sounds/water.mp3"},
          Rub{S::CrackRemover, "crack", 0, "sounds/welder.mp3"}, Rub{S::Cream, "creamLayer", 255, "sounds/drop.mp3"},
          Rub{S::RedRemover, "redness2", 0, "sounds/welder.mp3"}}) {
        SCOPED_TRACE(scene->step(r.step).name);
        armedNext(r.step);
        size_t mark = audioMark();
        EXPECT_EQ(rub(r.step), 102);
        EXPECT_EQ(played(r.loop, mark), 1) << "the loop sound starts once";
        EXPECT_EQ(node(r.overlay)->getOpacity(), r.endOpacity);
        EXPECT_FALSE(node("bar")->isVisible());
        expectOnlyArmed(-1);
    }
    // The loop saw this layer at 255 after the cream. The red remover's row only names redness2,
    // so its effect on the cream needs a check of its own.
    EXPECT_EQ(node("creamLayer")->getOpacity(), 0) << "the red remover takes the cream off too";
    EXPECT_FLOAT_EQ(tool(S::TongueCleaner)->getRotation(), 60);
    EXPECT_FALSE(node("tongue")->isVisible());
}

// Runs the same three steps, tap, cream and remover, for each hole. Both passes use one close-up,
// so the second also proves that it was reset after the first.
void WholeChain::hole(int pass) {
    SCOPED_TRACE("hole " + std::to_string(pass));
    ASSERT_TRUE(untilArmed(S::HoleTap));
    expectOnlyArmed(S::HoleTap);
    engine::Node* hole = node(pass == 1 ? "blackHole1" : "blackHole2");
    EXPECT_EQ(scene->currentHole(), hole);
    EXPECT_EQ(scene->chain().hint().node()->getPosition(), pass == 1 ? Vec2(622, 314) : Vec2(499, 363));
    EXPECT_TRUE(scene->chain().hint().isShown());
    game.tap(centre(hole));
    game.tap(centre(hole));  // the second tap finds the step disarmed
    EXPECT_FALSE(scene->chain().hint().isShown());
    armedNext(S::Cream2);
    EXPECT_FLOAT_EQ(node("zoominR2")->getScale(), 0.68f);
    // The cream must be clear and the hole dark at the start of each pass, although the first pass
    // left them the other way round.
    EXPECT_EQ(node("creamLayer2")->getOpacity(), 0);
    EXPECT_EQ(node("blackHole")->getOpacity(), 255);
    EXPECT_EQ(rub(S::Cream2), 102);
    armedNext(S::HoleRemover);
    EXPECT_EQ(rub(S::HoleRemover), 102);
    EXPECT_EQ(node("blackHole")->getOpacity(), 0);
    EXPECT_FLOAT_EQ(tool(S::HoleRemover)->getRotation(), 50);
    // The counter runs one ahead of the pass: it reads 2 after the first hole and 3 after the
    // second.
    ASSERT_TRUE(game.advanceUntil([&] { return scene->holesDone() == (pass == 1 ? 2 : 3); }, 3));
    EXPECT_EQ(hole->getScale(), 0.0f);
}

// Puts the braces in, then fills the bar by counting spots, with a release in between to show that
// the progress is kept.
void WholeChain::braces() {
    SCOPED_TRACE("braces");
    armedNext(S::Braces);
    dropOnTarget(S::Braces);
    game.advance(0.8);
    EXPECT_FALSE(tool(S::Braces)->isVisible());
    EXPECT_TRUE(node("braces_0")->isVisible());
    armedNext(S::BracesTool);

    engine::Node* pieces = node("braces_0");
    game.press(centre(tool(S::BracesTool)));
    EXPECT_TRUE(engine::findNode(pieces, "17")->isVisible()) << "the pick shows the pieces";
    // One spot under the collider, event after event: it keeps counting, +0.031 each.
    engine::Node* spot = node("4_0");
    // The spot shrinks and its own piece turns white, while piece 5 keeps its tint: one spot
    // colours one piece.
    game.move(colliderOn(spot));
    EXPECT_EQ(spot->getScale(), 0.0f);
    EXPECT_EQ(engine::findNode(pieces, "4")->getColor(), engine::Color3B::white());
    EXPECT_NE(engine::findNode(pieces, "5")->getColor(), engine::Color3B::white());
    // Added in double and cut to float, because the comparison is exact; adding in another way
    // could differ in the last bit.
    float expected = float(0.0 + 0.031);
    EXPECT_EQ(scene->chain().progress().value(), expected);
    game.release(colliderOn(spot));
    game.advance(0.7);
    EXPECT_EQ(scene->chain().progress().value(), expected) << "kept over the release";
    EXPECT_FLOAT_EQ(tool(S::BracesTool)->getRotation(), 67);

    // A move whose collider meets two spots counts both, the shrunk one too.
    game.press(centre(tool(S::BracesTool)));
    // Halfway between the collider's places for spots 4_0 and 5_0, so that one move meets both.
    Vec2 between = (colliderOn(spot) + colliderOn(node("5_0"))) * 0.5f;
    game.move(between);
    EXPECT_EQ(node("5_0")->getScale(), 0.0f);
    // Cut to float after each of the two additions, not once at the end. The bar now stands near
    // 0.093, three counts in.
    EXPECT_EQ(scene->chain().progress().value(), float(double(float(double(expected) + 0.031)) + 0.031));
    // Then one spot an event: the 34th counted spot finds the bar full.
    int moves = 0;
    // The 60 ends the loop if the bar never fills, so a fault shows as a wrong count and not as a
    // hang.
    while (moves < 60 && scene->isArmed(S::BracesTool)) {
        game.move(colliderOn(spot));
        ++moves;
    }
    // Three spots were counted before the loop, one alone and two together. 32 counts make 0.992
    // and the 33rd 1.023; the move after that finds the bar full, which leaves 31 of the 34 for
    // the loop.
    EXPECT_EQ(moves, 34 - 3);
    game.release(colliderOn(spot));
    // Only the spots of pieces 4 and 5 were touched, so the remaining pieces must have been turned
    // white by the end of the step.
    for (int i = 0; i < 18; ++i)
        EXPECT_EQ(engine::findNode(pieces, std::to_string(i))->getColor(), engine::Color3B::white()) << i;
    EXPECT_FALSE(node("bar")->isVisible());
    EXPECT_EQ(scene->chain().progress().value(), 0.0f);
}

void WholeChain::stickers() {
    SCOPED_TRACE("stickers");
    armedNext(S::Stickers);
    EXPECT_EQ(node("gridSteakers")->getPosition(), Vec2(43, 300));
    EXPECT_FALSE(node("tickBtn")->isVisible()) << "no tick before the first sticker";
    // The hidden button is tapped where it lies: it must not end the step while no sticker is on.
    game.tap(centre(node("tickBtn")));
    EXPECT_TRUE(scene->isArmed(S::Stickers));

    // Cast to Sprite to reach the texture, which shows below that the sticker put on is the icon
    // that was picked up.
    auto* icon = dynamic_cast<engine::Sprite*>(engine::findNode(node("gridSteakers"), "1"));
    game.press(centre(icon));
    EXPECT_TRUE(node("dSteaker")->isVisible());
    EXPECT_TRUE(node("dummySteaker3")->isVisible());
    // The sticker goes on while the finger is still down. Zone 2 fills steakerM2, and steakerM1
    // has to stay hidden.
    game.move(centre(node("dummySteaker2")));
    auto* stuck = dynamic_cast<engine::Sprite*>(node("steakerM2"));
    EXPECT_TRUE(stuck->isVisible());
    EXPECT_EQ(stuck->getTexture(), icon->getTexture());
    EXPECT_FALSE(node("steakerM1")->isVisible());
    EXPECT_EQ(node("dummySteaker2")->getOpacity(), 0);
    EXPECT_TRUE(node("tickBtn")->isVisible());
    game.release(centre(node("dummySteaker2")));

    double tick = nextTouchTime();
    game.tap(centre(node("tickBtn")));
    EXPECT_FALSE(node("tickBtn")->isVisible());
    EXPECT_EQ(node("tickBtn")->getScale(), 0.0f);
    // The syrup is armed 2.3 s after the tick.
    advanceTo(game, tick, 2.3 - 2 * kFrame);
    EXPECT_FALSE(scene->isArmed(S::Syrup));
    advanceTo(game, tick, 2.3 + 2 * kFrame);
    EXPECT_TRUE(scene->isArmed(S::Syrup));
    EXPECT_LT(node("gridSteakers")->getPositionX(), 0) << "the icons are off screen";
    EXPECT_EQ(node("zoomInMouth")->getScale(), 0.0f);
    EXPECT_FALSE(node("torch_0")->isVisible());
}

void WholeChain::syrupAndSpoon() {
    SCOPED_TRACE("syrup and spoon");
    armedNext(S::Syrup);
    EXPECT_EQ(rub(S::Syrup), 102);
    EXPECT_EQ(node("syrupSppoon")->getOpacity(), 255);
    EXPECT_FLOAT_EQ(tool(S::Syrup)->getRotation(), 100);
    armedNext(S::Spoon);

    game.press(centre(tool(S::Spoon)));
    // Taken ahead of the move, because the move is what gives the spoon; the 4.6 s count from it.
    double drop = nextTouchTime();
    game.move(centre(target(S::Spoon)));
    game.release(centre(target(S::Spoon)));
    game.advance(0.4);
    // One point per patient, in order. For patient 3 it is (467, 245), while dummyMouth was found
    // at (527, 221), so the two cannot be mixed up.
    const Vec2 mouthPoints[] = {{320, 370}, {342, 365}, {467, 245}};
    EXPECT_EQ(tool(S::Spoon)->getPosition(), mouthPoints[patient() - 1]) << "the mouth point, not dummyMouth";
    EXPECT_EQ(scene->patientTimeline()->getCurrentAnimation(), "eat");
    advanceTo(game, drop, 4.6 - 2 * kFrame);
    EXPECT_FALSE(scene->injectionTappable());
    EXPECT_FALSE(node("syrupSppoon")->isVisible());
    advanceTo(game, drop, 4.6 + 2 * kFrame);
    // Tappable is not the same as armed: the injection takes a tap first and can be dragged only
    // 3.33 s after it.
    EXPECT_TRUE(scene->injectionTappable());
    EXPECT_EQ(scene->injectionTimeline()->getCurrentAnimation(), "ready_0");
    EXPECT_EQ(tool(S::Injection)->getPosition(), Vec2(122, 52)) << "brought in by the layout's inComing_1";
}

// Covers the two waits of the injection: a tap starts it working, and only once it is armed can it
// be held and brought to the patient.
void WholeChain::injection() {
    SCOPED_TRACE("injection");
    game.advance(0.1);
    double tap = nextTouchTime();
    game.tap(centre(tool(S::Injection)));
    EXPECT_FALSE(scene->injectionTappable());
    EXPECT_EQ(scene->injectionTimeline()->getCurrentAnimation(), "working_0");
    advanceTo(game, tap, 3.33 - 2 * kFrame);
    // Pressed two frames too early. The hold is checked before the release, since letting go would
    // hide a wrong pick-up.
    game.press(centre(tool(S::Injection)));
    EXPECT_FALSE(scene->isHeld(S::Injection)) << "not yet armed";
    game.release(centre(tool(S::Injection)));
    advanceTo(game, tap, 3.33 + kFrame);
    expectOnlyArmed(S::Injection);
    EXPECT_EQ(scene->injectionTimeline()->getCurrentAnimation(), "ready_1");

    game.press(centre(tool(S::Injection)));
    EXPECT_FALSE(node("arrow")->isVisible());
    size_t mark = audioMark();
    // Read before the move that makes the drop, and kept in the member because end() measures the
    // final 3.33 s from it.
    injectedAt_ = nextTouchTime();
    game.move(centre(target(S::Injection)));
    game.release(centre(target(S::Injection)));
    static const char* kCries[] = {"rabbitEff1.mp3", "dogW1.mp3", "Cat-meow1.mp3"};
    EXPECT_EQ(played(kCries[patient() - 1], mark), 1);
    EXPECT_EQ(played("sounds/drag.mp3", mark), 1);
    EXPECT_FALSE(tool(S::Injection)->isVisible());
    EXPECT_TRUE(node("FileNode_1")->isVisible());
    // Patient 1 plays working0_0 and patient 3 working2_0. The tool is hidden and this node plays
    // the scene in its place.
    EXPECT_EQ(scene->workingTimeline()->getCurrentAnimation(), "working" + std::to_string(patient() - 1) + "_0");
    expectOnlyArmed(-1);
}

// Everything is still at zero two frames before 3.33 s; then the animation, the book and the next
// button start together, and the mark and the button get time to grow.
void WholeChain::end() {
    SCOPED_TRACE("end");
    double drop = injectedAt_;
    advanceTo(game, drop, 3.33 - 2 * kFrame);
    EXPECT_EQ(scene->tickBook().mark(2)->getScale(), 0.0f);
    EXPECT_EQ(scene->nextButton()->getScale(), 0.0f);
    size_t mark = audioMark();
    advanceTo(game, drop, 3.33 + kFrame);
    EXPECT_EQ(scene->patientTimeline()->getCurrentAnimation(), "ani1");
    EXPECT_EQ(scene->tickBook().timeline()->getCurrentAnimation(), "onComplete");
    EXPECT_TRUE(scene->nextButton()->isVisible());
    // The loop of cries runs as an action on the home button, so no running action there means it
    // has stopped.
    EXPECT_EQ(scene->homeButton()->getNumberOfRunningActions(), 0u) << "the cry loop ended";
    EXPECT_EQ(plays("sounds/completion.mp3", mark), 0);
    game.advance(0.45);
    EXPECT_FLOAT_EQ(scene->tickBook().mark(2)->getScale(), 1.0f);
    EXPECT_NEAR(scene->nextButton()->getScale(), 1.0f, 0.02) << "grown in 0.4 s";
    game.advance(1.0);
    // A pulse shows as an action still running after the growth; checking that, and not the scale,
    // does not depend on the moment.
    EXPECT_GT(scene->nextButton()->getNumberOfRunningActions(), 0u) << "then pulses";
    expectOnlyArmed(-1);

    int ads = interstitials(game);
    game.tap(centre(scene->nextButton()));
    EXPECT_EQ(interstitials(game), ads + 1);
    EXPECT_TRUE(game.advanceUntilScene("GamePlayScenePlaying2", 3));
}

// Only a failed stage() ends the test. A fatal failure inside a step leaves just that method, and
// the later steps still run, so the first failure is the one to look at.
TEST_P(WholeChain, FromTheIntroToTheNextButton) {
    ASSERT_TRUE(stage(patient()));
    built();
    intro();
    torch();
    splinters();
    magnifierAndGerms();
    mouthRubs();
    hole(1);
    hole(2);
    braces();
    stickers();
    syrupAndSpoon();
    injection();
    end();
}

INSTANTIATE_TEST_SUITE_P(Patients, WholeChain, ::testing::Values(1, 2, 3),
                         [](const auto& info) { return std::string(fracture2Patient(info.param).name); });

}  // namespace
