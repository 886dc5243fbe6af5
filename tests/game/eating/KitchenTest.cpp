// The area-3 kitchen: the juice chain (fruit plate, milk, sugar, the grinder
// held until its 52nd tick, the jug tap, the drink brought and fed), the cereal
// chain (box, milk, sugar, the bowl brought and fed), the napkins on the three
// patients, the foods to their patients, and a reset in the middle of a chain.
#include <string>

#include "engine/scene/Sprite.h"
#include "game/common/AnimalTurn.h"
#include "tests/game/eating/EatingFixture.h"

namespace {

using engine::Vec2;
using K = GamePlaySceneEating3;

class KitchenTest : public EatingTest {
protected:
    void SetUp() override {
        EatingTest::SetUp();
        ASSERT_TRUE(stage(3, 1));
        kitchen = dynamic_cast<K*>(scene);
        ASSERT_TRUE(kitchen);
    }
    bool untilArmed(int slot, double timeout = 8) {
        return game.advanceUntil([&] { return scene->isArmed(slot); }, timeout);
    }
    /// Pours step `s` until it ends (or 300 moves); the finger stays down.
    int pourStep(int s) {
        game.press(centre(kitchen->tool(s)));
        Vec2 aim = centre(kitchen->target(s));
        int moves = 0;
        while (moves < 300 && scene->isArmed(s)) {
            game.move(aim);
            ++moves;
        }
        return moves;
    }
    /// Pours step `s` to its end, lets go and waits until `next` is armed and
    /// its tool has come in. Returns the moves the pour took.
    int pourThen(int s, int next) {
        int moves = pourStep(s);
        game.release(0, 0);
        EXPECT_TRUE(untilArmed(next));
        game.advance(0.6);
        return moves;
    }
    /// Holds the grinder down until it ends; returns the ticks it took.
    int grind(double limit = 8) {
        game.press(centre(kitchen->tool(K::kGrinder)));
        double start = game.time();
        game.advanceUntil([&] { return !scene->isArmed(K::kGrinder); }, limit);
        return int((game.time() - start) / K::kGrindTick + 0.5);
    }
    bool turnsGoOn() const { return scene->getActionByTag(AnimalTurn::kActionTag) != nullptr; }

