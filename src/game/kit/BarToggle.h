#pragma once
// The bar toggle: the "handle" button of a scene's toy or food bar. A tap plays
// the bar's open or close animation and makes the scene refuse every touch for
// 1.0 s.
//
// The busy time ends from a call-back scheduled on the scene layer under
// kBusyKey, not from an action: a step that stops all actions of the layer
// within that second does not leave the scene busy for good.
#include <functional>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

namespace engine {
class Node;
class ParticleSystem;
class Timeline;
}  // namespace engine
class Music;

/// What a scene class adds to a toggle.
struct BarToggleExtras {
    const char* sound;       // played once; null: none
    bool stopsMoveParticle;  // the move particle is stopped
};

/// The playing and eating scenes of areas 2 to 4.
inline constexpr BarToggleExtras kBarToggleWithSound{"banana-working.mp3", true};
/// The playing and eating scenes of area 1.
inline constexpr BarToggleExtras kBarToggleQuiet{nullptr, false};

class BarToggle {
public:
    static constexpr float kBusyTime = 1.0f;
    static constexpr const char* kBusyKey = "barToggle.busy";
    static constexpr const char* kHandleName = "handle";

    /// `bar` is the layout's "btns" and `timeline` the timeline made from the
    /// scene's bar file, run by the bar; "handle" is looked up below `bar` (a
    /// missing one is logged and nothing then hits it). Both are kept for the
    /// scene's life (the bar belongs to the scene graph; the timeline is
    /// retained here). The bar state starts at 1.
    void attach(engine::Node* bar, engine::Timeline* timeline, BarToggleExtras extras);

    /// Whether `world` (a touch in world space), taken into the space of the
    /// handle's parent, lies in the handle's box. False before attach, and for
    /// a hidden handle.
    bool holds(engine::Vec2 world) const;

    /// The toggle: `setBusy(true)`; the state flips (0 after 1, 1 after 0);
    /// the timeline plays "toggle_" + state once; `setBusy(false)` scheduled on
    /// `layer` kBusyTime from now (replacing one still pending); then the
    /// extras (the sound through `music`; `moveParticle` stopped when given).
    void toggle(engine::Node* layer, Music& music, engine::ParticleSystem* moveParticle,
                std::function<void(bool)> setBusy);

    /// holds(world), and then toggle: whether the tap was the handle's.
    bool tapAt(engine::Vec2 world, engine::Node* layer, Music& music, engine::ParticleSystem* moveParticle,
               std::function<void(bool)> setBusy);

    int state() const { return state_; }
    engine::Node* handle() const { return handle_; }

private:
    engine::Node* handle_ = nullptr;  // owned by the scene graph
    engine::RefPtr<engine::Timeline> timeline_;
    BarToggleExtras extras_ = kBarToggleQuiet;
    int state_ = 1;
};
