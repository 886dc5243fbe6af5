#pragma once
// A playroom of areas 2 to 4 on stage, and a finger that plays with its toys
// as a player does: taps a toy button, takes a toy where it lies, moves it,
// lets go. Time moves only by the harness's frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/SettingsKeys.h"
#include "engine/audio/AudioBackend.h"
#include "engine/scene/Node.h"
#include "engine/storage/UserStore.h"
#include "engine/timeline/LayoutLoader.h"
#include "support/StagedScene.h"

template <class Scene>
class PlayroomPlay : public ::testing::Test {
protected:
    /// Boots, stores "charS" = `patient` and stages the scene; t0 is when its
    /// intro started. With `ready`, runs until the toy buttons answer.
    Scene* stage(int patient = 1, bool ready = true) {
        game.boot();
        game.store().setIntegerForKey(keys::charS, patient);
        scene = stageScene<Scene>(game, Scene::createScene());
        t0 = game.time();
        if (ready) advanceTo(game, t0, 1.0 + 0.05);
        return scene;
    }

    /// A node of the layout by name, or by a path of names ("mud/house").
    engine::Node* node(const std::string& path) const { return layoutNode(scene, path); }
    engine::Node* under(const std::string& parent, const std::string& name) const {
        return layoutNode(scene, parent + "/" + name);
    }
    bool gateOpen() const { return game.store().getBoolForKey(keys::touchState, true); }

    // ---- the finger ----
    void tap(const engine::Node* n) { tapCentre(game, n); }
    /// Taps toy button `toy` and runs until its stage has opened the gate.
    void openStage(int toy) {
        tap(scene->toyButton(toy));
        ASSERT_TRUE(scene->stageOpen(toy)) << "toy " << toy;
        game.advanceUntil([&] { return gateOpen(); }, 3);
        game.advance(0.6);  // what comes in with the stage has arrived
    }
    void press(const engine::Node* n) { press(centreOf(n)); }
    void press(engine::Vec2 p) {
        finger = p;
        game.press(p);
    }
    /// `count` move events onto `target`'s centre, a frame each.
    void moveOnto(const engine::Node* target, int count = 1) {
        finger = centreOf(target);
        for (int i = 0; i < count; ++i) game.move(finger);
    }
    void moveTo(engine::Vec2 p) {
        finger = p;
        game.move(p);
    }
    void lift() { game.release(finger); }

    // ---- what was heard ----
    size_t audioMark() const { return ::audioMark(game.audio()); }
    /// The effects started since `mark`, in order: the toys' (`turns` false:
    /// the patient turns' animal sounds left out) or the turns' alone.
    std::vector<std::string> playedSince(size_t mark, bool turns = false) const {
        std::vector<std::string> out;
        for (const std::string& file : effectsSince(game.audio(), mark))
            if ((file.rfind("animalSounds/", 0) == 0) == turns) out.push_back(file);
        return out;
    }
    int startsOf(const std::string& file, size_t mark) const {
        auto played = playedSince(mark);
        return int(std::count(played.begin(), played.end(), file));
    }
    bool stoppedAllSince(size_t mark) const { return effectsStoppedSince(game.audio(), mark); }

    GameHarness game;
    Scene* scene = nullptr;
    double t0 = 0;
    engine::Vec2 finger{};
};
