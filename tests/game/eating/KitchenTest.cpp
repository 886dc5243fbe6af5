// The area-3 kitchen: the juice chain (fruit plate, milk, sugar, the grinder
// held until its 52nd tick, the jug tap, the drink brought and fed), the cereal
// chain (box, milk, sugar, the bowl brought and fed), the napkins on the three
// patients, the foods to their patients, and a reset in the middle of a chain.
#include <string>
#include <vector>

#include "engine/scene/Sprite.h"
#include "game/kit/AnimalTurn.h"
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
    /// The tool of each kitchen step the finger plays, and its target, by the
    /// room's names.
    engine::Node* tool(int s) const {
        switch (s) {
            case K::kFruitPlate: return node("plateFruit");
            case K::kMilkJug:
            case K::kMilkBowl: return node("milk2");
            case K::kSugarJug:
            case K::kSugarBowl: return node("sugar");
            case K::kGrinder: return engine::findNode(node("zoomInShake"), "juicer");
            case K::kCerealBox: return node("cerelac");
            default: ADD_FAILURE() << "no tool for step " << s; return nullptr;
        }
    }
    engine::Node* target(int s) const {
        switch (s) {
            case K::kFruitPlate:
            case K::kMilkJug:
            case K::kSugarJug:
            case K::kJugTap: return node("dummyJug");
            case K::kCerealBox:
            case K::kMilkBowl:
            case K::kSugarBowl: return node("dummyBowl");
            default: ADD_FAILURE() << "no target for step " << s; return nullptr;
        }
    }

    /// Napkin `i` (1 to 5) of the grid.
    engine::Node* napkin(int i) const { return engine::findNode(node("gridNap"), "nap" + std::to_string(i)); }

    bool untilArmed(int slot, double timeout = 8) {
        return game.advanceUntil([&] { return scene->isArmed(slot); }, timeout);
    }
    /// Pours step `s` until it ends (or 300 moves); the finger stays down.
    int pourStep(int s) {
        game.press(centre(tool(s)));
        Vec2 aim = centre(target(s));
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
        game.press(centre(tool(K::kGrinder)));
        double start = game.time();
        game.advanceUntil([&] { return !scene->isArmed(K::kGrinder); }, limit);
        return int((game.time() - start) / 0.1 + 0.5);
    }
    /// Button 1 and the fruit plate into the jug, until the milk for the jug
    /// is armed and in.
    void reachMilkJug() {
        bring(1);
        game.advance(0.5);
        game.press(centre(tool(K::kFruitPlate)));
        game.move(centre(target(K::kFruitPlate)));
        game.release(0, 0);
        ASSERT_TRUE(untilArmed(K::kMilkJug));
        game.advance(0.6);
    }
    /// Plays the juice chain up to the grinder: from button 1 with the fruit
    /// and the milk in the jug, or from button 6, which enters at the sugar.
    void reachGrinder(int button) {
        if (button == 1) {
            reachMilkJug();
            pourThen(K::kMilkJug, K::kSugarJug);
        } else {
            bring(button);
            game.advance(0.5);
        }
        pourThen(K::kSugarJug, K::kGrinder);
    }
    bool turnsGoOn() const { return scene->getActionByTag(AnimalTurn::kActionTag) != nullptr; }

    K* kitchen = nullptr;
};

TEST_F(KitchenTest, TheJuiceChainEndsInADrinkForTheMonkey) {
    bring(1);
    game.advance(0.5);
    ASSERT_TRUE(scene->isArmed(K::kFruitPlate));
    EXPECT_EQ(kitchen->kitchenNode("zoomInShake")->getPosition(), Vec2(409, 328));
    EXPECT_EQ(tool(K::kFruitPlate)->getPosition(), Vec2(232, 178));

    game.press(centre(tool(K::kFruitPlate)));
    game.move(centre(target(K::kFruitPlate)));  // one intersecting move drops it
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

    Vec2 jug = centre(target(K::kJugTap));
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
    EXPECT_EQ(kitchen->kitchenNode("zoomInShake")->getPosition(), Vec2(409, 328));
    pourStep(K::kSugarJug);
    game.release(0, 0);
    ASSERT_TRUE(untilArmed(K::kGrinder));
    game.press(centre(tool(K::kGrinder)));
    game.advance(2.0 + kFrame / 2);
    game.release(0, 0);
    float kept = kitchen->progress();
    EXPECT_NEAR(kept, 0.4f, 0.021f);
    game.advance(1.0);
    EXPECT_EQ(kitchen->progress(), kept);
    EXPECT_TRUE(scene->isArmed(K::kGrinder));
    EXPECT_TRUE(turnsGoOn());
    int more = grind();
    EXPECT_NEAR(more, 52 - kept / 0.02, 1.5);
}

