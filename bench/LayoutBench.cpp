// Building a scene layout from its file, and drawing it in software.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/base/Context.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/SoftwareRenderer.h"
#include "engine/render/Texture.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/timeline/LayoutData.h"
#include "engine/timeline/LayoutLoader.h"

using namespace engine;

namespace {

// A full-screen background and 200 sprites of four pictures, rotated and scaled.
std::string benchLayout() {
    // The four pictures are dealt out in turn by i % 4.
    const char* pictures[] = {"home.png", "next_btn.png", "capture.png", "soundOn.png"};
    std::string s = R"({ "root": { "name": "bench", "size": [960, 640], "children": [
        { "name": "bg", "type": "sprite", "picture": "loading_bg.png", "position": [480, 320] })";
    for (int i = 0; i < 200; ++i) {
        // Sprites fill a grid of 20 columns and 10 rows. Number 57 gets next_btn.png at (822,
        // 160), rotation 39 and scale 0.8. The leading comma is right for the first one too, since
        // the background precedes it.
        s += ",\n{ \"name\": \"s" + std::to_string(i) + "\", \"type\": \"sprite\", \"picture\": \"" +
             pictures[i % 4] + "\", \"position\": [" + std::to_string(40 + (i % 20) * 46) + ", " +
             std::to_string(40 + (i / 20) * 60) + "], \"rotation\": " + std::to_string(i * 7 % 360) +
             ", \"scale\": " + std::to_string(0.6 + (i % 5) * 0.1) + " }";
    }
    return s + "] } }";
}

// Keeps the layout file on disk and findable for as long as one benchmark runs.
struct BenchWorld {
    Context context;
    std::string dir;
    BenchWorld() {
        dir = (std::filesystem::temp_directory_path() / "clinic-layout-bench").string();
        std::filesystem::create_directories(dir);
        // The temporary stream closes at the end of this statement, so the file is complete before
        // it is loaded.
        std::ofstream(dir + "/bench.csb") << benchLayout();
        FileUtils* fu = FileUtils::getInstance();
#ifdef CLINIC_BENCH_ASSETS
        // The built-in asset path applies only when the environment variable is unset.
        if (!std::getenv("CLINIC_ASSET_DIR")) fu->setResourceRoot(CLINIC_BENCH_ASSETS);
#endif
        fu->addSearchPath(dir);
        fu->addSearchPath("misc");
    }
    ~BenchWorld() {
        // With an error code, a failed removal is not thrown out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

void BM_LayoutBuildFromFile(benchmark::State& state) {
    BenchWorld world;
    const long mode = state.range(0);
    auto& textures = world.context.service<TextureCache>();
    // Set before the loop, so the first iteration already runs under this limit.
    if (mode == 2) textures.setPurgedLimit(0);
    for (auto _ : state) {
        // Done in every mode, so the modes differ only in how they treat textures.
        clearLayoutDataCache();
        if (mode != 0) textures.removeAllTextures();
        if (mode == 2) textures.trimPurged();
        LayoutNode* root = loadLayout("bench.csb");
        benchmark::DoNotOptimize(root);
        // The background and 200 sprites.
        if (root->getChildrenCount() != 201) state.SkipWithError("layout did not build");
        // Releases this iteration's autoreleased nodes inside the timed loop, so they do not pile
        // up and their teardown is measured. The root must not be used afterwards.
        AutoreleasePool::current().drain();
    }
}
// 0: pictures already in the texture cache; 1: the cache purged first, as every
// scene build does (unchanged pictures come back undecoded); 2: purged and let
// go, so every picture is decoded again.
BENCHMARK(BM_LayoutBuildFromFile)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// The layout is loaded once, before timing, so the loop measures drawing alone.
void BM_LayoutDrawFrame960x640(benchmark::State& state) {
    BenchWorld world;
    SoftwareRenderer renderer(Size(960, 640));
    Director& d = world.context.director();
    d.setRenderer(&renderer);
    Scene* scene = Scene::create();
    d.runWithScene(scene);
    scene->addChild(loadLayout("bench.csb"));
    d.drawFrame();  // device pictures made once
    for (auto _ : state) d.drawFrame();
    state.counters["triangles"] = double(renderer.trianglesThisFrame());
    // The renderer is destroyed before the world that holds the director, so it is detached first.
    d.setRenderer(nullptr);
}
BENCHMARK(BM_LayoutDrawFrame960x640)->Unit(benchmark::kMillisecond);

}  // namespace
