#pragma once
// A bar of item buttons served by the one drag image ("dumy", DragImage): the
// player pulls an item out of the bar onto the picture and carries it. An item
// is out of the bar (its button at scale 0) from its pick until it is given
// away or its return lands; a returned or finished item's button comes back at
// kBackScale.
//
// A return belongs to the item it carries from the moment it starts: it brings
// back that item's button, whatever is picked meanwhile. A new pick while a
// return flies lands that return at once (DragImage), so no item is lost out of
// the bar and no button stays at scale 0.
#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "game/kit/DragImage.h"

namespace engine {
class Node;
class ParticleSystem;
class Sprite;
}  // namespace engine

class BarItems {
public:
    static constexpr float kBackScale = 0.8f;

    /// Binds the picture, the item buttons (index = item) and the trail
    /// particle (may be null); item i shows `picturePrefix` + i + ".png".
    void attach(engine::Sprite* picture, std::vector<engine::Node*> buttons, engine::ParticleSystem* trail,
                std::string picturePrefix);

    /// Whether item `i` is out of the bar (picked, dragged or flying back).
    bool isOut(int i) const;
    /// The item picked last (0 before any pick).
    int current() const { return current_; }
    /// Whether the current item is in the hand (picked and neither given nor let go).
    bool isHeld() const { return held_; }
    bool isReturning() const { return image_.isReturning(); }

    /// Takes item `i` out of the bar into the hand at `world`: the button to
    /// scale 0, the picture showing the item at the finger, the trail restarted.
    void pick(int i, engine::Vec2 world);
    /// The picture and the trail follow the finger (only while held).
    void follow(engine::Vec2 world);
    /// The held item is given away: no longer in the hand nor out of the bar
    /// (its button stays at scale 0 until comeBack), the picture hidden, the
    /// trail stopped. Returns the item.
    int give();
    /// The button of item `i` back in the bar at kBackScale.
    void comeBack(int i);
    /// The held item is let go: the picture flies back to its button
    /// (DragImage::kReturnTime); on landing the item is back in the bar.
    void flyBack();

    engine::Sprite* picture() const { return image_.sprite(); }
    engine::Node* button(int i) const;

private:
    void land(int i);

    DragImage image_;
    std::vector<engine::Node*> buttons_;  // the scene graph owns them
    std::string prefix_;
    std::vector<bool> out_;
    int current_ = 0;
    bool held_ = false;
};
