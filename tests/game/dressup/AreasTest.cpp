// What areas 3 and 4 do differently from area 2: their animals' places, the
// area-3 icon looks and flight scales by category, the area-4 slots and sounds.
#include <gtest/gtest.h>

#include "game/dressup/GamePlaySceneDressUp3.h"
#include "game/dressup/GamePlaySceneDressUp4.h"
#include "tests/game/dressup/DressUpFixture.h"

namespace {

using engine::Vec2;

// One area's expected layout, used as the parameter of the tests below. The arrays of three are
// indexed by rig number minus one, because rigs count from 1. slotTails is indexed by category 0
// to 11, and each entry holds the parent bone's name first and the slot's own name second.
struct AreaCase {
    int area;
    const char* folder;
    Vec2 start[3];    // the rigs in the build step
    Vec2 onStage[3];  // each rig when it is chosen
    Vec2 below[3];    // each rig when another is
    std::vector<std::string> slotTails[12];
};

// Each below place is the onStage place moved down by 800: rig 1 of area 3 goes from y 209 to
// -591. The start row equals onStage for rig 1 and below for the other two, since animal 1 is the
// one on stage at first. The bone and slot names are compared exactly with getName(), so their
// spelling has to match the nodes.
const AreaCase kAreaCases[] = {
    {3,
     "dressUp3/item_",
     {{501, 209}, {433, -602}, {477, -501}},
     {{501, 209}, {433, 198}, {477, 299}},
     {{501, -591}, {433, -602}, {477, -501}},
     {{"dressBone", "dress"}, {"glassesBone", "glasses"}, {"faceBone", "steaker"}, {"dressBone", "mufler"},
      {"dressBone", "dress"}, {"glassesBone", "glasses"}, {"faceBone", "bow"}, {"dressBone", "muffler"},
      {"dressBone", "dress"}, {"glassesBone", "glasses"}, {"tailBone", "bow"}, {"dressBone", "muffler"}}},
    {4,
     "dressUp4/item_",
     {{492, 260}, {499, -549}, {482, -575}},
     {{492, 260}, {499, 251}, {482, 225}},
     {{492, -540}, {499, -549}, {482, -575}},
     {{"dressBone", "dress"}, {"glassesBone2", "glasses2"}, {"legBBone2", "footWear"}, {"neckLaceBone", "neckLace"},
      {"dressBone", "dress"}, {"fcaeBone", "steaker"}, {"legBBone2", "footWear"}, {"neckLaceBone", "neckLace"},
      {"dressBone", "dress"}, {"fcaeBone", "steaker"}, {"legBBone1", "footWear"}, {"neckLaceBone", "neckLace"}}},
};

class AreaDressUpTest : public DressUpTest, public ::testing::WithParamInterface<AreaCase> {
protected:
    // The scene is built from its row in the scene table and held as the base DressUpScene, so the
    // same tests run for both areas. The base SetUp comes first because it switches the renderer
    // on before the world starts. A failed ASSERT here keeps the test body from running with a
    // null scene.
    void SetUp() override {
        DressUpTest::SetUp();
        world.start(sceneRow(SceneKind::DressUp, GetParam().area).create());
        scene = world.advanceUntilLayer<DressUpScene>();
        world.tick();
        ASSERT_NE(scene, nullptr);
    }
};

TEST_P(AreaDressUpTest, AnimalsStartAndMoveToTheirPlacesAtScale048) {
    const AreaCase& c = GetParam();
    for (int k = 1; k <= 3; ++k) EXPECT_EQ(scene->rig(k)->getPosition(), c.start[k - 1]) << k;
    // Animal 1 is on stage at the start, so this order makes every step a real change and ends by
    // bringing the first one back up. choose() runs 0.6 s, after which the moves have ended and
    // the places can be compared exactly.
    for (int chosen : {2, 3, 1}) {
        choose(chosen);
        for (int k = 1; k <= 3; ++k) {
            EXPECT_EQ(scene->rig(k)->getPosition(), k == chosen ? c.onStage[k - 1] : c.below[k - 1]) << k;
            EXPECT_FLOAT_EQ(scene->rig(k)->getScale(), 0.48f);
        }
    }
}

TEST_P(AreaDressUpTest, EveryCategoryDressesOnlyItsOwnSlot) {
    const AreaCase& c = GetParam();
    for (int category = 0; category < 12; ++category) EXPECT_FALSE(scene->slot(category)->isVisible()) << category;
    for (int category = 0; category < 12; ++category) {
        SCOPED_TRACE(category);
        engine::Sprite* slot = scene->slot(category);
        ASSERT_NE(slot, nullptr);
        // The slot is the one the table names: its bone and name.
        EXPECT_EQ(slot->getName(), c.slotTails[category][1]);
        EXPECT_EQ(slot->getParent()->getName(), c.slotTails[category][0]);
        // Four categories belong to each animal: 0 to 3 give 1, 4 to 7 give 2, 8 to 11 give 3.
        int animal = category / 4 + 1;
        // Climbs the parents until it meets the animal's rig. Running out of parents leaves null,
        // which means that the slot hangs outside that rig.
        const engine::Node* up = slot;
        while (up && up != scene->rig(animal)) up = up->getParent();
        EXPECT_NE(up, nullptr) << "below the rig of animal " << animal;
        if (scene->selectedAnimal() != animal) choose(animal);
        // Items put on in earlier rounds stay visible, so the other slots are compared with this
        // snapshot and not with hidden. Only the slot being dressed may change.
        std::vector<bool> before;
        for (int other = 0; other < 12; ++other) before.push_back(scene->slot(other)->isVisible());
        // Page 1, place 2 is item 1 * 3 + 2 = 5, hence the 5.png below. For category 4 in area 3
        // the picture must end in dressUp3/item_4/5.png.
        dress(category, 1, 2);
        std::string picture = c.folder + std::to_string(category) + "/5.png";
        EXPECT_TRUE(slot->isVisible());
        EXPECT_TRUE(endsWith(slot->getFileName(), picture)) << slot->getFileName();
        for (int other = 0; other < 12; ++other)
            if (other != category) {
                EXPECT_EQ(scene->slot(other)->isVisible(), before[size_t(other)]) << other;
            }
        EXPECT_TRUE(scene->partSlots(category).empty());
    }
}

TEST_F(DressUpTest, HomeLeadsToTheHutSelectionOfTheArea) {
    const char* huts[] = {"GamePlaySceneSelection", "GamePlaySceneSelection2", "GamePlaySceneSelection3",
                          "GamePlaySceneSelection4"};
    // One world runs all four areas in turn, each start() putting up a new scene. The area number
    // minus one picks the expected type name, so area 3 must lead to GamePlaySceneSelection3.
    for (int area = 1; area <= 4; ++area) {
        world.start(sceneRow(SceneKind::DressUp, area).create());
        scene = world.advanceUntilLayer<DressUpScene>();
        world.tick();
        tapNode(scene->homeButton());
        world.advance(1.0);
        auto* next = world.layer<SceneFrame>();
        ASSERT_NE(next, nullptr);
        EXPECT_STREQ(next->typeName(), huts[area - 1]);
    }
}

// Each draw picks the next sound; the extra tune waits for an even draw.
TEST_F(DressUpTest, ApplySoundsFollowTheAreasFamiliesAndDraws) {
    struct Case {
        int area;
        std::vector<long> draws;
        std::vector<std::string> sounds;
    };
    // In the row with 2, 8, 13 the first draw gives success_2, the even 8 lets the tune in and 13
    // picks mu_5. With 4, 3 the odd 3 ends the sequence after one sound. The area-4 rows have a
    // further sound in between, so there the third draw decides: 7 leaves the tune out and 4 lets
    // it in.
    const Case cases[] = {
        {2, {4, 3}, {"success_1.mp3"}},
        {2, {2, 8, 13}, {"success_2.mp3", "exp/mu_5.mp3"}},
        {3, {1, 6, 7}, {"success_1.mp3", "exp/mu_7.mp3"}},
        {4, {5, 3, 7}, {"success_2.mp3", "mu_73.mp3"}},
        {4, {0, 9, 4, 6}, {"success_0.mp3", "mu_71.mp3", "exp/mu_6.mp3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.area);
        world.start(sceneRow(SceneKind::DressUp, c.area).create());
        scene = world.advanceUntilLayer<DressUpScene>();
        world.tick();
        tapNode(scene->categoryButton(1));
        tapNode(scene->icon(1, 0, 0));
        // The script is set after the icon tap, ready for the picks made when the item lands. The
        // mark is also taken after the tap, which keeps the sounds of the button and the icon out
        // of the comparison. 0.8 s then covers the flight of about 0.7 s.
        engine::Random::getInstance()->script(c.draws);
        size_t from = mark();
        world.advance(0.8);
        EXPECT_EQ(effectsSince(from), c.sounds);
        // Together with the 0.8 s above this makes 1.4 s, past the moment when the gate opens
        // again, before the next area starts.
        world.advance(0.6);
    }
}

INSTANTIATE_TEST_SUITE_P(Areas, AreaDressUpTest, ::testing::ValuesIn(kAreaCases),
                         [](const ::testing::TestParamInfo<AreaCase>& info) {
                             // Gives test names such as area3. The suffix has to be unique within
                             // the suite and may hold only letters, digits and underscores.
                             return "area" + std::to_string(info.param.area);
                         });

// ------------------------------------------------------------------ area 3

class DressUp3Test : public DressUpTest {
protected:
    void SetUp() override {
        DressUpTest::SetUp();
        open<GamePlaySceneDressUp3>();
    }
};

TEST_F(DressUp3Test, IconsTakeTheirCategorysScaleAndColumn) {
    struct Case {
        std::vector<int> categories;
        float scale;
        float x;
    };
    // The four rows name each of the 12 categories once, so with 4 pages of 3 places the loops
    // check 144 icons. The height depends on the place alone, the scale and the column on the
    // category.
    const Case cases[] = {
        {{0, 1, 5, 6, 9, 10}, 0.7f, 77},
        {{2, 8}, 1.0f, 77},
        {{3, 7, 11}, 1.0f, 92},
        {{4}, 0.18f, 77},
    };
    const float ys[] = {337, 224, 112};
    for (const Case& c : cases)
        for (int category : c.categories)
            for (int p = 0; p < 4; ++p)
                for (int k = 0; k < 3; ++k) {
                    engine::Sprite* icon = scene->icon(category, p, k);
                    EXPECT_FLOAT_EQ(icon->getScale(), c.scale) << category;
                    EXPECT_EQ(icon->getPosition(), Vec2(c.x, ys[k])) << category;
                }
}

TEST_F(DressUp3Test, TheLionsFirstCategoryFliesSmall) {
    struct Case {
        int category;
        float start, end;
    };
    // Both categories belong to animal 2, so only the first round has to choose. In each case the
    // end scale is twice the start scale: 0.1 grows to 0.2 and 0.3 to 0.6.
    for (const Case& c : {Case{4, 0.1f, 0.2f}, Case{5, 0.3f, 0.6f}}) {
        SCOPED_TRACE(c.category);
        if (scene->selectedAnimal() != 2) choose(2);
        tapNode(scene->categoryButton(c.category));
        tapNode(scene->icon(c.category, 0, 0));
        // A counted reference, because the scene drops the sprite on arrival. A plain pointer
        // would dangle by the time the parent and the last scale are read below.
        engine::RefPtr<engine::Sprite> flying;
        // The flying picture is looked for among the scene's direct children; the slot with the
        // same picture sits deeper, inside a rig. The search has to follow the icon tap, which
        // sets itemPath().
        for (engine::Node* child : scene->getChildren())
            if (auto* s = dynamic_cast<engine::Sprite*>(child); s && endsWith(s->getFileName(), scene->itemPath()))
                flying = s;
        ASSERT_NE(flying.get(), nullptr);
        // The tolerance leaves room for growth during frames that have already run since the tap.
        EXPECT_NEAR(flying->getScale(), c.start, 0.02);
        world.advance(1.4);  // kept here after the apply callback removed it, at its last scale
        EXPECT_EQ(flying->getParent(), nullptr);
        EXPECT_FLOAT_EQ(flying->getScale(), c.end);
    }
}

// ------------------------------------------------------------------ area 4

class DressUp4Test : public DressUpTest {
protected:
    void SetUp() override {
        DressUpTest::SetUp();
        open<GamePlaySceneDressUp4>();
    }
};

TEST_F(DressUp4Test, IconsStandInOneColumnAtFullScale) {
    // One icon stands for its category here: page 2, place 1, the middle of the three heights.
    for (int category = 0; category < 12; ++category) {
        EXPECT_FLOAT_EQ(scene->icon(category, 2, 1)->getScale(), 1.0f);
        EXPECT_EQ(scene->icon(category, 2, 1)->getPosition(), Vec2(77, 224));
    }
}

}  // namespace
