/*
 * Drives the area-2 scene through real taps and frame-by-frame time, then reads its state,
 * pictures and sounds. The usual path is choosing an animal, opening one of its categories,
 * turning to a page and tapping an icon; the item then flies to the animal, which reacts. Timing
 * matters throughout: choices count only once the moves of about 0.5 s are over, and a flight
 * closes the touch gate for about 1.2 s. Sounds are checked by taking a mark first and comparing
 * what was played after it. Each test opens a new scene, so none relies on another's outcome.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "game/dressup/GamePlaySceneDressUp2.h"
#include "tests/game/dressup/DressUpFixture.h"

namespace {

using engine::Vec2;

// Fixture for the area with four categories per animal: 0 to 3 for animal 1, 4 to 7 for animal 2
// and 8 to 11 for animal 3.
class DressUp2Test : public DressUpTest {
protected:
    void SetUp() override {
        DressUpTest::SetUp();
        // Stored before the scene is created, so that opening it meets a value other than 1. The
        // first test then shows that the scene still starts with animal 1.
        world.store.setIntegerForKey("charS", 3);
        open<GamePlaySceneDressUp2>();
    }
    /// The category buttons that are shown and can be hit (scale above 0).
    std::vector<int> liveButtons() const {
        std::vector<int> out;
        for (int i = 0; i < 12; ++i) {
            engine::Node* b = scene->categoryButton(i);
            // Both conditions are needed: a button at scale 0 has no area to hit even when its
            // visible flag is set.
            if (b && b->isVisible() && b->getScale() > 0) out.push_back(i);
        }
        return out;
    }
};

// ------------------------------------------------------------------ choice

TEST_F(DressUp2Test, OpensOnTheUnicornWhateverTheReceptionStored) {
    EXPECT_EQ(scene->selectedAnimal(), 1);
    EXPECT_EQ(liveButtons(), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_FLOAT_EQ(scene->categoryButton(0)->getScale(), 0.6f);
    EXPECT_FALSE(scene->grid()->isVisible());
    EXPECT_EQ(scene->rig(1)->getPosition(), Vec2(425, 228));
    // The two animals not chosen wait 800 below their stage places: 205 - 800 = -595 and 182 - 800
    // = -618.
    EXPECT_EQ(scene->rig(2)->getPosition(), Vec2(443, -595));
    EXPECT_EQ(scene->rig(3)->getPosition(), Vec2(415, -618));
    for (int k = 1; k <= 3; ++k) EXPECT_TRUE(scene->choiceButton(k)->isVisible());
    EXPECT_EQ(scene->rigTimeline(1)->getCurrentAnimation(), "ani1");
}

TEST_F(DressUp2Test, EachChoiceBringsItsAnimalOnStageWithItsFourCategories) {
    struct Case {
        int animal;
        std::vector<int> buttons;
        Vec2 places[3];
        float scales[3];
    };
    // The rows build on each other, so every animal is seen both arriving and leaving. Scales
    // belong to the rig and not to the choice: rig 3 keeps 0.4 on stage and below. Choosing the
    // animal already on stage must play through like any other choice and end in the same places.
    const Case cases[] = {
        {2, {4, 5, 6, 7}, {{425, -572}, {443, 205}, {415, -618}}, {0.5f, 0.5f, 0.4f}},
        {3, {8, 9, 10, 11}, {{425, -572}, {443, -595}, {415, 182}}, {0.5f, 0.5f, 0.4f}},
        {1, {0, 1, 2, 3}, {{425, 228}, {443, -595}, {415, -618}}, {0.5f, 0.5f, 0.4f}},
        {1, {0, 1, 2, 3}, {{425, 228}, {443, -595}, {415, -618}}, {0.5f, 0.5f, 0.4f}},  // the one on stage again
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.animal);
        tapChoice(c.animal);
        // The buttons switch with the tap, while the rigs are compared only after finishChoice()
        // has let the moves end.
        EXPECT_EQ(liveButtons(), c.buttons);
        finishChoice();
        for (int k = 1; k <= 3; ++k) {
            EXPECT_EQ(scene->rig(k)->getPosition(), c.places[k - 1]) << "rig " << k;
            EXPECT_FLOAT_EQ(scene->rig(k)->getScale(), c.scales[k - 1]) << "rig " << k;
        }
    }
}

TEST_F(DressUp2Test, AChoiceWhileTheAnimalsMoveIsNoChoice) {
    tapNode(scene->choiceButton(2));
    // The second tap comes 0.2 s into the moves and is ignored. Another 0.4 s brings the total to
    // 0.6 s, past the end of the moves, and the same tap is then accepted.
    world.advance(0.2);
    tapNode(scene->choiceButton(3));
    EXPECT_EQ(scene->selectedAnimal(), 2);
    world.advance(0.4);
    tapNode(scene->choiceButton(3));
    EXPECT_EQ(scene->selectedAnimal(), 3);
}

// -------------------------------------------------------- categories, pages

TEST_F(DressUp2Test, OnlyTheSelectedAnimalsCategoriesOpenTheGrid) {
    size_t from = mark();
    tapNode(scene->categoryButton(2));
    EXPECT_EQ(scene->currentCategory(), 2);
    EXPECT_TRUE(scene->grid()->isVisible());
    EXPECT_EQ(effectsSince(from), (std::vector<std::string>{"pick.mp3", "sounds/selection.mp3"}));
    // Of all the icons only the three on the current page of the open category may show. The other
    // page and the other category are checked separately, as either could be left visible by
    // mistake.
    for (int k = 0; k < 3; ++k) {
        EXPECT_TRUE(scene->icon(2, 0, k)->isVisible());
        EXPECT_FALSE(scene->icon(2, 1, k)->isVisible());
        EXPECT_FALSE(scene->icon(1, 0, k)->isVisible());
    }
    // The llama's buttons are hidden and at scale 0 while the unicorn is chosen.
    world.tap(at(scene->categoryButton(0)) + Vec2(0, 0));
    EXPECT_EQ(scene->currentCategory(), 0);
    EXPECT_FALSE(scene->categoryButton(4)->isVisible());
}

TEST_F(DressUp2Test, PageArrowsWrapBothWaysAndThePageOutlivesTheCategory) {
    tapNode(scene->categoryButton(1));
    struct Step {
        bool up;
        int page;
    };
    // Four pages, 0 to 3, joined at both ends: down from 0 goes to 3 and up from 3 goes to 0. Each
    // step starts from the page the last one left, so the order of the walk matters.
    const Step walk[] = {{false, 3}, {false, 2}, {true, 3}, {true, 0}, {true, 1}};
    for (const Step& s : walk) {
        tapNode(s.up ? scene->pageUp() : scene->pageDown());
        EXPECT_EQ(scene->currentPage(), s.page) << (s.up ? "up" : "down");
        for (int k = 0; k < 3; ++k) EXPECT_TRUE(scene->icon(1, s.page, k)->isVisible());
    }
    // The walk ended on page 1. The page belongs to the grid and not to a category, so it stays 1
    // for another category and also after another animal is chosen.
    tapNode(scene->categoryButton(3));
    EXPECT_EQ(scene->currentPage(), 1);
    EXPECT_TRUE(scene->icon(3, 1, 0)->isVisible());
    choose(2);
    tapNode(scene->categoryButton(6));
    EXPECT_EQ(scene->currentPage(), 1);
}

TEST_F(DressUp2Test, HiddenArrowsAndIconsTakeNoTaps) {
    tapNode(scene->categoryButton(1));
    // The positions are read while the grid is open, then tapped as bare points once it is hidden.
    // A flight would close the gate and set itemPath(), so both show that nothing started.
    Vec2 up = at(scene->pageUp()), icon = at(scene->icon(1, 0, 0));
    choose(1);  // hides the grid
    ASSERT_FALSE(scene->grid()->isVisible());
    world.tap(up);
    EXPECT_EQ(scene->currentPage(), 0);
    world.tap(icon);
    EXPECT_TRUE(gateOpen()) << "no flight from a hidden icon";
    EXPECT_EQ(scene->itemPath(), "");
}

TEST_F(DressUp2Test, IconsAreBuiltAtTheirPlacesWithTheirCategoryScale) {
    const Vec2 places[] = {{77, 337}, {77, 224}, {77, 112}};
    for (int c = 0; c < 12; ++c) {
        // The categories whose icons are built at 0.7; all the others stand at full scale.
        bool small = c == 0 || c == 4 || c == 6 || c == 9 || c == 10;
        for (int p = 0; p < 4; ++p)
            for (int k = 0; k < 3; ++k) {
                engine::Sprite* icon = scene->icon(c, p, k);
                ASSERT_NE(icon, nullptr);
                EXPECT_EQ(icon->getPosition(), places[k]);
                EXPECT_FLOAT_EQ(icon->getScale(), small ? 0.7f : 1.0f) << c;
                // The tag is the item number counted across pages, so page 2, place 1 has tag 7.
                // The same number names the small picture.
                EXPECT_EQ(icon->getTag(), p * 3 + k);
                EXPECT_TRUE(endsWith(icon->getFileName(),
                                     "dressUp2/item_" + std::to_string(c) + "/small/" + std::to_string(p * 3 + k) + ".png"));
            }
    }
}

// ------------------------------------------------------------------- apply

TEST_F(DressUp2Test, EveryCategoryDressesItsSlotsAndMultiPartItemsAllOfTheirs) {
    struct Case {
        int category;
        int page, place;
        std::vector<std::string> parts;  // the further slots' pictures
    };
    // The item number is page * 3 + place: category 7 with page 3, place 2 wears picture 11.
    // Categories 3 and 7 repeat one picture on three further slots, while category 11 takes its
    // second picture from a folder of its own. Every category appears once, which the visibility
    // check below relies on.
    const Case cases[] = {
        {0, 0, 0, {}},
        {1, 1, 2, {}},
        {2, 3, 1, {}},
        {3, 2, 0, {"dressUp2/item_3/6.png", "dressUp2/item_3/6.png", "dressUp2/item_3/6.png"}},
        {4, 0, 1, {}},
        {5, 1, 1, {}},
        {6, 2, 2, {}},
        {7, 3, 2, {"dressUp2/item_7/11.png", "dressUp2/item_7/11.png", "dressUp2/item_7/11.png"}},
        {8, 0, 2, {}},
        {9, 1, 0, {}},
        {10, 2, 1, {}},
        {11, 3, 0, {"dressUp2/item_11/shoesLeft/9.png"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.category);
        int animal = c.category / 4 + 1;
        if (scene->selectedAnimal() != animal) choose(animal);
        engine::Sprite* slot = scene->slot(c.category);
        ASSERT_NE(slot, nullptr);
        // These four categories already show something before any item is applied; the other slots
        // start hidden. The check has to come before dress(), which makes the slot visible in
        // every case.
        EXPECT_EQ(slot->isVisible(), c.category == 0 || c.category == 1 || c.category == 4 || c.category == 5);
        for (engine::Sprite* part : scene->partSlots(c.category)) EXPECT_FALSE(part->isVisible());
        dress(c.category, c.page, c.place);
        int item = c.page * 3 + c.place;
        std::string picture = "dressUp2/item_" + std::to_string(c.category) + "/" + std::to_string(item) + ".png";
        EXPECT_EQ(scene->itemPath(), picture);
        expectDressed(c.category, picture, c.parts);
    }
}

TEST_F(DressUp2Test, TheFlightKeepsTouchesOutUntilHalfASecondAfterArrivalAndTheTrailRunsOnWithTheBurst) {
    engine::ParticleSystem* trail = scene->frameParticle("moveParticle");
    engine::ParticleSystem* burst = scene->frameParticle("endScene");
    tapNode(scene->categoryButton(1));
    Vec2 iconAt = at(scene->icon(1, 0, 0));
    // Pressed and not tapped, so that the flight, the gate and the trail can be timed without a
    // release. The start time is read right after the press.
    world.press(iconAt);
    double start = world.director.getTime();
    EXPECT_FALSE(gateOpen());
    EXPECT_TRUE(trail->isActive());
    EXPECT_FALSE(scene->grid()->isVisible());
    auto since = [&] { return world.director.getTime() - start; };
    // Held in place: the release would stop the trail early.
    world.tickUntil([&] { return burst->isActive(); }, 2);
    EXPECT_NEAR(since(), 0.7, 0.05);
    // Here the trail outlives the arrival and ends together with the burst, at about 1.7 s,
    // whereas in area 1 it stops when the item lands.
    EXPECT_TRUE(trail->isActive()) << "the trail goes on past the arrival";
    EXPECT_EQ(scene->rigTimeline(1)->getCurrentAnimation(), "happy");
    world.tickUntil([&] { return gateOpen(); }, 2);
    EXPECT_NEAR(since(), 1.2, 0.05);
    world.tickUntil([&] { return !burst->isActive(); }, 2);
    EXPECT_NEAR(since(), 1.7, 0.05);
    EXPECT_FALSE(trail->isActive());
    // The reaction goes on after the gate has opened: from 0.7 s to about 2.2 s, so touches are
    // possible while the animal is still happy.
    world.tickUntil([&] { return scene->rigTimeline(1)->getCurrentAnimation() == "ani1"; }, 2);
    EXPECT_NEAR(since(), 2.2, 0.05);
    EXPECT_TRUE(scene->rigTimeline(1)->isLooping());
    world.release(iconAt);
}

TEST_F(DressUp2Test, ReleasingDuringTheFlightEndsTheTrailButNotTheBurst) {
    engine::ParticleSystem* burst = scene->frameParticle("endScene");
    tapNode(scene->categoryButton(1));
    // A full tap, so the finger is already up while the item flies. That ends the trail at once,
    // but the burst at about 0.7 s still comes, which 0.75 s is just enough to see.
    tapNode(scene->icon(1, 0, 0));
    EXPECT_FALSE(scene->frameParticle("moveParticle")->isActive());
    world.advance(0.75);
    EXPECT_TRUE(burst->isActive());
}

TEST_F(DressUp2Test, ReplacingAnItemSwapsItsPictureAndPlaysItAllAgain) {
    dress(0, 0, 0);
    // With the 1.3 s inside dress() this makes 2.3 s, later than the return of the idle loop at
    // about 2.2 s. The happy animation seen at the end therefore belongs to the second item.
    world.advance(1.0);  // the first reaction's idle loop is back
    size_t from = mark();
    dress(0, 0, 1);
    EXPECT_TRUE(endsWith(scene->slot(0)->getFileName(), "dressUp2/item_0/1.png"));
    std::vector<std::string> again = effectsSince(from);
    // Only this one sound is looked for, because others in the list depend on random draws that
    // are not scripted here.
    EXPECT_NE(std::find(again.begin(), again.end(), "applyItem.mp3"), again.end());
    EXPECT_EQ(scene->rigTimeline(1)->getCurrentAnimation(), "happy");
}

// ------------------------------------------------------------ ambience, road

TEST_F(DressUp2Test, TheAmbiencePlaysTheSelectedAnimalEverySixSeconds) {
    size_t from = mark();
    // Beats come 6 s apart, so 12.5 s holds two. The choice takes 0.6 s and is over before the
    // third beat, which must already play the new animal.
    world.advance(6.0 * 2 + 0.5);  // two more beats of the unicorn
    choose(3);
    world.advance(6.0);
    std::vector<std::string> animals;
    // Other sounds, such as the one for the choice, are dropped. Finding the prefix at position 0
    // means that the name starts with it.
    for (const std::string& s : effectsSince(from))
        if (s.rfind("animalSounds/", 0) == 0) animals.push_back(s);
    EXPECT_EQ(animals, (std::vector<std::string>{"animalSounds/unicorn.mp3", "animalSounds/unicorn.mp3",
                                                 "animalSounds/panda.mp3"}));
}

TEST_F(DressUp2Test, TouchesOnNothingAreClaimedAndTheTrailFollowsTheFinger) {
    engine::ParticleSystem* trail = scene->frameParticle("moveParticle");
    engine::ParticleSystem* click = scene->frameParticle("click");
    // A point with nothing to tap. The moves that follow reach the scene only if it claims this
    // touch, which the trail's exact position then shows.
    world.press({600, 400});
    EXPECT_TRUE(click->isActive());
    world.move({650, 420});
    EXPECT_EQ(trail->getPosition(), Vec2(650, 420));
    world.release({650, 420});
    EXPECT_FALSE(click->isActive());
    EXPECT_FALSE(trail->isActive());
}

}  // namespace
