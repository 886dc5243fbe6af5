// Particle files under fuzzed text: loaded as the game loads them, run on the
// engine clock for a few seconds of game time and drawn. A damaged file gives
// an inert system; a good one never holds more particles than it allows, and
// no file, however large its numbers, stalls a frame.
#include <string>

#include "FuzzSupport.h"
#include "engine/particle/ParticleSystem.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

namespace {
constexpr int kFrames = 75;  // 2.5 s of game time
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::engineForRun();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Engine& e = fuzz::engineForRun();
    const std::string file = "fuzz.plist";
    const std::string text = fuzz::inputAsFile(file, data, size);

    engine::ParticleDesc desc;
    std::string error;
    const bool ok = engine::parseParticleDesc(text, file, desc, error);

    engine::Scene* scene = engine::Scene::create();
    engine::ParticleSystem* ps = engine::ParticleSystem::create(file);
    if (!ps) fuzz::fuzzFail("create gave null", data, size);
    if (ps->isValid() != ok) fuzz::fuzzFail("validity differs from the parse", data, size);
    ps->setPosition({48, 32});
    scene->addChild(ps);
    e.context.director().runWithScene(scene);
    for (int i = 0; i < kFrames; ++i) {
        e.tick();
        if (ok && ps->getParticleCount() > size_t(desc.maxParticles))
            fuzz::fuzzFail("more particles than maxParticles", data, size);
        if (!ok && ps->getParticleCount() != 0) fuzz::fuzzFail("an inert system emitted", data, size);
    }
    ps->stopSystem();
    ps->resetSystem();
    e.tick();
    return 0;
}
