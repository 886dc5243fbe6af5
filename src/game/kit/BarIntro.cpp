/*
 * Chains the bar's entrance, the layout's entrance and the scene's ready call into one timed
 * sequence, then sets the bar looping.
 */
#include "game/kit/BarIntro.h"

#include <utility>

#include "engine/timeline/Timeline.h"
#include "framework/Steps.h"

void runBarIntro(engine::Node* layer, engine::Timeline* bar, engine::Timeline* layout, std::function<void()> ready) {
    steps::run(layer, {steps::call([bar] {
                           if (bar) bar->play("inComing", false);
                       }),
                       steps::wait(kBarIntroStep), steps::call([layout] {
                           if (layout) layout->play("inComing", false);
                       }),
                       steps::wait(kBarIntroStep), steps::call([bar, ready = std::move(ready)] {
                           if (ready) ready();
                           playBarIndi(bar);
                       })});
}

void playBarIndi(engine::Timeline* bar) {
    if (!bar) return;
    // Only the intro and the toggle play on the bar.
    bool toggling = bar->isPlaying() && bar->getCurrentAnimation() != "inComing";
    // An "inComing" still running gives way to the loop, while a running "toggle_0" is left to
    // finish.
    if (!toggling) bar->play("indi", true);
}
