// Area 4's topping foods: the patient eats only the grass or the fruit on the
// food, and the food comes back to the table without it until a food bar tap
// restores the toppings.
#include "tests/game/eating/EatingFixture.h"

namespace {

using engine::Vec2;

struct ToppingCase {
    int food;  // index
    int button;
    const char* topping;
    Vec2 start;
    float scale;
    Vec2 rest;
    bool music;
};

class Toppings : public EatingTest, public ::testing::WithParamInterface<ToppingCase> {};

TEST_P(Toppings, ThePatientEatsTheToppingAndTheFoodComesBack) {
    const ToppingCase& c = GetParam();
    ASSERT_TRUE(stage(4));
    bring(c.button);
    engine::Node* f = scene->food(c.food);
    engine::Node* top = scene->topping(c.food);
    ASSERT_TRUE(top);
    EXPECT_EQ(top->getName(), c.topping);
    EXPECT_EQ(top->getPosition(), c.start);
    EXPECT_FLOAT_EQ(top->getScale(), c.scale);

    carryToMouth(c.food);
    double hit = game.time();
    Vec2 mouth = scene->mouth(c.food)->getPosition();
    advanceTo(game, hit, 0.5);
    EXPECT_EQ(f->getPosition(), (Vec2{mouth.x, mouth.y - 60})) << "the food stops below the mouth";
    EXPECT_GT(top->getScale(), 0.0f);
    advanceTo(game, hit, 1.6);
    EXPECT_EQ(top->getScale(), 0.0f);
    EXPECT_EQ(top->getPosition(), c.start + Vec2(5, 55));
    EXPECT_FLOAT_EQ(f->getScale(), c.scale == 0.86f ? 0.5f : 1.0f) << "the food itself keeps its size";
    advanceTo(game, hit, 2.0 - kFrame);
    EXPECT_EQ(f->getPosition(), (Vec2{mouth.x, mouth.y - 60}));
    // Celebration at 2.2 s: three draws, and with the music draw one more (odd: no music).
    script({0, 0, 0, 1});
    advanceTo(game, hit, 2.3 + 2 * kFrame);
    EXPECT_EQ(f->getPosition(), c.rest);
    EXPECT_EQ(engine::Random::getInstance()->scriptedLeft(), c.music ? 0u : 1u);
    EXPECT_FALSE(scene->isArmed(c.food)) << "no topping, nothing to pick";

    bring(c.button);
    EXPECT_EQ(top->getPosition(), c.start) << "a food bar tap restores the toppings";
    EXPECT_FLOAT_EQ(top->getScale(), c.scale);
    EXPECT_TRUE(scene->isArmed(c.food));
}

INSTANTIATE_TEST_SUITE_P(Foods, Toppings,
                         ::testing::Values(ToppingCase{0, 0, "grass", {114, 162}, 0.86f, {747, 116}, false},
                                           ToppingCase{1, 0, "grass", {114, 162}, 0.86f, {480, 116}, false},
                                           ToppingCase{10, 7, "fruit", {75, 62}, 1.0f, {469, 106}, true},
                                           ToppingCase{11, 7, "fruit", {75, 62}, 1.0f, {684, 106}, true}),
                         [](const auto& info) { return "food" + std::to_string(info.param.food); });

TEST_F(EatingTest, TheAreaTwoFoodsHaveNoToppings) {
    ASSERT_TRUE(stage(2));
    for (int j = 0; j < 12; ++j) EXPECT_EQ(scene->topping(j), nullptr) << j;
}

}  // namespace
