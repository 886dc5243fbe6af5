// Every scene with a toy or food bar: the bar toggle answers during the intro,
// and a toggle still playing when the intro ends plays to its end, so the bar
// rests where its state puts it.
#include <gtest/gtest.h>

#include "engine/timeline/LayoutLoader.h"
#include "game/eating/GamePlaySceneEating2.h"
#include "game/eating/GamePlaySceneEating3.h"
#include "game/eating/GamePlaySceneEating4.h"
#include "game/petbar/GamePlaySceneEating.h"
#include "game/petbar/GamePlayScenePlaying.h"
#include "game/playing/GamePlayScenePlaying2.h"
#include "game/playing/GamePlayScenePlaying3.h"
#include "game/playing/GamePlayScenePlaying4.h"
#include "support/ChainPlay.h"
#include "support/GameHarness.h"
#include "support/StagedScene.h"

namespace {

struct BarScene {
    const char* name;
    engine::Scene* (*create)();
    float closedY;  // "item_0" once the first toggle has closed the bar
};

const BarScene kBarScenes[] = {
    {"GamePlaySceneEating", GamePlaySceneEating::createScene, 700},
    {"GamePlayScenePlaying", GamePlayScenePlaying::createScene, 700},
    {"GamePlaySceneEating2", GamePlaySceneEating2::createScene, 700},
    {"GamePlaySceneEating3", GamePlaySceneEating3::createScene, 700},
    {"GamePlaySceneEating4", GamePlaySceneEating4::createScene, 700},
    {"GamePlayScenePlaying2", GamePlayScenePlaying2::createScene, 720},
    {"GamePlayScenePlaying3", GamePlayScenePlaying3::createScene, 720},
    {"GamePlayScenePlaying4", GamePlayScenePlaying4::createScene, 720},
};

TEST(EarlyToggle, ABarToggledJustBeforeTheReadyFlagEndsWhereItsStatePutsIt) {
    GameHarness game{undrawnHost()};
    ASSERT_TRUE(game.boot());
    for (const BarScene& row : kBarScenes) {
        SCOPED_TRACE(row.name);
        SceneFrame* scene = stageScene<SceneFrame>(game, row.create());
        ASSERT_TRUE(scene);
        double introStart = game.time();
        engine::Node* bar = engine::findNode(scene->layoutRoot(), "btns");
        ASSERT_TRUE(bar);
        engine::Node* handle = engine::findNode(bar, "handle");
        engine::Node* item = engine::findNode(bar, "item_0");
        ASSERT_TRUE(handle && item);

        advanceTo(game, introStart, 0.85);  // the toggle still plays at 1.0 s
        game.tap(centreOf(handle));
        advanceTo(game, introStart, 2.0);
        ASSERT_TRUE(scene->isReady());
        engine::Vec2 at = item->getParent()->convertToWorldSpace(item->getPosition());
        EXPECT_NEAR(at.y, row.closedY, 0.01f);
    }
}

}  // namespace
