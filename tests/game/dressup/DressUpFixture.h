#pragma once
// A dress-up scene on the stage of a frame world (drawn, so captures work),
// with the look-ups its tests share. Time moves by the world's 1/30 s frames.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/SettingsKeys.h"
#include "engine/particle/ParticleSystem.h"
#include "engine/platform/Random.h"
#include "engine/scene/Sprite.h"
#include "engine/timeline/Timeline.h"
#include "game/dressup/DressUpScene.h"
#include "game/frame/FrameFixture.h"
#include "support/SceneLooks.h"

class DressUpTest : public FrameTest {
protected:
    void SetUp() override { world.useRenderer(); }

    template <class T>
    T* open() {
        world.start(T::createScene());
        scene = world.advanceUntilLayer<T>();
        world.tick();
        return static_cast<T*>(scene);
    }

    /// The middle of `node`'s box, in design (world) coordinates.
    static engine::Vec2 at(const engine::Node* node) { return centreOf(node); }
    void tapNode(const engine::Node* node) { tapCentre(world, node); }

    bool gateOpen() const { return world.store.getBoolForKey(keys::touchState, true); }
    bool shown(const engine::Node* n) const {
        for (; n; n = n->getParent())
            if (!n->isVisible()) return false;
        return true;
    }
    static bool endsWith(const std::string& s, const std::string& tail) {
        return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
    }
    std::vector<std::string> effectsSince(size_t from) const { return ::effectsSince(world.audio, from); }
    size_t mark() const { return audioMark(world.audio); }

    /// Chooses `animal` and lets its moves end.
    void choose(int animal) {
        tapNode(scene->choiceButton(animal));
        world.advance(0.5 + 0.1);
    }
    /// Opens `category` (of the selected animal), turns to `page` and taps the
    /// icon at `place`; then lets the flight arrive and the gate open again.
    void dress(int category, int page, int place) {
        tapNode(scene->categoryButton(category));
        while (scene->currentPage() != page) tapNode(scene->pageUp());
        tapNode(scene->icon(category, page, place));
        world.advance(1.3);
    }

    /// With the grid open, taps `animal`'s choice button and checks what every
    /// choice does at once; finishChoice() lets the moves end.
    void tapChoice(int animal) {
        tapNode(scene->categoryButton((scene->selectedAnimal() - 1) * scene->area().categoriesPerAnimal));
        ASSERT_TRUE(scene->grid()->isVisible());
        size_t from = mark();
        tapNode(scene->choiceButton(animal));
        EXPECT_EQ(scene->selectedAnimal(), animal);
        EXPECT_FALSE(scene->isChoiceReady());
        EXPECT_FALSE(scene->grid()->isVisible());
        EXPECT_EQ(effectsSince(from), (std::vector<std::string>{"jump_0.mp3"}));
    }
    void finishChoice() {
        world.advance(0.5 + 0.05);
        EXPECT_TRUE(scene->isChoiceReady());
    }

    /// `category`'s slot shows `picture`, and its multi-part slots (in table
    /// order) show `parts`.
    void expectDressed(int category, const std::string& picture, const std::vector<std::string>& parts) {
        engine::Sprite* slot = scene->slot(category);
        ASSERT_NE(slot, nullptr);
        EXPECT_TRUE(slot->isVisible());
        EXPECT_TRUE(endsWith(slot->getFileName(), picture)) << slot->getFileName();
        std::vector<engine::Sprite*> shown = scene->partSlots(category);
        ASSERT_EQ(shown.size(), parts.size());
        for (size_t i = 0; i < shown.size(); ++i) {
            EXPECT_TRUE(shown[i]->isVisible());
            EXPECT_TRUE(endsWith(shown[i]->getFileName(), parts[i])) << shown[i]->getFileName();
        }
    }

    DressUpScene* scene = nullptr;
};
