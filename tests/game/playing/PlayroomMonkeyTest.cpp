// Ten minutes of game time of random play in each playroom, with its home and
// next buttons hidden so that the play stays in the room: nothing the toys
// add (bubbles, birds, their actions) may pile up.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "game/playing/GamePlayScenePlaying2.h"
#include "game/playing/GamePlayScenePlaying3.h"
#include "game/playing/GamePlayScenePlaying4.h"
#include "hosts/headless/Monkey.h"
#include "support/StagedScene.h"

namespace {

size_t nodesUnder(const engine::Node* n) {
    size_t count = 1;
    for (const engine::Node* c : n->getChildren()) count += nodesUnder(c);
    return count;
}

// What may be in the air at any moment: the bubbles of the last 8.3 s of
// blowing and the four birds of one egg.
constexpr size_t kInFlight = 7 + 4;
constexpr double kMinutes = 10;
constexpr double kChunk = 30;

template <class Scene>
void playForTenMinutes(uint64_t seed) {
    headless::HostOptions options;
    options.draw = false;
    GameHarness game(options);
    ASSERT_TRUE(game.boot());
    Scene* scene = stageScene<Scene>(game, Scene::createScene());
    ASSERT_NE(scene, nullptr);
    scene->homeButton()->setVisible(false);
    scene->nextButton()->setVisible(false);
    game.advance(3.0);
    const size_t settled = nodesUnder(scene);

    size_t most = settled;
    for (double played = 0; played < kMinutes * 60; played += kChunk) {
        headless::MonkeyOptions m;
        m.seconds = kChunk;
        m.seed = seed + uint64_t(played);
        m.nodeGrowth = 1.0;
        m.out = nullptr;
        headless::Monkey monkey(game, m);
        ASSERT_EQ(monkey.run(), 0) << monkey.fault();
        ASSERT_EQ(game.sceneClass(), scene->typeName()) << "the play left the room";
        most = std::max(most, nodesUnder(scene));
    }
    EXPECT_LE(most, settled + kInFlight) << "nodes grew from " << settled << " to " << most;
}

TEST(PlayroomMonkey, TenMinutesInTheArea2RoomLeaveNoNodesBehind) { playForTenMinutes<GamePlayScenePlaying2>(2); }
TEST(PlayroomMonkey, TenMinutesInTheArea3RoomLeaveNoNodesBehind) { playForTenMinutes<GamePlayScenePlaying3>(3); }
TEST(PlayroomMonkey, TenMinutesInTheArea4RoomLeaveNoNodesBehind) { playForTenMinutes<GamePlayScenePlaying4>(4); }

}  // namespace
