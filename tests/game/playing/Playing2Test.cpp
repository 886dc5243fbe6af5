// The area-2 playroom: the toy bar and its six stages, the toys, the patient
// turns and the bar toggle, and where home and next lead.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/timeline/Timeline.h"
#include "game/playing/GamePlayScenePlaying2.h"
#include "tests/game/playing/PlayroomPlay.h"

namespace {

using engine::Vec2;
using Scene = GamePlayScenePlaying2;

// Binds the shared playroom fixture to the area-2 scene and adds two probes. The inherited members
// used here are scene, game and the time base t0, along with helpers such as stage, openStage,
// press, lift and audioMark. Tests that call stage with false as its second argument start before
// the ready flag and step through the intro by offsets from t0.
class Playing2 : public PlayroomPlay<Scene> {
protected:
    engine::Timeline* ropeTimeline() const { return scene->secondLayoutTimeline(); }
    // Counts how often the BannerLoadStatus call stands in the game's record of Java calls. The
    // record covers the whole run, so a single reading says little; take one before and one after
    // and compare the two.
    int bannerChecks() const {
        auto m = game.javaMethodsCalled();
        return int(std::count(m.begin(), m.end(), std::string("BannerLoadStatus")));
    }
};

// Checks x and y separately, each within the tolerance, so a node may be half a unit off on both
// axes and still pass. The ASSERT leaves only this helper when the node is null: the test is
// marked as failed, but the calling code runs on.
void expectAt(const engine::Node* n, Vec2 at, float tolerance = 0.5f) {
    ASSERT_NE(n, nullptr);
    EXPECT_NEAR(n->getPositionX(), at.x, tolerance) << n->getName();
    EXPECT_NEAR(n->getPositionY(), at.y, tolerance) << n->getName();
}

// Taps one button too early, then walks through the stages in turn, so each row also checks that
// the previous row's stage was closed and its toys were put away.
TEST_F(Playing2, ToyButtonsAnswerOnlyOnceTheIntroIsOverAndEachTapOpensOneStage) {
    stage(1, false);
    advanceTo(game, t0, 0.5);
    tap(scene->toyButton(Scene::Piano));
    EXPECT_FALSE(scene->stageOpen(Scene::Piano)) << "before the ready flag";
    EXPECT_FALSE(node("piano")->isVisible());
    // The 0.05 s on top of the 1.0 s keeps the check off the exact moment at which the ready flag
    // is due.
    advanceTo(game, t0, 1.0 + 0.05);
    ASSERT_TRUE(scene->isReady());

    struct Row {
        int toy;
        std::vector<std::string> shown;  // what the stage brings
        bool gateWaits;                  // the gate stays closed until the toy has come in
    };
    // The rope stands in the list twice, so that a stage is also opened again after others have
    // been open in between.
    const Row rows[] = {
        {Scene::Ball, {"ball"}, true},          {Scene::SecondBall, {"ball2"}, true},
        {Scene::Rope, {"ropeBtn"}, false},      {Scene::Piano, {"piano"}, false},
        {Scene::Drum, {"drum", "stick"}, false}, {Scene::Colouring, {"zoomInShape"}, false},
        {Scene::Rope, {"ropeBtn"}, false},
    };
    // The two balls are left out because a ball can be visible without its stage being open; their
    // rows are checked by position further down instead.
    const char* everyStage[] = {"ropeBtn", "piano", "drum", "stick", "zoomInShape"};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.shown[0]);
        // Taken before the tap, so that the stop and the one jump sound are both looked for in
        // what this tap alone causes.
        size_t mark = audioMark();
        tap(scene->toyButton(r.toy));
        EXPECT_TRUE(stoppedAllSince(mark));
        EXPECT_EQ(startsOf("jump_0.mp3", mark), 1);
        // Checks all six stages after each tap: the tapped one must be open and the other five
        // closed.
        for (int t = 0; t < 6; ++t) EXPECT_EQ(scene->stageOpen(t), t == r.toy) << "stage " << t;
        EXPECT_EQ(gateOpen(), !r.gateWaits);
        // Long enough for a ball to come in, after which the gate must be open in every row,
        // whichever way it started.
        game.advance(1.7);
        EXPECT_TRUE(gateOpen());
        // The count is 1 when the row lists the name and 0 otherwise. For the drum row, drum and
        // stick must be visible and ropeBtn, piano and zoomInShape hidden; for a ball row all five
        // must be hidden.
        for (const char* name : everyStage)
            EXPECT_EQ(node(name)->isVisible(), std::count(r.shown.begin(), r.shown.end(), name) == 1) << name;
        // Both balls come to rest at the same place, so one position serves both rows.
        if (r.gateWaits) expectAt(node(r.shown[0]), Vec2(431, 87));
    }
}

