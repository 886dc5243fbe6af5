#pragma once
// Putting one scene class on the stage of a booted game, as a scene change
// does, and looking at it from a test.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/base/Context.h"
#include "engine/input/Touch.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "hosts/headless/SceneQuery.h"
#include "support/GameHarness.h"
#include "support/SceneLooks.h"

/// Replaces the running scene with `scene` through the game's 0.5 s fade and
/// runs until the fade is over, which is when the scene's intro starts.
/// Returns the scene's layer as T (null, with a test failure, otherwise).
template <class T>
T* stageScene(GameHarness& game, engine::Scene* scene) {
    engine::Director& director = game.context().director();
    director.replaceScene(scene, 0.5f);
    game.advanceUntil([&] { return director.getRunningScene() == scene && !director.isInTransition(); }, 5);
    T* layer = dynamic_cast<T*>(headless::sceneLayer(director.getRunningScene()));
    if (!layer) ADD_FAILURE() << "the staged scene's layer is a " << game.sceneClass();
    return layer;
}

/// Whether the layer's touch-began handler claims a touch at `design`, asked
/// directly, as the event dispatcher would.
template <class T>
bool claims(GameHarness& game, T* layer, engine::Vec2 design) {
    engine::Touch touch;
    touch.setTouchInfo(0, game.toView(design));
    return layer->onTouchBegan(&touch, nullptr);
}

inline int interstitials(const GameHarness& game) {
    auto m = game.javaMethodsCalled();
    return int(std::count(m.begin(), m.end(), std::string("ShowInterstitialAd")));
}

/// Advances until `seconds` after `start` on the host's run time.
inline void advanceTo(GameHarness& game, double start, double seconds) {
    double left = start + seconds - game.time();
    if (left > 0) game.advance(left);
}
