#pragma once
// The tool panel of the area-1 patient rooms: a bar "btns" (under the layout
// root, with its own timeline) holding the tool buttons "btn_" + i, each with a
// sparkle "part", and the drag image "dumy" that carries the picture of the
// tool in the player's hand, with the trail (the frame particle
// "moveParticle") following it.
//
// The buttons are enabled one after the other by the scene. A pick makes the
// button transparent and puts the tool's picture into the drag image; a
// release sends the picture back to its button in 0.2 s and leaves the tool
// enabled; a finished tool leaves its button visible and disabled. The hint
// hand points at a button ("indi_" + i) and rests ("base") while a tool is
// held.
//
// Held and in hand. A tool is held from its pick until the picture is back on
// its button (or the tool is used), so its button cannot be picked again while
// the picture flies home. It is in the hand only until the release: a touch
// that starts while the picture flies home does not carry it.
//
// Points are world (GL) points; every node is placed or tested in its own
// parent's space, so the bar may rest anywhere.
//
// Ownership: plain pointers to nodes of the scene; the scene graph owns them.
// Engine thread only.
#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "game/kit/DragImage.h"

namespace engine {
class FiniteTimeAction;
class Node;
class ParticleSystem;
class Sprite;
class Timeline;
}  // namespace engine

class HintHand;

class ToolPanel {
public:
    /// Seconds the picture takes back to its button.
    static constexpr float kReturnTime = 0.2f;

    /// Finds "btns" under `layoutRoot`, makes its timeline from `panelFile` and
    /// lets the bar run it; finds `buttons` buttons "btn_" + i under the bar and
    /// their sparkles "part" (stopped), and the drag image "dumy" under the
    /// layout root. `trail` and `hint` may be null (nothing is then done with
    /// them). Every flag starts clear and the current tool is 0. Missing nodes
    /// are logged by the lookups and leave the calls on them doing nothing.
    void build(engine::Node* layoutRoot, const std::string& panelFile, int buttons, engine::ParticleSystem* trail,
               HintHand* hint);

    int size() const { return int(buttons_.size()); }
    engine::Node* bar() const { return bar_; }
    engine::Timeline* timeline() const { return timeline_; }
    /// Null for an index outside 0 .. size() - 1.
    engine::Sprite* button(int i) const;
    engine::ParticleSystem* sparkle(int i) const;
    engine::Sprite* dragImage() const { return drag_.sprite(); }
    /// The drag image with its trail; the scene's other dragged pieces share it.
    DragImage& drag() { return drag_; }

    /// The tool picked last (0 before any pick).
    int current() const { return current_; }
    bool isEnabled(int i) const;
    bool isHeld(int i) const;
    /// Held and not yet released: the picture follows the finger.
    bool isInHand(int i) const;

    /// Whether button i takes a touch at `world`: it is enabled and its
    /// bounding box holds the point (taken into the bar's space).
    bool takes(int i, engine::Vec2 world) const;

    /// Button i may be used: its flag is set and its sparkle restarts.
    void enable(int i);
    /// The hint hand plays "indi_" + i, looped.
    void pointAt(int i);
    /// Button i is tapped, not picked up (its tool works elsewhere): its flag
    /// clears, it stops its actions and its sparkle, and stays as it is.
    void tap(int i);

    /// The pick of tool i: it becomes the current tool and is held (and in the
    /// hand); its button stops its actions and turns fully transparent; the
    /// hint hand plays "base" looped; the sparkle stops; the drag image takes
    /// opacity 255, scale 1 and `picture`, and is shown at the finger; the
    /// trail is put there and restarted. Sounds and the patient are the scene's.
    void pick(int i, const std::string& picture, engine::Vec2 world);
    /// The tool in the hand follows the finger: drag image and trail.
    void follow(engine::Vec2 world);
    /// The release of the tool in the hand: the trail stops, the hint hand
    /// plays "base" looped, and the drag image moves back to the button in
    /// 0.2 s (DragImage::sendHome); then the image hides and the held flag
    /// clears; then the button is back at opacity 255 with its sparkle. The
    /// tool stays enabled. Nothing when no tool is in the hand.
    void release();

    /// Tool i is finished: held and enabled cleared, the trail stops. The
    /// picture stays where it is, for the scene's own sequence.
    void finish(int i);
    /// finish(i), and the picture is put away at once: the drag image hides
    /// and button i is back at opacity 255.
    void finishInPlace(int i);
    /// A move of the drag image back onto button i in 0.2 s (for the scene's
    /// sequence; autoreleased).
    engine::FiniteTimeAction* moveHome(int i) const;
    /// The picture is back on finished button i: the drag image hides; the
    /// button is shown at opacity 255, stops its actions and its sparkle.
    void dock(int i);

    /// Where button i lies in the drag image's parent space.
    engine::Vec2 homeOf(int i) const;
    /// Where button i lies in world space.
    engine::Vec2 buttonWorld(int i) const;

private:
    bool valid(int i) const { return i >= 0 && i < size(); }

    struct Button {
        engine::Sprite* sprite = nullptr;
        engine::ParticleSystem* sparkle = nullptr;
        bool enabled = false;
        bool held = false;
        bool inHand = false;
    };

    engine::Node* bar_ = nullptr;
    engine::Timeline* timeline_ = nullptr;  // run (and so kept) by the bar
    DragImage drag_;
    engine::ParticleSystem* trail_ = nullptr;
    HintHand* hint_ = nullptr;
    std::vector<Button> buttons_;
    int current_ = 0;
};
