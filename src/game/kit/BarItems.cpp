/*
 * Moves items between the bar and the finger by keeping three things in step: the button's scale,
 * the out flag and the single drag image. A pick ends in give or in flyBack, whose landing
 * restores flag and button.
 */
#include "game/kit/BarItems.h"

#include <utility>

#include "engine/scene/Node.h"

void BarItems::attach(engine::Sprite* picture, std::vector<engine::Node*> buttons, engine::ParticleSystem* trail,
                         std::string picturePrefix) {
    image_.bind(picture, trail);
    buttons_ = std::move(buttons);
    prefix_ = std::move(picturePrefix);
    out_.assign(buttons_.size(), false);
}

bool BarItems::isOut(int i) const { return i >= 0 && size_t(i) < out_.size() && out_[size_t(i)]; }

engine::Node* BarItems::button(int i) const {
    return i >= 0 && size_t(i) < buttons_.size() ? buttons_[size_t(i)] : nullptr;
}

void BarItems::pick(int i, engine::Vec2 world) {
    if (i < 0 || size_t(i) >= out_.size()) return;
    // Landing clears the flag of the returning item, so picking that same item again must come
    // after it.
    image_.finishReturn();  // before this item's flags are set
    out_[size_t(i)] = true;
    held_ = true;
    current_ = i;
    if (engine::Node* b = button(i)) b->setScale(0);
    image_.pick(prefix_ + std::to_string(i) + ".png", world);
}

void BarItems::follow(engine::Vec2 world) {
    if (held_) image_.follow(world);
}

int BarItems::give() {
    held_ = false;
    // Needs an earlier pick, which has checked this index.
    out_[size_t(current_)] = false;
    image_.putAway();
    return current_;
}

void BarItems::comeBack(int i) {
    if (engine::Node* b = button(i)) b->setScale(kBackScale);
}

void BarItems::flyBack() {
    if (!held_) return;
    held_ = false;
    // Copied, because a later pick changes current_.
    int item = current_;
    engine::Node* b = button(item);
    // Where the button stands on screen.
    engine::Vec2 home = b && b->getParent() ? b->getParent()->convertToWorldSpace(b->getPosition()) : engine::Vec2{};
    image_.sendHome(home, [this, item] { land(item); });
}

void BarItems::land(int i) {
    if (i >= 0 && size_t(i) < out_.size()) out_[size_t(i)] = false;
    comeBack(i);
}
