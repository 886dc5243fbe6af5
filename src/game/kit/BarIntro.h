#pragma once
// The intro of the scenes with a toy or food bar: one sequence on the scene
// layer: the bar plays "inComing"; 0.5 s; the layout plays "inComing"; 0.5 s;
// then `ready` runs and the bar loops "indi". So the scene is ready 1.0 s
// after the intro starts. The bar toggle answers during the intro; a toggle
// still playing then is not cut short (see playBarIndi).
#include <functional>

namespace engine {
class Node;
class Timeline;
}  // namespace engine

inline constexpr float kBarIntroStep = 0.5f;

/// Runs the intro on `layer`; `bar` and `layout` must live as long as its
/// actions (the scene keeps both).
void runBarIntro(engine::Node* layer, engine::Timeline* bar, engine::Timeline* layout, std::function<void()> ready);

/// The intro's last step on the bar: `bar` loops "indi", unless a bar toggle
/// is still playing on it ("indi" would stop the toggle half way and the bar
/// would stay there, not where its state says). Null: nothing.
void playBarIndi(engine::Timeline* bar);
