/*
 * Starts the real scene classes from their rows and walks between them by tapping next and home
 * buttons, as a player would. The first test checks the next button of scenes that are nothing but
 * the frame, the second follows one area's road from treatment to dress-up and back up to the
 * title. Places to tap and expected targets come from the frame table.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/frame/FrameFixture.h"
#include "game/frame/FrameTable.h"
#include "game/treatment/GamePlaySceneTreatment2.h"
#include "screens/FrameOnlyScene.h"
#include "screens/MainMenu.h"

namespace {

class SceneRoadTest : public FrameTest {};

TEST_F(SceneRoadTest, FrameOnlyScenesShowTheirNextButtonAtFullScale) {
    for (const SceneRow& row : sceneRows()) {
        SCOPED_TRACE(row.className);
        world.start(row.create());
        auto* s = world.layer<SceneFrame>();
        ASSERT_NE(s, nullptr);
        EXPECT_STREQ(s->typeName(), row.className);
        // Compares addresses, so the scene has to work on the very row of the table and not on a
        // copy.
        EXPECT_EQ(&s->row(), &row);
        if (!dynamic_cast<FrameOnly*>(s)) continue;  // a scene with a game of its own
        if (!s->nextButton()) {
            EXPECT_EQ(frameOf(row.className).next, NextButtonState::None);
            continue;
        }
        // A next button may exist without leading anywhere. It then has to stay hidden.
        const bool hasNext = frameOf(row.className).nextLeadsTo != nullptr;
        EXPECT_EQ(s->nextButton()->isVisible(), hasNext);
        if (hasNext) {
            EXPECT_EQ(s->nextButton()->getScale(), 1.0f);
        }
    }
}

TEST_F(SceneRoadTest, WalkFromTreatmentByNextAndBackHomeToTheTitle) {
    world.start(GamePlaySceneTreatment2::createScene());
    std::vector<std::string> road = {"GamePlaySceneTreatment2"};
    // Four steps take the road from treatment over fracture, playing and eating to dress-up, where
    // there is no further next button.
    for (int step = 0; step < 4; ++step) {
        auto* s = world.layer<SceneFrame>();
        ASSERT_NE(s, nullptr);
        s->showNextButton();  // as the end sequence of a scene with a game of its own leaves it
        world.tap(frameOf(s->typeName()).nextPlace);
        auto* next = world.advanceUntilLayer<SceneFrame>();
        ASSERT_NE(next, nullptr);
        ASSERT_NE(next, s);
        road.push_back(next->typeName());
    }
    for (int step = 0; step < 3; ++step) {
        auto* s = world.layer<SceneFrame>();
        ASSERT_NE(s, nullptr);
        world.tap(frameOf(s->typeName()).home);
        world.advance(0.6);
        auto* up = world.layer<SceneFrame>();
        road.push_back(up ? up->typeName() : world.layer<MainMenu>() ? "MainMenu" : "?");
    }
    EXPECT_EQ(road, (std::vector<std::string>{"GamePlaySceneTreatment2", "GamePlaySceneFracture2",
                                              "GamePlayScenePlaying2", "GamePlaySceneEating2", "GamePlaySceneDressUp2",
                                              "GamePlaySceneSelection2", "GamePlaySceneSelectionCity", "MainMenu"}));
    // One interstitial for each next button but the last scene's, which has none.
    EXPECT_EQ(world.java.callCount("ShowInterstitialAd"), 4);
    std::vector<std::string> selections;
    for (const std::string& f : world.effectsPlayed())
        if (f == "sounds/selection.mp3") selections.push_back(f);
    // Four leaves by next and three by home, each with one selection sound.
    EXPECT_EQ(selections.size(), 7u);
}

}  // namespace