    K* kitchen = nullptr;
};

TEST_F(KitchenTest, TheJuiceChainEndsInADrinkForTheMonkey) {
    bring(1);
    game.advance(0.5);
    ASSERT_TRUE(scene->isArmed(K::kFruitPlate));
    EXPECT_EQ(kitchen->kitchenNode("zoomInShake")->getPosition(), K::kWorkSpot);
    EXPECT_EQ(kitchen->tool(K::kFruitPlate)->getPosition(), K::kToolSpot);

    game.press(centre(kitchen->tool(K::kFruitPlate)));
    game.move(centre(kitchen->target(K::kFruitPlate)));  // one intersecting move drops it
    EXPECT_FALSE(scene->isArmed(K::kFruitPlate));
    EXPECT_EQ(scene->layoutTimeline()->getCurrentAnimation(), "putFruit");
    game.release(0, 0);
    ASSERT_TRUE(untilArmed(K::kMilkJug));
    game.advance(0.6);

    EXPECT_EQ(pourThen(K::kMilkJug, K::kSugarJug), 102);
    EXPECT_EQ(kitchen->kitchenNode("milkJug")->getOpacity(), 255);
    EXPECT_EQ(pourThen(K::kSugarJug, K::kGrinder), 102);

    EXPECT_EQ(grind(), 52) << "51 steps of 0.02 in float first reach 1.0";
    EXPECT_EQ(kitchen->kitchenNode("juicejug")->getOpacity(), 255);
    EXPECT_EQ(kitchen->kitchenNode("milkJug")->getOpacity(), 0);
    EXPECT_EQ(kitchen->progress(), 0.0f);
    EXPECT_TRUE(turnsGoOn()) << "the grinder's end stops only the grinder";
    game.release(0, 0);
    ASSERT_TRUE(untilArmed(K::kJugTap));

    Vec2 jug = centre(kitchen->target(K::kJugTap));
    game.tap(jug);
    EXPECT_FALSE(scene->isArmed(K::kJugTap)) << "one pour per juice";
    size_t from = mark();
    game.tap(jug);
    EXPECT_EQ(plays(game, "pick.mp3", from), 0) << "a second tap replays nothing";
    ASSERT_TRUE(untilArmed(EatingScene::kBowl));
    EXPECT_EQ(scene->food(EatingScene::kBowl)->getPosition(), (Vec2{470, 108}));

    carryToMouth(EatingScene::kBowl);
    EXPECT_EQ(scene->currentPatient(), 3);
    game.advance(2.5);
    EXPECT_EQ(scene->food(EatingScene::kBowl)->getPosition(), (Vec2{470, 108})) << "back, empty";
    EXPECT_EQ(engine::findNode(scene->food(EatingScene::kBowl), "milk")->getOpacity(), 0);
    EXPECT_FALSE(scene->isArmed(EatingScene::kBowl));
}

TEST_F(KitchenTest, LettingGoOfTheGrinderKeepsItsProgress) {
    bring(6);  // the juicer at the sugar step
    game.advance(0.5);
    ASSERT_TRUE(scene->isArmed(K::kSugarJug));
    EXPECT_EQ(kitchen->kitchenNode("zoomInShake")->getPosition(), K::kWorkSpot);
    pourStep(K::kSugarJug);
    game.release(0, 0);
    ASSERT_TRUE(untilArmed(K::kGrinder));
    game.press(centre(kitchen->tool(K::kGrinder)));
    game.advance(2.0 + kFrame / 2);
    game.release(0, 0);
    float kept = kitchen->progress();
    EXPECT_NEAR(kept, 0.4f, 0.021f);
    game.advance(1.0);
    EXPECT_EQ(kitchen->progress(), kept);
    EXPECT_TRUE(scene->isArmed(K::kGrinder));
    EXPECT_TRUE(turnsGoOn());
    int more = grind();
    EXPECT_NEAR(more, 52 - kept / K::kGrindStep, 1.5);
}

TEST_F(KitchenTest, TheCerealChainEndsInABowlForTheHippo) {
    bring(2);
    game.advance(0.5);
    ASSERT_TRUE(scene->isArmed(K::kCerealBox));
    EXPECT_EQ(pourThen(K::kCerealBox, K::kMilkBowl), 102);
    EXPECT_EQ(pourThen(K::kMilkBowl, K::kSugarBowl), 102);
    EXPECT_EQ(pourThen(K::kSugarBowl, 7), 102);
    EXPECT_EQ(scene->food(7)->getPosition(), (Vec2{485, 113}));

    carryToMouth(7);
    double hit = game.time();
    EXPECT_EQ(scene->currentPatient(), 1);
    advanceTo(game, hit, 0.5);
    Vec2 mouth = scene->mouth(7)->getPosition();
    EXPECT_EQ(scene->food(7)->getPosition(), (Vec2{mouth.x + 30, mouth.y - 50}));
    advanceTo(game, hit, 2.4);
    EXPECT_EQ(scene->food(7)->getPosition(), (Vec2{485, 113}));
    EXPECT_EQ(engine::findNode(scene->food(7), "cereLacEat")->getOpacity(), 0);
    EXPECT_FALSE(scene->isArmed(7));
}

TEST_F(KitchenTest, APourLetGoHalfWayGoesOnFromThere) {
    bring(2);
    game.advance(0.5);
    game.press(centre(kitchen->tool(K::kCerealBox)));
    Vec2 bowl = centre(kitchen->target(K::kCerealBox));
    for (int i = 0; i < 40; ++i) game.move(bowl);
    game.release(bowl);
    EXPECT_FLOAT_EQ(kitchen->progress(), 0.4f);
    EXPECT_EQ(kitchen->kitchenNode("cerelacBowl")->getOpacity(), 101) << "0.4 in float times 255, truncated";
    EXPECT_TRUE(scene->sugarBar()->isVisible());
    game.advance(0.8);
    EXPECT_EQ(kitchen->tool(K::kCerealBox)->getPosition(), K::kToolSpot);
    EXPECT_EQ(40 + pourStep(K::kCerealBox), 102);
}

TEST_F(KitchenTest, AFoodBarButtonMidChainCancelsEveryPendingKitchenStep) {
    bring(1);
    game.advance(0.5);
    game.press(centre(kitchen->tool(K::kFruitPlate)));
    game.move(centre(kitchen->target(K::kFruitPlate)));
    game.release(0, 0);
    game.tap(centre(scene->foodButton(4)));  // while the drop's sequence runs
    game.advance(3.0);
    EXPECT_FALSE(scene->isArmed(K::kMilkJug)) << "no chain arms a piece after the reset";
    EXPECT_EQ(kitchen->tool(K::kMilkJug)->getPosition(), (Vec2{201, -289}));
    EXPECT_EQ(kitchen->kitchenNode("zoomInShake")->getPosition(), (Vec2{409, -472}));
    EXPECT_TRUE(scene->isArmed(6)) << "food7 is on the table";
    EXPECT_TRUE(turnsGoOn());
}

TEST_F(KitchenTest, ANapkinDressesAllThreePatients) {
    bring(0);
    EXPECT_EQ(kitchen->kitchenNode("gridNap")->getPosition(), (Vec2{496, 20}));
    for (int chosen : {3, 5}) {
        SCOPED_TRACE(chosen);
        game.tap(centre(kitchen->napkin(chosen)));
        auto* nap = dynamic_cast<engine::Sprite*>(kitchen->napkin(chosen));
        for (int k = 1; k <= 3; ++k) {
            auto* worn = dynamic_cast<engine::Sprite*>(engine::findNode(engine::findNode(scene->layoutRoot(),
                                                                                        "char_" + std::to_string(k)),
                                                                       "nap2"));
            ASSERT_TRUE(worn);
            EXPECT_EQ(worn->getTexture(), nap->getTexture());
        }
        for (int i = 1; i <= 5; ++i) EXPECT_FLOAT_EQ(kitchen->napkin(i)->getScale(), i == chosen ? 0.46f : 0.36f);
    }
    EXPECT_EQ(plays(game, "completion.mp3"), 2);
}

struct KitchenFood {
    int index;
    int button;
    int patient;
};

class KitchenFoods : public KitchenTest, public ::testing::WithParamInterface<KitchenFood> {};

TEST_P(KitchenFoods, GoToTheirPatient) {
    const KitchenFood& c = GetParam();
    bring(c.button);
    carryToMouth(c.index);
    EXPECT_FALSE(scene->isArmed(c.index));
    EXPECT_EQ(scene->currentPatient(), c.patient);
    game.advance(0.5);
    EXPECT_EQ(scene->patientTimeline(c.patient)->getCurrentAnimation(), "eat");
}

INSTANTIATE_TEST_SUITE_P(Foods, KitchenFoods,
                         ::testing::Values(KitchenFood{6, 4, 2}, KitchenFood{9, 3, 1}, KitchenFood{10, 7, 3},
                                           KitchenFood{11, 7, 2}),
                         [](const auto& info) { return "food" + std::to_string(info.param.index); });

TEST_F(KitchenTest, AReleasedFoodGoesBackToItsPlateSpot) {
    bring(7);
    engine::Node* f = scene->food(9);
    game.press(centre(f));
    game.move(480, 420);
    game.release(480, 420);
    game.advance(0.3);
    EXPECT_EQ(f->getPosition(), (Vec2{473, 121})) << "the rest place is button 3's plate spot";
}

}  // namespace
