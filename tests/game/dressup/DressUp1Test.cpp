// The area-1 dress-up: three pets on stage chosen by their zoom hotspots,
// nine categories in two pages, multi-part items on eighteen slots.
#include <gtest/gtest.h>

#include "engine/timeline/LayoutLoader.h"
#include "game/dressup/GamePlaySceneDressUp.h"
#include "tests/game/dressup/DressUpFixture.h"

namespace {

using engine::Vec2;

// Fixture for the area whose animals have three categories each, so buttons run from 0 to 8 and
// not to 11. Its pets are laid out as named layout nodes, which node() looks up where the scene
// has no accessor.
class DressUp1Test : public DressUpTest {
protected:
    void SetUp() override {
        DressUpTest::SetUp();
        open<GamePlaySceneDressUp>();
    }
    // Lists the visible buttons in ascending order, so the result can be compared with a literal
    // list. It reads the button's own flag and does not look at its parents.
    std::vector<int> shownButtons() const {
        std::vector<int> out;
        for (int i = 0; i < 9; ++i)
            if (scene->categoryButton(i)->isVisible()) out.push_back(i);
        return out;
    }
    engine::Node* node(const char* name) const { return engine::findNode(scene->layoutRoot(), name); }
};

TEST_F(DressUp1Test, OpensWithTheDogAndItsThreeCategories) {
    EXPECT_EQ(scene->selectedAnimal(), 1);
    EXPECT_TRUE(scene->isChoiceReady());
    EXPECT_EQ(shownButtons(), (std::vector<int>{0, 1, 2}));
    EXPECT_FALSE(scene->grid()->isVisible());
    EXPECT_EQ(scene->layoutTimeline()->getCurrentAnimation(), "btnAnim0");
    // All three pets idle from the start, not just the chosen one.
    for (int k = 1; k <= 3; ++k) EXPECT_EQ(scene->rigTimeline(k)->getCurrentAnimation(), "breathing");
}

TEST_F(DressUp1Test, EachHotspotBringsItsPetToTheFront) {
    struct Move {
        const char* node;
        float scale;
        Vec2 to;
    };
    struct Case {
        int animal;
        std::vector<int> buttons;
        std::vector<Move> moves;
    };
    // The rows run in order on one scene, so each begins where the last one ended. A pet in front
    // is larger than the same pet at the back: the dog has scale 0.34 in front and 0.18 behind the
    // rabbit. A row lists just the nodes it checks. The last row chooses the dog twice running,
    // which must still count as a choice and leave it in the same place.
    const Case cases[] = {
        {2, {3, 4, 5}, {{"zoomDog", 0.58f, {667.26f, 230}}, {"rabbit", 0.47f, {458.86f, 313.69f}},
                        {"dog", 0.18f, {667.26f, 230}}, {"cat", 0.29f, {850.53f, 224.45f}}}},
        {3, {6, 7, 8}, {{"zoomRabbit", 0.5f, {873.08f, 288.01f}}, {"rabbit", 0.28f, {853.08f, 288.01f}},
                        {"cat", 0.55f, {496.35f, 248.27f}}, {"zoomCat", 0.55f, {496.35f, 248.27f}}}},
        {1, {0, 1, 2}, {{"dog", 0.34f, {483.68f, 259.47f}}, {"zoomRabbit", 0.58f, {693.08f, 288.01f}},
                        {"rabbit", 0.28f, {693.08f, 288.01f}}}},
        {1, {0, 1, 2}, {{"dog", 0.34f, {483.68f, 259.47f}}}},  // the one in front again
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.animal);
        tapChoice(c.animal);
        // Animations count from 0 and animals from 1, so animal 3 plays btnAnim2. This and the
        // buttons change at the tap itself and are checked before finishChoice(); places and
        // scales are final only after the moves.
        EXPECT_EQ(scene->layoutTimeline()->getCurrentAnimation(), "btnAnim" + std::to_string(c.animal - 1));
        EXPECT_EQ(shownButtons(), c.buttons);
        finishChoice();
        for (const Move& m : c.moves) {
            EXPECT_EQ(node(m.node)->getPosition(), m.to) << m.node;
            EXPECT_FLOAT_EQ(node(m.node)->getScale(), m.scale) << m.node;
        }
    }
}

TEST_F(DressUp1Test, AHotspotTapWhileThePetsMoveIsNoChoice) {
    tapNode(scene->choiceButton(3));
    // A choice's moves last about 0.5 s, so at 0.2 s the scene is not ready for another one and
    // must keep animal 3.
    world.advance(0.2);
    world.tap(at(scene->choiceButton(2)));
    EXPECT_EQ(scene->selectedAnimal(), 3);
}

TEST_F(DressUp1Test, AButtonPlaceOpensTheCategoryOfThePetInFront) {
    // The three pets' first buttons share one place.
    Vec2 place = at(scene->categoryButton(0));
    // The rest depends on this: one tap position has to open category 0 for the dog and category 3
    // for the second pet.
    ASSERT_EQ(place, at(scene->categoryButton(3)));
    world.tap(place);
    EXPECT_EQ(scene->currentCategory(), 0);
    choose(2);
    world.tap(place);
    EXPECT_EQ(scene->currentCategory(), 3);
}

