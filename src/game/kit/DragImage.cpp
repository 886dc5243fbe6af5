/*
 * Moves one shared picture and its trail through a drag: shown at a point, following it, then
 * hidden or flown home. The stored home call-back marks a return as pending, and a new pick or
 * return settles it before touching the picture.
 */
#include "game/kit/DragImage.h"

#include <utility>

#include "engine/action/Actions.h"
#include "engine/particle/ParticleSystem.h"
#include "engine/scene/Sprite.h"
#include "screens/SceneFrame.h"

void DragImage::bind(engine::Sprite* picture, engine::ParticleSystem* trail) {
    picture_ = picture;
    trail_ = trail;
    onHome_ = nullptr;
}

void DragImage::pick(const std::string& picture, engine::Vec2 world) {
    finishReturn();
    if (picture_) {
        picture_->setOpacity(255);
        picture_->setScale(1.0f);
        picture_->setTexture(picture);
        picture_->setVisible(true);
    }
    follow(world);
    // Restarted after follow has moved it, so the trail begins at the new point.
    if (trail_) trail_->resetSystem();
}

void DragImage::follow(engine::Vec2 world) {
    if (picture_) picture_->setPosition(SceneFrame::inParentOf(picture_, world));
    if (trail_) trail_->setPosition(SceneFrame::inParentOf(trail_, world));
}

void DragImage::putAway() {
    if (picture_) picture_->setVisible(false);
    if (trail_) trail_->stopSystem();
}

void DragImage::sendHome(engine::Vec2 homeWorld, std::function<void()> onHome) {
    finishReturn();
    if (trail_) trail_->stopSystem();
    if (!picture_) {
        if (onHome) onHome();
        return;
    }
    onHome_ = std::move(onHome);
    engine::Action* flight = engine::Sequence::create({
        engine::MoveTo::create(kReturnTime, SceneFrame::inParentOf(picture_, homeWorld)),
        engine::CallFunc::create([this] {
            // Hidden before the call-back, which may pick again and show the picture.
            picture_->setVisible(false);
            runHomeCallback();
        }),
    });
    flight->setTag(kReturnTag);
    picture_->runAction(flight);
}

void DragImage::finishReturn() {
    if (!onHome_) return;
    // Stopped before the call-back runs: a return started from there carries the same tag and
    // would be stopped too.
    if (picture_) picture_->stopAllActionsByTag(kReturnTag);
    runHomeCallback();
}

void DragImage::runHomeCallback() {
    // Taken out first: the call-back may start another drag.
    std::function<void()> done = std::move(onHome_);
    // A moved-from std::function has an unspecified value, so the member is emptied explicitly.
    onHome_ = nullptr;
    if (done) done();
}
