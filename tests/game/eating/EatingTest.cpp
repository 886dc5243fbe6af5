// The eating scenes of areas 2 and 4, each played by a finger: the food bar
// brings its pieces, each food goes to the patient that eats it, a food let go
// elsewhere goes back, the sugar is poured until the bar fills and the bowl is
// drunk, and every meal ends in its Celebration. Where the two areas share the
// rule, the case runs in both.
#include <string>

#include "engine/particle/ParticleSystem.h"
#include "tests/game/eating/EatingFixture.h"

namespace {

using engine::Vec2;

// Runs each case once per area. The value comes from the suite's parameter, so a case must reach
// its scene through area() and may rely only on what both areas share.
class EachArea : public EatingTest, public ::testing::WithParamInterface<int> {
protected:
    int area() const { return GetParam(); }
};

// Names the instances by area, so a failing case reads as Area2 or Area4 and not as a bare index.
INSTANTIATE_TEST_SUITE_P(Areas, EachArea, ::testing::Values(2, 4), [](const auto& info) {
    return "Area" + std::to_string(info.param);
});

// ------------------------------------------------------------ the food bar

struct BringCase {
    // One piece that one food bar button brings. A button that brings two pieces has two rows,
    // such as the plate and food4 of button 1 in area 2.
    int area;
    int button;
    const char* piece;
    // Where the piece must rest once its moves end, compared exactly and in its parent's
    // coordinates.
    Vec2 target;
    float scale;      // the start scale the reset gave it
    // Slots count from 0 while node names count from 1, so "food3" is slot 2 and "food12" is slot
    // 11. The sugar has slot 12, after the twelve foods.
    int armedSlot;    // -1: the piece is not armed by the button
};

class Bring : public EatingTest, public ::testing::WithParamInterface<BringCase> {};

TEST_P(Bring, MovesEachPieceOntoTheTableAndArmsItAfterSixTenthsOfASecond) {
    const BringCase& c = GetParam();
    ASSERT_TRUE(stage(c.area));
    engine::Node* piece = node(c.piece);

    // Taken before the tap, so every limit below is measured from one frame before the press. The
    // moves therefore end near 0.6 s plus a frame on this clock.
    double tapped = game.time();  // the press lands in the next frame
    game.tap(centre(scene->foodButton(c.button)));
    EXPECT_FALSE(gateOpen()) << "the gate closes while the pieces come";
    EXPECT_EQ(plays(game, "jump_0.mp3"), 1);

    advanceTo(game, tapped, 0.1);
    EXPECT_LT(piece->getPosition().y, 0) << "swept below the screen first";
    EXPECT_FLOAT_EQ(piece->getScale(), c.scale);
    // The checks stand on both sides of the end of the moves: about 0.55 s here, when nothing may
    // be armed yet, and about 0.67 s below, when everything must be.
    advanceTo(game, tapped, 0.6 - 1.5 * kFrame);
    EXPECT_FALSE(gateOpen());
    // Slot -1 is only a marker in the table and must not reach isArmed().
    if (c.armedSlot >= 0) {
        EXPECT_FALSE(scene->isArmed(c.armedSlot));
    }
    advanceTo(game, tapped, 0.6 + 2 * kFrame);
    EXPECT_TRUE(gateOpen());
    EXPECT_EQ(piece->getPosition(), c.target);
    EXPECT_FLOAT_EQ(piece->getScale(), c.scale) << "the moves do not scale";
    if (c.armedSlot >= 0) {
        EXPECT_TRUE(scene->isArmed(c.armedSlot));
    }
}

// The sugar row is armed and the food9 row beside it is not, because the bowl can be used only
// after the sugar has been poured.
INSTANTIATE_TEST_SUITE_P(Buttons, Bring,
                         ::testing::Values(BringCase{2, 0, "food3", {159, 124}, 0.7f, 2},
                                           BringCase{2, 1, "plate", {475, 92}, 1.0f, -1},
                                           BringCase{2, 1, "food4", {473, 98}, 0.5f, 3},
                                           BringCase{2, 6, "sugar", {201, 111}, 1.0f, 12},
                                           BringCase{2, 6, "food9", {632, 132}, 0.6f, -1},
                                           BringCase{2, 7, "food12", {682, 123}, 0.8f, 11},
                                           BringCase{4, 0, "food1", {747, 116}, 0.5f, 0},
                                           BringCase{4, 5, "plate", {471, 108}, 1.0f, -1},
                                           BringCase{4, 5, "food8", {470, 116}, 1.5f, 7},
                                           BringCase{4, 7, "food10", {254, 106}, 1.0f, 9}),
                         [](const auto& info) {
                             return "area" + std::to_string(info.param.area) + "_button" +
                                    std::to_string(info.param.button) + "_" + info.param.piece;
                         });

// Stages the scene by hand, since stage() would wait for the ready flag and the intro would be
// over before the first tap.
TEST_P(EachArea, ButtonsAndFoodsWaitForTheIntroWhileTheHandleDoesNot) {
    game.store().setIntegerForKey(keys::charS, 1);
    engine::Scene* s = makeScene(area());
    scene = stageScene<EatingScene>(game, s);
    ASSERT_TRUE(scene);
    game.advance(0.2);
    EXPECT_FALSE(scene->isReady());
    engine::ParticleSystem* trail = scene->frameParticle("moveParticle");
    ASSERT_TRUE(trail);
    // Starts the particle first, so that finding it inactive after the tap shows the toggle
    // stopped it and not that it never ran.
    trail->resetSystem();
    size_t toggled = mark();
    game.tap(centre(engine::findNode(node("btns"), "handle")));
    EXPECT_EQ(plays(game, "banana-working.mp3", toggled), 1);
    EXPECT_FALSE(trail->isActive()) << "the toggle stops the move particle";
    EXPECT_EQ(scene->barState(), 0);
    EXPECT_EQ(scene->barTimeline()->getCurrentAnimation(), "toggle_0");
    EXPECT_TRUE(scene->isBusy());
    // Long enough for the toggle to finish, which clears the busy flag. A tap that does nothing
    // below is then not explained by a toggle still playing.
    game.advance(1.1);
    EXPECT_FALSE(scene->isBusy());
    size_t from = mark();
    // About 1.3 s of the intro have passed here and the ready flag may already be set. In that
    // case the tap would be a valid one, so the check is skipped.
    if (!scene->isReady()) {
        game.tap(centre(scene->foodButton(0)));
        EXPECT_EQ(plays(game, "jump_0.mp3", from), 0) << "a food bar button before the ready flag does nothing";
    }
    game.advanceUntil([&] { return scene->isReady(); }, 2);
    EXPECT_EQ(scene->barTimeline()->getCurrentAnimation(), "indi");
}

// Sweeping and disarming are separate: a button moves the old pieces away but leaves their slots
// armed. Button 0 brings food1, which is slot 0, and button 3 brings food6, which is slot 5.
TEST_P(EachArea, AnotherButtonSweepsTheTableButKeepsWhatWasArmed) {
    ASSERT_TRUE(stage(area()));
    bring(0);
    bring(3);
    EXPECT_LT(scene->food(0)->getPositionY(), 0) << "the foods of button 0 are swept below the screen";
    EXPECT_TRUE(scene->isArmed(0)) << "and stay armed, off screen";
    EXPECT_TRUE(scene->isArmed(5));
}

// --------------------------------------------------------------- feeding

// Who eats food 1 to 12; the bowl (food 9) is the drink.
constexpr int kEater[] = {1, 2, 3, 3, 2, 1, 2, 1, 3, 1, 3, 2};
// The food bar button that brings food 1 to 12.
constexpr int kButtonOf[] = {0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 7, 7};

TEST_P(EachArea, EveryFoodIsEatenByItsPatientAsSoonAsItTouchesItsMouth) {
    ASSERT_TRUE(stage(area()));
    for (int j = 0; j < 12; ++j) {
        // The bowl is left out because its button does not arm it; it needs the sugar poured first
        // and has its own case below.
        if (j == EatingScene::kBowl) continue;
        SCOPED_TRACE("food" + std::to_string(j + 1));
        bring(kButtonOf[j]);
        int k = kEater[j];
        engine::Timeline* patient = scene->patientTimeline(k);
        carryToMouth(j);
        // The hit happens in the frame of carryToMouth's move, so the time is read right after it.
        // The finger stays down until the end of the round.
        double hit = game.time();
        EXPECT_FALSE(scene->isArmed(j));
        EXPECT_FALSE(gateOpen());
        EXPECT_EQ(scene->currentPatient(), k);
        // Counts the feeds so far, one sound each, over the whole loop. The skipped bowl is taken
        // off again: food10 has j = 9 and is the ninth food fed, 9 + 1 - 1 = 9.
        EXPECT_EQ(plays(game, "sounds/drag.mp3"), j + 1 - (j > EatingScene::kBowl));
        // The patient starts to eat 0.3 s after the hit and is back in "ani1" after 2.0 s. Two
        // frames of slack on each side keep the checks off the exact frame of the change.
        advanceTo(game, hit, 0.3 - 2 * kFrame);
        EXPECT_EQ(patient->getCurrentAnimation(), "ani1");
        advanceTo(game, hit, 0.3 + 2 * kFrame);
        EXPECT_EQ(patient->getCurrentAnimation(), "eat");
        for (int other = 1; other <= 3; ++other) {
            if (other != k) {
                EXPECT_EQ(scene->patientTimeline(other)->getCurrentAnimation(), "ani1");
            }
        }
        advanceTo(game, hit, 2.0 + 2 * kFrame);
        EXPECT_EQ(patient->getCurrentAnimation(), "ani1");
        EXPECT_FALSE(gateOpen()) << "closed until 2.2 s after the hit";
        advanceTo(game, hit, 2.2 + 2 * kFrame);
        EXPECT_TRUE(gateOpen());
        // The finger must be lifted before the next round, which presses again for the bar button.
        game.release(centre(scene->mouth(j)));
    }
}

TEST_P(EachArea, ASolidFoodShrinksIntoItsMouthAndStaysThere) {
    ASSERT_TRUE(stage(area()));
    bring(3);  // food6, a food of patient 1
    carryToMouth(5);
    game.release(centre(scene->mouth(5)));
    game.advance(2.5);
    EXPECT_EQ(scene->food(5)->getPosition(), scene->mouth(5)->getPosition());
    EXPECT_EQ(scene->food(5)->getScale(), 0.0f);
    // The sound may be over or still running after 2.5 s, so either state is accepted.
    EXPECT_TRUE(game.audio().isPlaying("eating.mp3") || plays(game, "eating.mp3") == 1);
}

TEST_P(EachArea, AFoodOnAnotherPatientsMouthIsNotEaten) {
    ASSERT_TRUE(stage(area()));
    bring(2);  // food5, the second patient's
    game.press(centre(scene->food(4)));
    // The finger is not lifted between the two mouths. The same carry must pass the wrong one
    // unchanged, still held and armed, and then be eaten at the right one.
    game.move(centre(scene->mouth(0)));  // the first patient's mouth
    EXPECT_TRUE(scene->isHeld(4));
    EXPECT_TRUE(scene->isArmed(4));
    EXPECT_EQ(scene->patientTimeline(1)->getCurrentAnimation(), "ani1");
    game.move(centre(scene->mouth(4)));
    EXPECT_FALSE(scene->isArmed(4));
}

TEST_P(EachArea, AFoodLetGoElsewhereFliesBackInAFifthOfASecondAndCanBePickedAgain) {
    ASSERT_TRUE(stage(area()));
    bring(4);  // food7
    engine::Node* f = scene->food(6);
    Vec2 rest = f->getPosition();
    game.press(centre(f));
    // A point away from the mouth, so the food is still held when the finger goes up.
    game.move(480, 420);
    EXPECT_TRUE(scene->hint().isShown()) << "the hint hand points at the mouth";
    game.release(480, 420);
    double let = game.time();
    EXPECT_FALSE(scene->hint().isShown());
    EXPECT_FALSE(scene->isHeld(6));
    // Still under way just before 0.2 s and exactly at rest just after, so the return is neither a
    // jump nor a slower flight.
    advanceTo(game, let, 0.2 - 2 * kFrame);
    EXPECT_NE(f->getPosition(), rest);
    advanceTo(game, let, 0.2 + 2 * kFrame);
    EXPECT_EQ(f->getPosition(), rest);
    EXPECT_TRUE(scene->isArmed(6));
    carryToMouth(6);
    EXPECT_FALSE(scene->isArmed(6)) << "picked again and fed";
}

// Feeding depends on the two boxes touching, not on the food's centre being inside the mouth.
TEST_P(EachArea, AFoodWhoseEdgeTouchesTheMouthBoxIsFed) {
    ASSERT_TRUE(stage(area()));
    bring(3);
    engine::Node* f = scene->food(5);
    engine::Rect mouthBox = scene->mouth(5)->getBoundingBox();
    engine::Rect foodBox = f->getBoundingBox();
    game.press(centre(f));
    // The food's right edge just inside the mouth box's left edge.
    float x = mouthBox.minX() - foodBox.size.width / 2 + 1;
    // The food is held by its centre, so its right edge lies half a width further right. With a
    // mouth box from 600 and a food 80 wide, x is 561 and the edge is at 601, one unit inside.
    game.move(x, mouthBox.midY());
    EXPECT_FALSE(scene->isArmed(5));
}

// ------------------------------------------------------- sugar and drink

TEST_P(EachArea, TheSugarFillsTheBarOnTheHundredAndSecondMoveAndThenArmsTheBowl) {
    ASSERT_TRUE(stage(area()));
    bring(6);
    EXPECT_FALSE(scene->isArmed(EatingScene::kBowl)) << "the bowl waits for the sugar";
    // Pressing the bowl before the sugar is poured must not pick it up. The finger is lifted again
    // so that the sugar can be pressed next.
    game.press(centre(scene->food(EatingScene::kBowl)));
    EXPECT_FALSE(scene->isHeld(EatingScene::kBowl));
    game.release(0, 0);

    // Half way, let go: the bar keeps its value and stays shown.
    game.press(centre(scene->sugar()));
    Vec2 bowl = centre(scene->food(EatingScene::kBowl));
    // Each move over the bowl adds 0.01, so 40 moves give 0.4.
    for (int i = 0; i < 40; ++i) game.move(bowl);
    EXPECT_FLOAT_EQ(scene->sugarFill()->getScaleX(), 0.4f);
    EXPECT_EQ(scene->sugar()->getRotation(), 75);
    EXPECT_TRUE(game.audio().isPlaying("sounds/seed-pouring.mp3"));
    game.release(bowl);
    EXPECT_EQ(scene->sugar()->getRotation(), 0);
    EXPECT_FALSE(game.audio().isPlaying("sounds/seed-pouring.mp3"));
    EXPECT_TRUE(scene->sugarBar()->isVisible());
    game.advance(0.8);

    // The second pour goes on from 0.4, so both parts are added up. A hundred float steps of 0.01
    // stay just under 1.0, the 101st passes it, and the move after that ends the step: 40 + 62 =
    // 102.
    int moves = 40 + pour();
    EXPECT_EQ(moves, 102) << "101 steps of 0.01 in float first reach 1.0";
    EXPECT_FALSE(scene->isHeld(EatingScene::kSugar));
    EXPECT_EQ(scene->sugarFill()->getScaleX(), 0.0f);
    EXPECT_FALSE(scene->sugarBar()->isVisible());
    double ended = game.time();
    game.release(bowl);
    // After the pour ends the reward sounds by about 0.8 s, but the bowl is armed only at about
    // 2.3 s. The finger being up or down plays no part in these times.
    advanceTo(game, ended, 0.8 + 2 * kFrame);
    EXPECT_EQ(plays(game, "sounds/completion.mp3"), 1) << "the sugar reward";
    advanceTo(game, ended, 2.3 - 2 * kFrame);
    EXPECT_FALSE(scene->isArmed(EatingScene::kBowl));
    advanceTo(game, ended, 2.3 + 2 * kFrame);
    EXPECT_TRUE(scene->isArmed(EatingScene::kBowl));
    // The used sugar has left the table: same x as its place there, but 400 lower than y = 111.
    EXPECT_EQ(scene->sugar()->getPosition(), Vec2(201, -289));
}

TEST_P(EachArea, TheBowlIsDrunkAndComesBackEmptyAndUnarmed) {
    ASSERT_TRUE(stage(area()));
    bring(6);
    pour();
    game.release(0, 0);
    // Past the 2.3 s after which the poured sugar arms the bowl; carried earlier, the bowl would
    // not be picked up.
    game.advance(2.5);
    engine::Node* bowl = scene->food(EatingScene::kBowl);
    engine::Node* milk = engine::findNode(bowl, "milk");
    // Scripted right before the feed, so that the draws go to the Celebration after the drink.
    script({0, 0, 0});
    carryToMouth(EatingScene::kBowl);
    double hit = game.time();
    advanceTo(game, hit, 0.5);
    Vec2 mouth = scene->mouth(EatingScene::kBowl)->getPosition();
    // The bowl is held 60 below the mouth's position while the patient drinks, unlike a solid
    // food, which ends on the mouth itself.
    EXPECT_EQ(bowl->getPosition(), (Vec2{mouth.x, mouth.y - 60}));
    EXPECT_TRUE(game.audio().isPlaying("drink.mp3"));
    EXPECT_EQ(scene->patientTimeline(3)->getCurrentAnimation(), "eat");
    advanceTo(game, hit, 2.3 + 2 * kFrame);
    EXPECT_EQ(bowl->getPosition(), (Vec2{632, 132}));
    EXPECT_EQ(milk->getOpacity(), 0);
    EXPECT_FALSE(scene->isArmed(EatingScene::kBowl));
    EXPECT_EQ(engine::Random::getInstance()->scriptedLeft(), 0u) << "three draws: no music draw after a drink";

    // The button refills the bowl but does not arm it, so every drink needs a new pour of sugar.
    bring(6);
    EXPECT_EQ(milk->getOpacity(), 255) << "the button refills the milk";
    EXPECT_FALSE(scene->isArmed(EatingScene::kBowl));
}

TEST_P(EachArea, ABarButtonDuringTheSugarsReturnCancelsItsReward) {
    ASSERT_TRUE(stage(area()));
    bring(6);
    pour();
    game.release(0, 0);
    // The tap must come before the reward, which is due 0.8 s after the pour. The 2.5 s that
    // follow also cover the time at which the bowl would have been armed.
    game.advance(0.3);
    game.tap(centre(scene->foodButton(6)));
    game.advance(2.5);
    EXPECT_EQ(plays(game, "sounds/completion.mp3"), 0);
    EXPECT_FALSE(scene->isArmed(EatingScene::kBowl)) << "the sugar step must be done again";
    EXPECT_TRUE(scene->isArmed(EatingScene::kSugar));
}

// ---------------------------------------------------------- Celebration

struct CelebrationCase {
    const char* name;
    int food;  // index
    // The draws in the order they are used: explosion, "nEx" sound, "success" sound, music or not,
    // and the music track if there is one. An odd fourth draw ends the list, so such a row has
    // four values.
    std::vector<long> draws;
    std::vector<std::string> sounds;
};

class Celebrations : public EatingTest, public ::testing::WithParamInterface<CelebrationCase> {};

TEST_P(Celebrations, PlaysTheSoundsItsDrawsPick) {
    const CelebrationCase& c = GetParam();
    ASSERT_TRUE(stage(2));
    bring(kButtonOf[c.food]);
    carryToMouth(c.food);
    game.advance(2.0);
    // Scripted 2.0 s after the hit and just before the Celebration, so that earlier draws cannot
    // use up the values. The mark taken here also keeps the feeding sounds out of the list.
    script(c.draws);
    size_t from = mark();
    game.advance(0.4);
    EXPECT_EQ(effectsFrom(from), c.sounds);
    EXPECT_EQ(engine::Random::getInstance()->scriptedLeft(), 0u);
}

// The picks match remainders: in the first row 7 leaves 1 by 6 for "nEx_1" and 5 leaves 2 by 3 for
// "success_2"; the even 2 then allows music.
INSTANTIATE_TEST_SUITE_P(
    Draws, Celebrations,
    ::testing::Values(
        CelebrationCase{"MusicOnAnEvenDraw", 5, {4, 7, 5, 2, 11},
                        {"sounds/completion.mp3", "nEx_1.mp3", "sounds/success_2.mp3", "exp/mu_3.mp3"}},
        CelebrationCase{"NoMusicOnAnOddDraw", 5, {2, 5, 3, 1},
                        {"sounds/completion.mp3", "nEx_5.mp3", "sounds/success_0.mp3"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EatingTest, TheCelebrationRestartsTheDrawnExplosion) {
    ASSERT_TRUE(stage(2));
    bring(3);
    carryToMouth(5);
    game.advance(2.0);
    // The first draw picks "explosion_2", and the odd last one leaves the music out. "explosion_0"
    // must stay empty, which shows that only the drawn one of the two was restarted.
    script({2, 0, 0, 1});
    game.advance(0.4);
    EXPECT_GT(engine::findNodeAs<engine::ParticleSystem>(scene->layoutRoot(), "explosion_2")->getParticleCount(), 0u);
    EXPECT_EQ(engine::findNodeAs<engine::ParticleSystem>(scene->layoutRoot(), "explosion_0")->getParticleCount(), 0u);
}

// ------------------------------------------------- turns, buttons, leaving

TEST_P(EachArea, ThePatientsSoundInTurnEverySixSecondsFromTheChosenOne) {
    static const char* kSounds[][3] = {
        {"animalSounds/unicorn.mp3", "animalSounds/llma.mp3", "animalSounds/panda.mp3"},
        {"animalSounds/cow.mp3", "animalSounds/pig.mp3", "animalSounds/sheep.mp3"}};
    // The first row belongs to area 2 and the second to area 4, each in patient order 1 to 3.
    const auto& sounds = kSounds[area() == 4 ? 1 : 0];
    game.store().setIntegerForKey(keys::charS, 3);
    engine::Scene* s = makeScene(area());
    // Marked before the scene is staged, because the chosen patient sounds as soon as it starts.
    size_t from = mark();
    scene = stageScene<EatingScene>(game, s);
    double start = game.time();
    // Turns fall at 0, 6, 12 and 18 s, so 18.1 s takes in exactly four. From patient 3 the order
    // wraps: 3, 1, 2, 3.
    advanceTo(game, start, 6.0 * 3 + 0.1);
    std::vector<std::string> turns;
    for (const std::string& f : effectsFrom(from))
        if (f.rfind("animalSounds/", 0) == 0) turns.push_back(f);
    EXPECT_EQ(turns, (std::vector<std::string>{sounds[2], sounds[0], sounds[1], sounds[2]}));
}

TEST_P(EachArea, NextLeadsToTheDressUpSceneAfterAnInterstitial) {
    ASSERT_TRUE(stage(area()));
    game.tap(centre(scene->nextButton()));
    EXPECT_EQ(interstitials(game), 1);
    EXPECT_TRUE(game.advanceUntilScene("GamePlaySceneDressUp" + std::to_string(area()), 2));
}

}  // namespace