struct GrinderPath {
    int button;
    bool milkPoured;
};

class GrinderPaths : public KitchenTest, public ::testing::WithParamInterface<GrinderPath> {};

// The grinder thins the milk as the juice grows; a jug that never got milk
// (button 6 enters the chain at the sugar) shows none while grinding.
TEST_P(GrinderPaths, TheGrinderThinsOnlyMilkThatWasPoured) {
    const GrinderPath& c = GetParam();
    reachGrinder(c.button);
    engine::Node* milk = kitchen->kitchenNode("milkJug");
    engine::Node* juice = kitchen->kitchenNode("juicejug");
    EXPECT_EQ(milk->getOpacity(), c.milkPoured ? 255 : 0);
    game.press(centre(tool(K::kGrinder)));
    double pressed = game.time();
    for (double after : {0.2, 1.2}) {
        SCOPED_TRACE(after);
        advanceTo(game, pressed, after);
        ASSERT_GT(juice->getOpacity(), 0);
        EXPECT_EQ(milk->getOpacity(), c.milkPoured ? 255 - juice->getOpacity() : 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, GrinderPaths, ::testing::Values(GrinderPath{1, true}, GrinderPath{6, false}),
                         [](const auto& info) { return "button" + std::to_string(info.param.button); });

// A shake is two moves by an offset; cut between them it would leave the
// juicer a little higher each time.
TEST_F(KitchenTest, TheJuicerEndsEveryShakeAtItsPlace) {
    reachGrinder(6);
    engine::Node* juicer = tool(K::kGrinder);
    const Vec2 rest{420, 330};
    ASSERT_EQ(juicer->getPosition(), rest);
    for (int i = 0; i < 30; ++i) {
        game.press(centre(juicer));
        game.release(centre(juicer));
    }
    EXPECT_EQ(juicer->getPosition(), rest) << "after quick taps";
    game.press(centre(juicer));
    game.advance(0.1);
    game.release(centre(juicer));
    EXPECT_EQ(juicer->getPosition(), rest) << "after a release while grinding";
    ASSERT_FLOAT_EQ(kitchen->progress(), 0.02f) << "one tick";
    // One tick is done, so the grinding ends after an odd number of ticks: at
    // the top of a shake.
    EXPECT_EQ(grind(), 51);
    EXPECT_EQ(juicer->getPosition(), rest) << "after the grinding ends";
}

// A food bar button sets the layout's timeline to frame 0 and pauses it.
TEST_F(KitchenTest, AFoodBarButtonKeepsTheTableItsSize) {
    engine::Node* table = node("table");
    ASSERT_FLOAT_EQ(table->getScale(), 1.0f) << "after the intro";
    bring(3);
    EXPECT_FLOAT_EQ(table->getScale(), 1.0f);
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
    game.press(centre(tool(K::kCerealBox)));
    Vec2 bowl = centre(target(K::kCerealBox));
    for (int i = 0; i < 40; ++i) game.move(bowl);
    game.release(bowl);
    EXPECT_FLOAT_EQ(kitchen->progress(), 0.4f);
    EXPECT_EQ(kitchen->kitchenNode("cerelacBowl")->getOpacity(), 101) << "0.4 in float times 255, truncated";
    EXPECT_TRUE(scene->sugarBar()->isVisible());
    game.advance(0.8);
    EXPECT_EQ(tool(K::kCerealBox)->getPosition(), Vec2(232, 178));
    EXPECT_EQ(40 + pourStep(K::kCerealBox), 102);
}

// Each pour's first move onto its target tilts the tool, opens the jug's lid
// where the step's row says so and loops its sound; its end puts all back.
TEST_F(KitchenTest, EachPourTiltsItsToolAndOpensTheLidWhereItsRowSays) {
    struct Pour {
        int step;
        float tilt;
        bool lid;
        const char* sound;
        int next;
    };
    struct Chain {
        int button;
        std::vector<Pour> pours;
    };
    const Chain chains[] = {
        {1,
         {{K::kMilkJug, -75, true, "sounds/pouring-liquid.mp3", K::kSugarJug},
          {K::kSugarJug, 75, true, "sounds/seed-pouring.mp3", K::kGrinder}}},
        {2,
         {{K::kCerealBox, -75, false, "sounds/seed-pouring.mp3", K::kMilkBowl},
          {K::kMilkBowl, -75, true, "sounds/pouring-liquid.mp3", K::kSugarBowl},
          {K::kSugarBowl, 75, false, "sounds/seed-pouring.mp3", 7}}},
    };
    engine::Node* cap = kitchen->kitchenNode("cap");
    ASSERT_TRUE(cap);
    for (const Chain& c : chains) {
        if (c.button == 1) {
            reachMilkJug();
        } else {
            bring(c.button);
            game.advance(0.5);
        }
        for (const Pour& p : c.pours) {
            SCOPED_TRACE(p.step);
            ASSERT_TRUE(scene->isArmed(p.step));
            engine::Node* held = tool(p.step);
            game.press(centre(held));
            Vec2 aim = centre(target(p.step));
            game.move(aim);
            EXPECT_EQ(held->getRotation(), p.tilt);
            EXPECT_EQ(cap->getRotation(), p.lid ? 55 : 0);
            EXPECT_FLOAT_EQ(cap->getScale(), p.lid ? 0.6f : 1.0f);
            EXPECT_TRUE(game.audio().isPlaying(p.sound));
            for (int moves = 1; moves < 300 && scene->isArmed(p.step); ++moves) game.move(aim);
            EXPECT_EQ(held->getRotation(), 0);
            EXPECT_EQ(cap->getRotation(), 0);
            EXPECT_FLOAT_EQ(cap->getScale(), 1.0f);
            EXPECT_FALSE(game.audio().isPlaying(p.sound));
            game.release(0, 0);
            ASSERT_TRUE(untilArmed(p.next));
            game.advance(0.6);
        }
    }
}

TEST_F(KitchenTest, AFoodBarButtonMidChainCancelsEveryPendingKitchenStep) {
    bring(1);
    game.advance(0.5);
    game.press(centre(tool(K::kFruitPlate)));
    game.move(centre(target(K::kFruitPlate)));
    game.release(0, 0);
    game.tap(centre(scene->foodButton(4)));  // while the drop's sequence runs
    game.advance(3.0);
    EXPECT_FALSE(scene->isArmed(K::kMilkJug)) << "no chain arms a piece after the reset";
    EXPECT_EQ(tool(K::kMilkJug)->getPosition(), (Vec2{201, -289}));
    EXPECT_EQ(kitchen->kitchenNode("zoomInShake")->getPosition(), (Vec2{409, -472}));
    EXPECT_TRUE(scene->isArmed(6)) << "food7 is on the table";
    EXPECT_TRUE(turnsGoOn());
}

TEST_F(KitchenTest, ANapkinDressesAllThreePatients) {
    bring(0);
    EXPECT_EQ(kitchen->kitchenNode("gridNap")->getPosition(), (Vec2{496, 20}));
    for (int chosen : {3, 5}) {
        SCOPED_TRACE(chosen);
        game.tap(centre(napkin(chosen)));
        auto* nap = dynamic_cast<engine::Sprite*>(napkin(chosen));
        for (int k = 1; k <= 3; ++k) {
            auto* worn = dynamic_cast<engine::Sprite*>(engine::findNode(engine::findNode(scene->layoutRoot(),
                                                                                        "char_" + std::to_string(k)),
                                                                       "nap2"));
            ASSERT_TRUE(worn);
            EXPECT_EQ(worn->getTexture(), nap->getTexture());
        }
        for (int i = 1; i <= 5; ++i) EXPECT_FLOAT_EQ(napkin(i)->getScale(), i == chosen ? 0.46f : 0.36f);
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