// Throws three times without a reset in between, so the turns add up: the ball must stand at 60,
// 120 and then 180 degrees. A return that set the rotation back to zero would fail from the second
// throw on.
TEST_F(Playing2, AThrowTurnsTheBallByAFixedStepAndItComesBackWithTryAgain) {
    stage();
    openStage(Scene::Ball);
    engine::Node* ball = node("ball");
    engine::Node* panda = scene->characterNode(3);
    for (int throwNo = 1; throwNo <= 3; ++throwNo) {
        SCOPED_TRACE("throw " + std::to_string(throwNo));
        // Fixes the next random draw, so that the praise shown is known to be number 2. It is set
        // again for each throw because each throw draws anew.
        game.scriptRandom({2});
        // Read before the tap, so the offsets below count from this throw and not from the start
        // of the scene.
        double tapped = game.time();
        tap(ball);
        EXPECT_FALSE(gateOpen()) << "closed while it flies";
        EXPECT_TRUE(scene->textPopUp(2)->isVisible());
        // The gate opens and the praise goes about a second after the tap, long before the ball is
        // back.
        advanceTo(game, tapped, 1.05);
        EXPECT_TRUE(gateOpen());
        EXPECT_FALSE(scene->textPopUp(2)->isVisible());
        expectAt(panda, {467, 357}, 1.0f);
        EXPECT_NEAR(panda->getScale(), 0.16f, 1e-3f);
        // This check and the next one enclose the moment try-again appears: not yet at 3.9 s, but
        // there by 4.25 s.
        advanceTo(game, tapped, 3.9);
        EXPECT_FALSE(node("tryAgain")->isVisible());
        advanceTo(game, tapped, 4.25);
        EXPECT_TRUE(node("tryAgain")->isVisible());
        expectAt(ball, Vec2(431, 87));
        EXPECT_NEAR(ball->getScale(), 0.8f, 1e-3f);
        // 30 degrees on the way out and 30 while kicked away, every throw.
        EXPECT_NEAR(ball->getRotation(), 60.0f * throwNo, 0.01f);
    }
}

// Covers three cases: a throw with no stage opened first, an undisturbed throw of the second ball,
// and a throw whose return is cut off by choosing another toy.
TEST_F(Playing2, ABallThrownBeforeItsStageOpensComesBackAndAToyBarTapDropsAPendingReturn) {
    stage();
    engine::Node* ball = node("ball");
    ASSERT_TRUE(ball->isVisible());
    double tapped = game.time();
    tap(ball);
    advanceTo(game, tapped, 4.15);
    EXPECT_TRUE(node("tryAgain")->isVisible());
    expectAt(ball, Vec2(431, 87));

    openStage(Scene::SecondBall);
    engine::Node* ball2 = node("ball2");
    tapped = game.time();
    tap(ball2);
    // At 3.9 s the ball is still far below the screen's lower edge and at 4.05 s it is at rest
    // again, so the return falls within these 0.15 s.
    advanceTo(game, tapped, 3.9);
    EXPECT_LT(ball2->getPositionY(), -100.0f);
    advanceTo(game, tapped, 4.05);
    expectAt(ball2, Vec2(431, 87));
    // A negative x scale mirrors the node, which is how the turn shows up here.
    EXPECT_NEAR(scene->characterNode(2)->getScaleX(), -0.32f, 1e-3f) << "the llama turns to follow";

    tapped = game.time();
    tap(ball2);
    // The return seen above comes about 4 s after the tap, so at 1.5 s it is still pending when
    // the rope is chosen.
    advanceTo(game, tapped, 1.5);
    tap(scene->toyButton(Scene::Rope));
    // Well past the time of the return. A step that was still scheduled would have shown try-again
    // and brought the ball to y 87; instead it stays away at 87 - 500 = -413.
    advanceTo(game, tapped, 6.0);
    EXPECT_FALSE(node("tryAgain")->isVisible());
    expectAt(ball2, Vec2(431, -413));
}