TEST_F(DressUp1Test, EveryCategoryDressesItsSlotAndMultiPartItemsTheirParts) {
    struct Case {
        int category;
        int page, place;
        std::string picture;
        std::vector<std::string> parts;
    };
    // The number in each path is page * 3 + place: category 0 with page 1, place 1 gives item 4,
    // and category 6 with page 1, place 2 gives item 5. Categories 0, 3 and 6 show body.png in
    // their main slot and the rest in part slots, listed in the order partSlots() returns them.
    // The other categories expect no parts at all.
    const Case cases[] = {
        {0, 1, 1, "dressUp/item_0/4/body.png",
         {"dressUp/item_0/4/leg0/leg.png", "dressUp/item_0/4/leg1/leg.png", "dressUp/item_0/4/leg2/leg.png"}},
        {1, 0, 2, "dressUp/item_1/2.png", {}},
        {2, 1, 0, "dressUp/item_2/3.png", {}},
        {3, 0, 0, "dressUp/item_3/0/body.png", {"dressUp/item_3/0/1.png", "dressUp/item_3/0/2.png"}},
        {4, 1, 2, "dressUp/item_4/5.png", {}},
        {5, 0, 1, "dressUp/item_5/1.png", {}},
        {6, 1, 2, "dressUp/item_6/5/body.png",
         {"dressUp/item_6/5/leg0/leg.png", "dressUp/item_6/5/leg1/leg.png", "dressUp/item_6/5/leg2/leg.png",
          "dressUp/item_6/5/leg3/leg.png"}},
        {7, 0, 0, "dressUp/item_7/0.png", {}},
        {8, 1, 1, "dressUp/item_8/4.png", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.category);
        // Three categories per animal here, so 0 to 2 give 1 and 6 to 8 give 3. The animal has to
        // be in front before dress() can tap its button.
        int animal = c.category / 3 + 1;
        if (scene->selectedAnimal() != animal) choose(animal);
        dress(c.category, c.page, c.place);
        expectDressed(c.category, c.picture, c.parts);
    }
}

TEST_F(DressUp1Test, TheTrailStopsOnArrivalAndThePetReactsUntilTheGateOpens) {
    engine::ParticleSystem* trail = scene->frameParticle("moveParticle");
    engine::ParticleSystem* burst = scene->frameParticle("endScene");
    tapNode(scene->categoryButton(1));
    Vec2 iconAt = at(scene->icon(1, 0, 0));
    // Fixed draws make the sounds picked on arrival predictable, so the whole list can be compared
    // below.
    engine::Random::getInstance()->script({7, 4, 10, 5});
    // The finger stays down until the end of the test. A release also stops the trail, so only a
    // held press shows that the arrival itself does it.
    world.press(iconAt);
    double start = world.director.getTime();
    auto since = [&] { return world.director.getTime() - start; };
    EXPECT_FALSE(gateOpen());
    size_t from = mark();
    // Runs frame by frame and stops at the first one where the burst is active, giving up after 2
    // s. The clock is read right then, and the tolerance of 0.05 s is wider than one frame of 1/30
    // s.
    world.tickUntil([&] { return burst->isActive(); }, 2);
    EXPECT_NEAR(since(), 0.7, 0.05);
    EXPECT_FALSE(trail->isActive()) << "the trail ends where the item lands";
    EXPECT_EQ(effectsSince(from), (std::vector<std::string>{"ex_1.mp3", "success_1.mp3", "mu_72.mp3"}));
    EXPECT_EQ(scene->rigTimeline(1)->getCurrentAnimation(), "action_2");
    EXPECT_FALSE(scene->rigTimeline(1)->isLooping());
    // The reaction plays once, and the looping idle animation is back by the time the gate opens,
    // 0.5 s after the arrival. The burst outlasts both by another 0.5 s.
    world.tickUntil([&] { return gateOpen(); }, 2);
    EXPECT_NEAR(since(), 1.2, 0.05);
    EXPECT_EQ(scene->rigTimeline(1)->getCurrentAnimation(), "breathing");
    EXPECT_TRUE(scene->rigTimeline(1)->isLooping());
    world.tickUntil([&] { return !burst->isActive(); }, 2);
    EXPECT_NEAR(since(), 1.7, 0.05);
    world.release(iconAt);
}

TEST_F(DressUp1Test, PhotosOfTwoPetsBringBackOnlyTheirOwnButtons) {
    dress(0, 0, 0);
    tapNode(scene->captureButton());
    EXPECT_TRUE(shownButtons().empty());
    // Waits for the gate, since taps on the photo's own buttons count only once it is open.
    world.tickUntil([&] { return gateOpen(); }, 5);
    size_t from = mark();
    tapNode(scene->saveButton());
    EXPECT_EQ(effectsSince(from), (std::vector<std::string>{"sounds/save.mp3"}));
    EXPECT_EQ(shownButtons(), (std::vector<int>{0, 1, 2}));
    EXPECT_FALSE(scene->lastSavedPhoto().empty());
    // Gives the photo time to leave before the next pet is chosen.
    world.advance(1.0);

    choose(3);
    dress(7, 1, 0);
    tapNode(scene->captureButton());
    world.tickUntil([&] { return gateOpen(); }, 5);
    // The first photo was saved and this one is closed. Both ways out must bring back the buttons
    // of the pet now in front, here 6 to 8, and not those of the earlier photo.
    tapNode(scene->closeButton());
    EXPECT_EQ(scene->photoFrame().timeline->getCurrentAnimation(), "snapOut");
    EXPECT_EQ(shownButtons(), (std::vector<int>{6, 7, 8}));
    EXPECT_TRUE(scene->homeButton()->isVisible());
}

}  // namespace
