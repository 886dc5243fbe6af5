#pragma once
// The drag picture: one sprite ("dumy") that takes the picture of the item the
// player pulls out of a bar of buttons and follows the finger. An item is out
// of the bar (its button at scale 0) from its pick until it is given away or
// its return flight lands.
//
// The return flight belongs to the item it carries from the moment it starts:
// it brings back that item's button, whatever is picked meanwhile. A new pick
// while a return flies (the picture is needed again) finishes that return at
// once, so no item is lost out of the bar and no button stays at scale 0.
//
// The flight runs on the picture under kFlightTag; other sequences may run on
// the picture beside it (the scenes' deliveries) and are left alone.
#include <string>
#include <vector>

#include "engine/base/Geometry.h"

namespace engine {
class Node;
class ParticleSystem;
class Sprite;
}  // namespace engine

class DragPicture {
public:
    static constexpr float kReturnTime = 0.2f;
    static constexpr float kBackScale = 0.8f;
    static constexpr int kFlightTag = 0x6472;

    /// Binds the picture, the item buttons (index = item) and the trail
    /// particle (may be null); `pictureFor(i)` names item i's picture.
    void attach(engine::Sprite* picture, std::vector<engine::Node*> buttons, engine::ParticleSystem* trail,
                std::string picturePrefix);

    /// Whether item `i` is out of the bar (picked, dragged or flying back).
    bool isOut(int i) const;
    /// The item picked last (0 before any pick).
    int current() const { return current_; }
    /// Whether the current item is in the hand (picked and neither given nor let go).
    bool isHeld() const { return held_; }
    bool isReturning() const { return returning_ >= 0; }

    /// The first button, from item 0 on, whose box holds `world` and whose item
    /// is in the bar; -1 for none. Hidden buttons hold nothing.
    int buttonAt(engine::Vec2 world) const;
    /// Takes item `i` out of the bar into the hand at `world`: a flying return
    /// lands at once; the button to scale 0; the picture at full opacity and
    /// scale 1, showing prefix + i + ".png", at the point; the trail there, restarted.
    void pick(int i, engine::Vec2 world);
    /// The picture and the trail follow the finger (only while held).
    void follow(engine::Vec2 world);
    /// The held item is given away: no longer in the hand nor out of the bar
    /// (its button stays at scale 0 until comeBack), the picture hidden, the
    /// trail stopped. Returns the item.
    int give();
    /// The button of item `i` back in the bar at kBackScale.
    void comeBack(int i);
    /// The held item is let go: the trail stops and the picture flies in
    /// kReturnTime to its button; on landing the item is back in the bar, the
    /// picture hidden and the button at kBackScale.
    void flyBack();

    engine::Sprite* picture() const { return picture_; }
    engine::Node* button(int i) const;

private:
    void land(int i);

    engine::Sprite* picture_ = nullptr;  // the scene graph owns these
    std::vector<engine::Node*> buttons_;
    engine::ParticleSystem* trail_ = nullptr;
    std::string prefix_;
    std::vector<bool> out_;
    int current_ = 0;
    bool held_ = false;
    int returning_ = -1;  // the item the flight carries
};
