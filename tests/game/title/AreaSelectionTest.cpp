// The area selection: arrows, pages, tiles and the hand-over to the hut selections.
#include "TitleFixture.h"
#include "core/SettingsKeys.h"
#include "engine/particle/ParticleSystem.h"
#include "engine/storage/UserStore.h"
#include "hosts/headless/SceneQuery.h"
#include "screens/GamePlaySceneSelectionCity.h"

namespace {

using engine::Vec2;
using Tiles = std::array<Vec2, 4>;

// Returns copies in tile order, so a snapshot taken before a slide can be compared with a later
// one.
Tiles tilePositions(const GamePlaySceneSelectionCity* city) {
    Tiles p;
    for (int i = 0; i < 4; ++i) p[size_t(i)] = city->tile(i)->getPosition();
    return p;
}

}  // namespace

// Each enter() boots the game again, so a test may call it in a loop and start every round on page
// 0 with the intro running. It may return null, which the tests check first.
class AreaSelectionTest : public TitleTest {
protected:
    /// The area selection, its intro just started.
    GamePlaySceneSelectionCity* enter() {
        bootToTitle();
        playToAreaSelection();
        return areaSelection();
    }
    // Counts over the whole record of sounds, so the tests compare it with an earlier count
    // instead of a fixed number.
    int selectionSounds() const {
        std::vector<std::string> all = game.soundsPlayed();
        return int(std::count(all.begin(), all.end(), "sounds/selection.mp3"));
    }
};

TEST_F(AreaSelectionTest, ArrowsSlideThePagesFromTheEntryOn) {
    GamePlaySceneSelectionCity* city = enter();
    ASSERT_NE(city, nullptr);
    // The hidden pair waits 900 to the right of the visible one: 303 + 900 = 1203 and 688 + 900 =
    // 1588. Tile 1 sits 20 lower than the others and keeps that height on both pages.
    const Tiles page0{Vec2(303, 243), Vec2(688, 223), Vec2(1203, 243), Vec2(1588, 243)};
    ASSERT_EQ(tilePositions(city), page0);
    // Each row starts from where the one before ended. With two pages both arrows wrap around, so
    // "back" from page 0 leads to page 1.
    const struct {
        bool back;
        int page;
        Tiles after;
    } slides[] = {
        {true, 1, {Vec2(-597, 243), Vec2(-212, 223), Vec2(303, 243), Vec2(688, 243)}},
        {true, 0, {Vec2(303, 243), Vec2(688, 223), Vec2(-597, 243), Vec2(-212, 243)}},
        {false, 1, {Vec2(1203, 243), Vec2(1588, 223), Vec2(303, 243), Vec2(688, 243)}},
        {false, 0, {Vec2(303, 243), Vec2(688, 223), Vec2(1203, 243), Vec2(1588, 243)}},
    };
    for (const auto& s : slides) {
        engine::Node* arrow = s.back ? city->backArrow() : city->nextArrow();
        Tiles before = tilePositions(city);
        int sounds = selectionSounds();
        tapOn(arrow);
        EXPECT_EQ(city->areaPage(), s.page);
        EXPECT_EQ(selectionSounds(), sounds + 1);
        game.advance(0.2);
        // Taken in mid-slide to see the direction, which the end positions alone do not show. In
        // the second row tiles 0 and 1 rest at -597 and -212 and must end at 303 and 688, yet
        // "back" moves tiles to the left. They therefore have to be put on the right-hand side
        // first and slide in from there.
        Tiles halfway = tilePositions(city);
        for (int i = 0; i < 4; ++i) {
            if (before[size_t(i)] == s.after[size_t(i)]) continue;
            // Every tile that moves goes the arrow's way.
            EXPECT_EQ(halfway[size_t(i)].x < s.after[size_t(i)].x, !s.back) << "tile " << i;
        }
        game.advance(0.15);  // the slide is over, the arrows still rest
        EXPECT_EQ(tilePositions(city), s.after);
        tapOn(arrow);  // still within 0.5 s of the first: not taken
        EXPECT_EQ(city->areaPage(), s.page);
        EXPECT_EQ(selectionSounds(), sounds + 1);
        // 0.2 + 0.15 + 0.2 = 0.55 s since the tap that was taken, so the next row's tap falls
        // after the rest.
        game.advance(0.2);
    }
}