// Frame 30 is where the rope rests. It is checked before the press and again after letting go,
// when the timeline must also have stopped playing.
TEST_F(Playing2, TheRopePraisesWhileHeldAndStopsAtOnceWhenLetGo) {
    stage();
    openStage(Scene::Rope);
    engine::Node* rope = node("ropeBtn");
    EXPECT_EQ(ropeTimeline()->getCurrentFrame(), 30);
    press(rope);
    EXPECT_TRUE(scene->isRopePulled());
    EXPECT_EQ(ropeTimeline()->getCurrentAnimation(), "ropeAni");
    EXPECT_TRUE(ropeTimeline()->isLooping());
    // Taken after the press, so the sounds of the press itself don't count among the three of the
    // praise.
    size_t mark = audioMark();
    game.scriptRandom({1});
    game.advance(1.05);
    EXPECT_TRUE(scene->textPopUp(1)->isVisible());
    auto praise = playedSince(mark);
    ASSERT_EQ(praise.size(), 3u);
    // Searching backwards from position 0 can match only at the start of the string, so a result
    // of 0 means that the name begins with this prefix.
    EXPECT_EQ(praise[0].rfind("exp/mu_", 0), 0u);
    EXPECT_EQ(praise[1].rfind("success_", 0), 0u);
    EXPECT_EQ(praise[2].rfind("mu_7", 0), 0u);

    game.advance(0.3);
    lift();
    EXPECT_FALSE(scene->isRopePulled());
    EXPECT_FALSE(scene->textPopUp(1)->isVisible());
    EXPECT_EQ(ropeTimeline()->getCurrentFrame(), 30);
    EXPECT_FALSE(ropeTimeline()->isPlaying());
    mark = audioMark();
    // Four seconds is much longer than the one second the first praise needed, so a praise still
    // scheduled after the release would be heard.
    game.advance(4.0);
    EXPECT_TRUE(playedSince(mark).empty()) << "no praise once let go";
}

// The keys are tapped without any time passing between them. Looking each key up under the piano
// matters, as its position is relative to the piano and not to the layer.
TEST_F(Playing2, PianoKeysAreTestedInThePianosOwnSpaceAndOddKeysAddAMusicSound) {
    stage();
    openStage(Scene::Piano);
    // Quick taps: the piano is still shaking from the one before.
    for (int j = 0; j < 5; ++j) {
        SCOPED_TRACE("key " + std::to_string(j + 1));
        size_t mark = audioMark();
        tap(under("piano", "pBtn" + std::to_string(j + 1)));
        auto played = playedSince(mark);
        // Stops here if nothing was played, since the next line reads the first element.
        ASSERT_GE(played.size(), 1u);
        EXPECT_EQ(played[0], "sounds/piano_1.mp3");
        // j counts from 0 while the keys count from 1: j = 0, 2 and 4 are keys 1, 3 and 5 and give
        // two sounds, and j = 1 and 3 are keys 2 and 4 and give one.
        EXPECT_EQ(played.size(), j % 2 == 0 ? 2u : 1u);
        if (played.size() == 2) {
            EXPECT_EQ(played[1].rfind("exp/mu_", 0), 0u);
        }
        EXPECT_FALSE(stoppedAllSince(mark)) << "quick taps overlap";
    }
    size_t mark = audioMark();
    game.tap({360, 330});  // above the piano, where a key would be in the layer's space
    EXPECT_TRUE(playedSince(mark).empty());
}

