#pragma once
// A chain scene of class `Scene` staged on the booted game for one patient,
// with the looks its tests share: layout nodes by name, steps by number, the
// sound log. Time moves only by the harness's frames (1/30 s).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/SettingsKeys.h"
#include "engine/storage/UserStore.h"
#include "engine/timeline/LayoutLoader.h"
#include "support/ChainPlay.h"
#include "support/StagedScene.h"

template <class Scene>
class ChainSceneTest : public ::testing::Test {
protected:
    using Step = typename Scene::Step;

    void SetUp() override { ASSERT_TRUE(game.boot()); }

    /// Puts a new scene for patient `charS` on the stage; `introStart` is when
    /// its intro ran (the fade is over).
    void stage(int charS) {
        game.store().setIntegerForKey(keys::charS, charS);
        scene = stageScene<Scene>(game, Scene::createScene());
        ASSERT_NE(scene, nullptr);
        introStart = game.time();
    }

    engine::Node* node(const std::string& name) const { return layoutNode(scene, name); }
    engine::Node* node(const std::string& parent, const std::string& name) const {
        return layoutNode(scene, parent + "/" + name);
    }
    ToolStep& step(Step s) { return scene->step(s); }

    /// Taps each of `targets` (the germs of a tap counter), each once the
    /// scene takes touches again: every tap closes its gate for a moment.
    void tapEach(const std::vector<engine::Node*>& targets) {
        for (engine::Node* target : targets) {
            EXPECT_TRUE(game.advanceUntil([&] { return scene->isSceneTouchEnable(); }, 2));
            tapCentre(game, target);
        }
    }

    size_t audioMark() const { return ::audioMark(game); }
    /// How often `file` was started from event `from` on.
    int plays(const std::string& file, size_t from = 0) const { return ::plays(game, file, from); }

    GameHarness game{undrawnHost()};
    Scene* scene = nullptr;
    double introStart = 0;
};
