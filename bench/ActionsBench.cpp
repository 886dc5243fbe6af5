// One frame of a busy scene: 1,000 nodes, each running forever a sequence of a
// move, a scale and a fade (the pulses and shakes the scenes run all the time).
#include <benchmark/benchmark.h>

#include "engine/action/Actions.h"
#include "engine/base/Context.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

namespace {

void BM_TickBusyScene(benchmark::State& state) {
    const int nodes = static_cast<int>(state.range(0));
    engine::Context ctx;
    engine::Scene* scene = engine::Scene::create();
    ctx.director().runWithScene(scene);
    for (int i = 0; i < nodes; ++i) {
        engine::Node* n = engine::Node::create();
        n->setPosition(float(i % 40) * 24, float(i / 40) * 24);
        scene->addChild(n);
        n->runAction(engine::RepeatForever::create(engine::Sequence::create({
            engine::MoveBy::create(0.3f, {12, 6}),
            engine::ScaleTo::create(0.2f, 1.2f),
            engine::FadeTo::create(0.2f, 128),
            engine::MoveBy::create(0.3f, {-12, -6}),
            engine::ScaleTo::create(0.2f, 1.0f),
            engine::FadeTo::create(0.2f, 255),
        })));
    }
    ctx.director().tick(1.0f / 30);  // past the first frame: the pool is drained
    for (auto _ : state) ctx.director().tick(1.0f / 30);
    state.SetItemsProcessed(state.iterations() * nodes);  // items = node-frames
    state.counters["per_node_frame"] = benchmark::Counter(
        double(state.iterations()) * nodes, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TickBusyScene)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
