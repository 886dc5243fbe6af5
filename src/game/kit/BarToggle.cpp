/*
 * Flips a two-state bar from its handle: a hit test, then the animation, the busy time and the
 * extras. The scene's busy flag is reached only through the setBusy callback.
 */
#include "game/kit/BarToggle.h"

#include <string>
#include <utility>

#include "engine/particle/ParticleSystem.h"
#include "engine/scene/Node.h"
#include "engine/timeline/LayoutLoader.h"
#include "engine/timeline/Timeline.h"
#include "framework/Music.h"
#include "screens/SceneFrame.h"

void BarToggle::attach(engine::Node* bar, engine::Timeline* timeline, BarToggleExtras extras) {
    handle_ = bar ? engine::findNode(bar, kHandleName) : nullptr;
    timeline_ = timeline;
    extras_ = extras;
    state_ = 1;
}

bool BarToggle::holds(engine::Vec2 world) const {
    return handle_ && SceneFrame::boxHolds(handle_, SceneFrame::inParentOf(handle_, world));
}

void BarToggle::toggle(engine::Node* layer, Music& music, engine::ParticleSystem* moveParticle,
                       std::function<void(bool)> setBusy) {
    if (setBusy) setBusy(true);
    // From the initial 1 the first tap gives 0 and plays "toggle_0", the next gives 1 and
    // "toggle_1".
    state_ = (state_ + 1) % 2;
    if (timeline_) timeline_->play("toggle_" + std::to_string(state_), false);
    // The closure keeps its own copy of setBusy, as it runs after this call has returned.
    if (layer && setBusy)
        layer->scheduleOnce([setBusy](float) { setBusy(false); }, kBusyTime, kBusyKey);
    if (extras_.sound) music.playEffect(extras_.sound, false);
    if (extras_.stopsMoveParticle && moveParticle) moveParticle->stopSystem();
}

bool BarToggle::tapAt(engine::Vec2 world, engine::Node* layer, Music& music, engine::ParticleSystem* moveParticle,
                      std::function<void(bool)> setBusy) {
    // A miss changes nothing, so the caller can try the touch elsewhere.
    if (!holds(world)) return false;
    toggle(layer, music, moveParticle, std::move(setBusy));
    return true;
}