TEST_F(Playing2, TheDrumStickDrumsWithOneLoopSoundAndGoesBackToRest) {
    stage();
    openStage(Scene::Drum);
    engine::Node* stick = node("stick");
    size_t mark = audioMark();
    press(stick);
    EXPECT_TRUE(scene->isStickHeld());
    EXPECT_EQ(playedSince(mark).size(), 4u) << "pick and the Celebration's three";
    // A new mark leaves the four sounds of the press out of the count that follows.
    mark = audioMark();
    // Five moves on the drum must start the loop once; starting it on each move would give five.
    moveOnto(node("drum"), 5);
    EXPECT_EQ(startsOf("sounds/drumSound.mp3", mark), 1) << "one loop, never stacked";
    EXPECT_TRUE(game.audio().isPlaying("sounds/drumSound.mp3"));
    EXPECT_TRUE(scene->loopSoundOn());
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(scene->characterTimeline(i)->getCurrentAnimation(), "dance");
    moveTo({800, 100});  // off the drum: the drumming goes on
    EXPECT_TRUE(game.audio().isPlaying("sounds/drumSound.mp3"));

    lift();
    EXPECT_FALSE(game.audio().isPlaying("sounds/drumSound.mp3"));
    EXPECT_FALSE(scene->loopSoundOn());
    // At 0.3 s the stick is already at rest but the patients still dance; by 0.7 s they are back
    // to ani1. The two waits keep these moments apart.
    game.advance(0.3);
    expectAt(stick, {424, 195});
    EXPECT_EQ(scene->characterTimeline(1)->getCurrentAnimation(), "dance");
    game.advance(0.4);
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(scene->characterTimeline(i)->getCurrentAnimation(), "ani1");
}

// The next toy is chosen 0.1 s after the release, while the stick is still on its way. The step
// that ends the dance must not be lost when the toy-bar tap drops the toy's own steps.
TEST_F(Playing2, PatientsStopDancingWhenAnotherToyIsChosenWhileTheStickGoesBack) {
    stage();
    openStage(Scene::Drum);
    press(node("stick"));
    moveOnto(node("drum"), 2);
    // Without this the test could pass even if the patients had never danced, because ani1 is also
    // what is expected at the end.
    ASSERT_EQ(scene->characterTimeline(1)->getCurrentAnimation(), "dance");
    lift();
    game.advance(0.1);
    tap(scene->toyButton(Scene::Piano));
    game.advance(1.0);
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(scene->characterTimeline(i)->getCurrentAnimation(), "ani1") << i;
}

// Each counted move adds 2 to the opacity: 50 moves give 100, and 60 more give 220. The 111th
// doesn't give 222 but finishes the picture at 255, lets go of the pen and closes the stage.
TEST_F(Playing2, ThePenColoursTwoAMoveAndTheHundredAndEleventhMoveFinishes) {
    stage();
    openStage(Scene::Colouring);
    engine::Node* pen = node("pen");
    engine::Node* shape = under("zoomInShape", "shape_0");
    engine::Node* area = node("dummyShape");
    press(pen);
    ASSERT_TRUE(scene->isPenHeld());
    moveOnto(area, 50);
    moveTo({800, 100});  // outside the picture: counts nothing
    EXPECT_EQ(shape->getOpacity(), 100);
    lift();
    EXPECT_FALSE(game.audio().isPlaying("sounds/pencil-rub.mp3"));
    // After an unfinished rub the pen goes back to its working place, while after the finishing
    // move it ends below the screen at y -400.
    game.advance(1.0);
    expectAt(pen, {135, 115});

    press(pen);  // the next rub goes on from there
    moveOnto(area, 60);
    EXPECT_EQ(shape->getOpacity(), 220);
    EXPECT_TRUE(scene->isPenHeld());
    EXPECT_TRUE(game.audio().isPlaying("sounds/pencil-rub.mp3"));
    size_t mark = audioMark();
    moveOnto(area);
    EXPECT_EQ(shape->getOpacity(), 255);
    EXPECT_FALSE(scene->isPenHeld());
    EXPECT_FALSE(scene->stageOpen(Scene::Colouring));
    EXPECT_FALSE(game.audio().isPlaying("sounds/pencil-rub.mp3"));
    // The finger comes up only after the scene has already dropped the pen, so this release must
    // not send the pen back to work.
    lift();
    game.advance(1.05);
    EXPECT_EQ(startsOf("sounds/completion.mp3", mark), 1);
    expectAt(pen, {141, -400});
    EXPECT_TRUE(node("zoomInShape")->isVisible()) << "the picture stays until the next toy-bar tap";
}

