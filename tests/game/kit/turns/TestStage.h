#pragma once
// A bare layer on the stage of a frame world, with a sound front end of its
// own: enough to run the patient turns and the bar toggle without a scene class.
#include <string>
#include <vector>

#include "engine/platform/FileUtils.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "framework/Music.h"
#include "game/frame/FrameFixture.h"
#include "support/SceneLooks.h"

class TestStage : public FrameTest {
protected:
    void SetUp() override {
        engine::FileUtils::getInstance()->addSearchPath(TURNS_ASSET_DIR);
        engine::Scene* scene = engine::Scene::create();
        layer = engine::Layer::create();
        scene->addChild(layer);
        world.start(scene);
        world.tick();
    }

    /// The effects played from `from` on, with the director's time of each.
    struct Played {
        std::string file;
        double time;
    };
    std::vector<Played> playedSince(size_t from) const {
        std::vector<Played> out;
        const auto& events = world.audio.events();
        for (size_t i = from; i < events.size(); ++i)
            if (events[i].kind == engine::AudioEvent::Kind::PlayEffect) out.push_back({events[i].file, events[i].time});
        return out;
    }
    size_t audioMark() const { return ::audioMark(world.audio); }
    double now() const { return world.director.getTime(); }

    engine::Layer* layer = nullptr;
    Music music;
};
