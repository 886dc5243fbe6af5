/*
 * Tracks one dragged item through pick, follow and then either give or flyBack, whose flight ends
 * in land and comeBack. The flags in out_ say which items are away from the bar, held_ whether
 * current_ is in the hand, and returning_ which item is flying. attach comes first: until then
 * out_ is empty and pick ignores every index.
 */
#include "game/common/DragPicture.h"

#include <utility>

#include "engine/particle/ParticleSystem.h"
#include "engine/scene/Sprite.h"
#include "framework/Steps.h"
#include "screens/SceneFrame.h"

void DragPicture::attach(engine::Sprite* picture, std::vector<engine::Node*> buttons, engine::ParticleSystem* trail,
                         std::string picturePrefix) {
    picture_ = picture;
    buttons_ = std::move(buttons);
    trail_ = trail;
    prefix_ = std::move(picturePrefix);
    out_.assign(buttons_.size(), false);
}

bool DragPicture::isOut(int i) const { return i >= 0 && size_t(i) < out_.size() && out_[size_t(i)]; }

engine::Node* DragPicture::button(int i) const {
    return i >= 0 && size_t(i) < buttons_.size() ? buttons_[size_t(i)] : nullptr;
}

int DragPicture::buttonAt(engine::Vec2 world) const {
    for (size_t i = 0; i < buttons_.size(); ++i) {
        engine::Node* b = buttons_[i];
        if (!out_[i] && SceneFrame::boxHolds(b, SceneFrame::inParentOf(b, world))) return int(i);
    }
    return -1;
}

void DragPicture::pick(int i, engine::Vec2 world) {
    if (i < 0 || size_t(i) >= out_.size()) return;
    // This must come before item `i` is marked out. If `i` is the one flying, land clears its flag
    // and scales its button to 0.8, and the lines below set both again; land also hides the
    // picture, which is shown again below.
    if (returning_ >= 0) {
        if (picture_) picture_->stopAllActionsByTag(kFlightTag);
        land(returning_);
    }
    out_[size_t(i)] = true;
    held_ = true;
    current_ = i;
    if (engine::Node* b = button(i)) b->setScale(0);
    if (picture_) {
        picture_->setOpacity(255);
        picture_->setScale(1.0f);
        picture_->setTexture(prefix_ + std::to_string(i) + ".png");
        picture_->setVisible(true);
    }
    follow(world);
    if (trail_) trail_->resetSystem();
}

void DragPicture::follow(engine::Vec2 world) {
    if (!held_) return;
    // Picture and trail may have different parents, so the point is converted for each.
    if (picture_) picture_->setPosition(SceneFrame::inParentOf(picture_, world));
    if (trail_) trail_->setPosition(SceneFrame::inParentOf(trail_, world));
}

int DragPicture::give() {
    held_ = false;
    // The index is not checked: call give only after a pick, which puts current_ in range.
    out_[size_t(current_)] = false;
    steps::setVisibleNow(picture_, false);
    if (trail_) trail_->stopSystem();
    return current_;
}

void DragPicture::comeBack(int i) {
    if (engine::Node* b = button(i)) b->setScale(kBackScale);
}

void DragPicture::flyBack() {
    if (!held_) return;
    held_ = false;
    if (trail_) trail_->stopSystem();
    // Copied because a later pick changes current_ while the landing step still needs this item.
    int item = current_;
    returning_ = item;
    engine::Node* b = button(item);
    // With nothing to fly or nowhere to fly to, the item lands at once rather than staying out.
    if (!picture_ || !b || !b->getParent()) {
        land(item);
        return;
    }
    // Where the button stands on screen, in the picture's parent's space.
    engine::Vec2 home = SceneFrame::inParentOf(picture_, b->getParent()->convertToWorldSpace(b->getPosition()));
    // The landing step holds a plain `this`, so this object must outlive the flight.
    steps::runTagged(picture_, kFlightTag,
                     {steps::moveTo(kReturnTime, home), steps::call([this, item] { land(item); })});
}

void DragPicture::land(int i) {
    returning_ = -1;
    if (i >= 0 && size_t(i) < out_.size()) out_[size_t(i)] = false;
    if (!held_) steps::setVisibleNow(picture_, false);
    comeBack(i);
}