TEST_F(AreaSelectionTest, ArrowsAreHitWhereTheyAreDrawn) {
    GamePlaySceneSelectionCity* city = enter();
    ASSERT_NE(city, nullptr);
    engine::Node* bg = city->backArrow()->getParent();
    // Moving the parent separates the arrow's place on screen from its position in the layout; a
    // hit test that ignored the parent would take the first tap and miss the second.
    bg->setPosition(bg->getPosition() + Vec2(100, 40));  // the arrows are drawn elsewhere now
    game.tap(Vec2(55, 330));                             // where the layout puts the arrow in its parent
    EXPECT_EQ(city->areaPage(), 0);
    tapOn(city->backArrow());
    EXPECT_EQ(city->areaPage(), 1);
}

TEST_F(AreaSelectionTest, TilesWaitForTheIntroWhileHomeWorks) {
    GamePlaySceneSelectionCity* city = enter();
    ASSERT_NE(city, nullptr);
    game.advance(1.0);
    tapOn(city->tile(0));
    // 1.5 s into the intro, still short of the 1.7 s the other tests wait for the tiles.
    game.advance(0.5);
    EXPECT_FALSE(city->isReady());
    EXPECT_EQ(city->tile(0)->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(game.sceneClass(), "GamePlaySceneSelectionCity");
    // Asks for the key itself, since reading the value would not tell an unset key from its
    // default.
    EXPECT_FALSE(game.store().hasKey(keys::city));
    tapOn(city->homeButton());
    ASSERT_TRUE(game.advanceUntilScene("MainMenu", 1));
}

TEST_F(AreaSelectionTest, EachTileLeadsToItsArea) {
    const struct {
        int tile;
        bool slideFirst;
        const char* scene;
    } cases[] = {
        {0, false, "GamePlaySceneSelection"},
        {1, false, "GamePlaySceneSelection2"},
        {2, true, "GamePlaySceneSelection3"},
        {3, true, "GamePlaySceneSelection4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scene);
        GamePlaySceneSelectionCity* city = enter();
        ASSERT_NE(city, nullptr);
        game.advance(1.7);
        ASSERT_TRUE(city->isReady());
        // On page 0 tiles 2 and 3 lie at x 1203 and 1588, outside the visible width of 960.
        if (c.slideFirst) {
            tapOn(city->nextArrow());
            // Outlasts both the slide and the 0.5 s rest of the arrows.
            game.advance(0.6);
        }
        size_t mark = game.events().size();
        Vec2 at = headless::nodeCentre(*city->tile(c.tile));
        game.tap(at);
        engine::ParticleSystem* burst = city->frameParticle("littleExp");
        EXPECT_TRUE(burst->isActive());
        // The tap is in world coordinates and the burst's position in those of the scene's layer,
        // hence the conversion.
        EXPECT_EQ(burst->getPosition(), city->convertToNodeSpace(at));
        game.advance(0.3);
        EXPECT_NE(city->tile(c.tile)->getScale(), 1.0f) << "the tile pulses";
        EXPECT_EQ(game.sceneClass(), "GamePlaySceneSelectionCity");
        ASSERT_TRUE(game.advanceUntilScene(c.scene, 0.5));
        // The default of -1 keeps a missing key from passing for tile 0.
        EXPECT_EQ(game.store().getIntegerForKey(keys::city, -1), c.tile);
        EXPECT_EQ(writesSince(mark, keys::city), 1);
    }
}

TEST_F(AreaSelectionTest, OfTwoTilesInOneTapTheLowerWins) {
    GamePlaySceneSelectionCity* city = enter();
    ASSERT_NE(city, nullptr);
    game.advance(1.7);
    // Puts tile 1 exactly over tile 0, so one tap hits both. Both pulse, but only tile 0 may store
    // its number and change the scene.
    city->tile(1)->setPosition(city->tile(0)->getPosition());
    size_t mark = game.events().size();
    tapOn(city->tile(0));
    game.advance(0.1);
    EXPECT_GT(city->tile(0)->getNumberOfRunningActions(), 0u);
    EXPECT_GT(city->tile(1)->getNumberOfRunningActions(), 0u);
    ASSERT_TRUE(game.advanceUntilScene("GamePlaySceneSelection", 0.6));
    // Time for a second hand-over to show itself, had tile 1 started one too.
    game.advance(1.0);
    EXPECT_EQ(game.store().getIntegerForKey(keys::city), 0);
    EXPECT_EQ(writesSince(mark, keys::city), 1);
    EXPECT_EQ(game.sceneRoad().back(), "GamePlaySceneSelection");
}