TEST_F(Playing2, PatientTurnsAndTheBannerRoutineOutliveToyBarTaps) {
    stage(3, false);
    auto turnsSince = [&](size_t from) { return playedSince(from, true); };
    // The same mark serves both comparisons, so the second list still begins with the panda heard
    // in the first.
    size_t mark = audioMark();
    game.advance(0.05);
    EXPECT_EQ(turnsSince(mark), std::vector<std::string>{"animalSounds/panda.mp3"});
    advanceTo(game, t0, 2.0);
    int checks = bannerChecks();
    openStage(Scene::Piano);
    openStage(Scene::Drum);
    // From 2.0 s to 12.1 s a check every 0.5 s makes about 20, so asking for more than 10 leaves
    // room and still fails if a toy-bar tap ends the routine.
    advanceTo(game, t0, 12.1);
    EXPECT_EQ(turnsSince(mark),
              (std::vector<std::string>{"animalSounds/panda.mp3", "animalSounds/unicorn.mp3", "animalSounds/llma.mp3"}));
    EXPECT_GT(bannerChecks(), checks + 10) << "the banner routine goes on every 0.5 s";
}

// The toggle is tapped at 0.7 s, so the busy second lasts until 1.7 s, and the check at 1.75 s
// comes just after it.
TEST_F(Playing2, TheBarToggleRefusesTouchesForOneSecondAndAClosedBarTakesNoTaps) {
    stage(1, false);
    advanceTo(game, t0, 0.7);
    tap(scene->barHandle());  // before the ready flag, the toggle still closing at 1.0 s
    EXPECT_EQ(scene->barState(), 0);
    EXPECT_EQ(scene->barTimeline()->getCurrentAnimation(), "toggle_0");
    EXPECT_TRUE(scene->isBusy());
    // A second toggle would open the bar again, so a state that stays 0 shows that this tap was
    // refused.
    tap(scene->barHandle());
    game.tap(centreOf(scene->homeButton()));
    EXPECT_EQ(scene->barState(), 0) << "refused while busy";
    EXPECT_EQ(game.sceneClass(), "GamePlayScenePlaying2");
    advanceTo(game, t0, 1.75);
    EXPECT_FALSE(scene->isBusy());
    EXPECT_EQ(scene->barTimeline()->getCurrentAnimation(), "toggle_0") << "the intro leaves the toggle alone";

    tap(scene->toyButton(Scene::Piano));  // the closed bar's buttons are hidden
    EXPECT_FALSE(scene->stageOpen(Scene::Piano));
    tap(scene->barHandle());
    EXPECT_EQ(scene->barTimeline()->getCurrentAnimation(), "toggle_1");
    // Waits out the busy second of the opening toggle, so that the toy button below takes its tap.
    game.advance(1.1);
    openStage(Scene::Piano);

    // A try-again step within the busy second ends only the toy's steps.
    openStage(Scene::Ball);
    double tapped = game.time();
    tap(node("ball"));
    advanceTo(game, tapped, 3.6);
    // Tapped 3.6 s after the throw, the toggle is busy until 4.6 s, and try-again comes in the
    // middle of that. At 4.65 s the busy state must still have ended on time, although the toy's
    // steps were dropped in between.
    tap(scene->barHandle());
    EXPECT_TRUE(scene->isBusy());
    advanceTo(game, tapped, 4.2);
    EXPECT_TRUE(node("tryAgain")->isVisible());
    advanceTo(game, tapped, 4.65);
    EXPECT_FALSE(scene->isBusy());
}

TEST_F(Playing2, NextAsksForAnInterstitialAndLeadsToTheEatingScene) {
    stage();
    // Only the difference matters, so interstitials asked for before this point don't disturb the
    // check.
    int before = interstitials(game);
    tap(scene->nextButton());
    EXPECT_EQ(interstitials(game) - before, 1);
    EXPECT_TRUE(game.advanceUntilScene("GamePlaySceneEating2", 3));
}

TEST_F(Playing2, HomeLeadsToTheHutSelectionWithoutAnInterstitial) {
    stage();
    int before = interstitials(game);
    tap(scene->homeButton());
    // The count is compared right after the tap, before the scene has had time to change.
    EXPECT_EQ(interstitials(game), before);
    EXPECT_TRUE(game.advanceUntilScene("GamePlaySceneSelection2", 3));
}

}  // namespace
