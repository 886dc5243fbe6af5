// The build of every scene class (its createScene, the build step with its
// texture purge included) as in play: the scene that leads to it is built and
// on stage first, so the cache holds what play leaves in it.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "engine/base/Context.h"
#include "engine/render/Texture.h"
#include "engine/scene/Director.h"
#include "hosts/headless/HeadlessHost.h"
#include "screens/SceneKinds.h"

namespace {

// Made on first use, ended by the benchmarks' main before static teardown.
std::unique_ptr<headless::HeadlessHost> gHost;

headless::HeadlessHost& host() {
    if (!gHost) {
        headless::HostOptions o;
        o.draw = false;
        gHost = std::make_unique<headless::HeadlessHost>(o);
        gHost->boot();
        gHost->advanceUntil([] { return gHost->sceneClass() == "MainMenu"; }, 15);
    }
    return *gHost;
}

// The scene a player comes from: the reception for a treatment, the scene
// whose next button leads here, the hut selection for a reception, else
// where the home button goes.
SceneFactory leaderOf(const SceneRow& row) {
    if (row.kind == SceneKind::Treatment) return sceneRow(SceneKind::Reception, row.area).create;
    for (const SceneRow& r : sceneRows())
        if (r.nextTarget == row.create) return r.create;
    if (row.kind == SceneKind::Reception) return sceneRow(SceneKind::HutSelection, row.area).create;
    return row.homeTarget;
}

void putOnStage(headless::HeadlessHost& h, engine::Scene* scene) {
    h.context().director().replaceScene(scene);
    h.tick();
    h.tick();
}

void BM_SceneBuild(benchmark::State& state, const SceneRow* row) {
    headless::HeadlessHost& h = host();
    if (!h.isRunning()) {
        state.SkipWithError("the game did not start");
        return;
    }
    auto& textures = h.context().service<engine::TextureCache>();
    size_t decodes = 0;
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        putOnStage(h, leaderOf(*row)());
        size_t before = textures.decodeCount();
        state.ResumeTiming();
        auto t0 = std::chrono::steady_clock::now();
        engine::Scene* scene = row->create();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.PauseTiming();
        decodes += textures.decodeCount() - before;
        putOnStage(h, scene);
        state.ResumeTiming();
    }
    state.counters["build_ms"] = seconds / double(state.iterations()) * 1e3;
    state.counters["decodes"] = double(decodes) / double(state.iterations());
}

}  // namespace

void endSceneBuilds() { gHost.reset(); }

// Called by the benchmarks' main: the scene table is only there once static
// initialisation is over.
void registerSceneBuilds() {
    for (const SceneRow& row : sceneRows())
        benchmark::RegisterBenchmark((std::string("BM_SceneBuild/") + row.className).c_str(), BM_SceneBuild, &row)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(8);
}
