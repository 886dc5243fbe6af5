// Layout files under fuzzed text: loaded through the search paths as the game
// loads them, built into a running scene, their animations played on the
// engine clock and drawn. A damaged file yields an empty layout; a file that
// parses is built whole, one node for each node it describes.
#include <string>

#include "FuzzSupport.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/timeline/LayoutData.h"
#include "engine/timeline/LayoutLoader.h"
#include "engine/timeline/Timeline.h"

namespace {

size_t described(const engine::LayoutNodeDesc& d) {
    size_t n = 1;
    for (const auto& c : d.children) n += described(c);
    return n;
}

size_t built(const engine::Node* n) {
    size_t count = 1;
    for (const engine::Node* c : n->getChildren()) count += built(c);
    return count;
}

constexpr int kMaxAnimations = 4;
constexpr int kFramesEach = 12;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::engineForRun();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Engine& e = fuzz::engineForRun();
    const std::string file = "fuzz.csb";
    const std::string text = fuzz::inputAsFile(file, data, size);
    engine::clearLayoutDataCache();

    engine::LayoutData parsed;
    std::string error;
    const bool ok = engine::parseLayout(text, file, parsed, error);
    if (!ok && error.empty()) fuzz::fuzzFail("a layout was refused without a reason", data, size);

    engine::Scene* scene = engine::Scene::create();
    engine::LayoutNode* root = engine::loadLayout(file);
    if (!root) fuzz::fuzzFail("loadLayout gave null", data, size);
    scene->addChild(root);
    if (!ok && !root->getChildren().empty()) fuzz::fuzzFail("a damaged layout was built", data, size);
    if (ok && parsed.referencedLayouts().empty() && built(root) != described(parsed.root))
        fuzz::fuzzFail("a layout was built with nodes missing or added", data, size);

    e.context.director().runWithScene(scene);
    engine::Timeline* timeline = engine::createTimeline(file);
    root->runAction(timeline);
    int played = 0;
    for (const auto& [name, range] : parsed.animations) {
        if (played++ == kMaxAnimations) break;
        timeline->play(name, played % 2 == 0);
        e.tick(kFramesEach);
    }
    timeline->gotoFrameAndPlay(timeline->getDuration() / 2);
    e.tick(kFramesEach);
    timeline->gotoFrameAndPause(timeline->getDuration());
    e.tick();
    return 0;
}
