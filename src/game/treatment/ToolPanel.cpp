/*
 * Runs a bar of tool buttons and the one loose picture that stands in for whichever tool is being
 * dragged. build() comes first, since it finds the nodes the other methods use. A drag then goes
 * from pick() through follow() to release(), which flies the picture home, or to finish(), which
 * uses the tool up. The picture, the trail and current_ are shared by the whole bar, so they
 * describe one tool at a time.
 */
#include "game/treatment/ToolPanel.h"

#include "engine/action/Actions.h"
#include "engine/particle/ParticleSystem.h"
#include "engine/scene/Sprite.h"
#include "engine/timeline/LayoutLoader.h"
#include "engine/timeline/Timeline.h"
#include "game/treatment/Rewards.h"
#include "screens/SceneFrame.h"

namespace {

/// `world` in the space of `node`'s parent.
engine::Vec2 local(const engine::Node* node, engine::Vec2 world) { return SceneFrame::inParentOf(node, world); }

}  // namespace

void ToolPanel::build(engine::Node* layoutRoot, const std::string& panelFile, int buttons,
                      engine::ParticleSystem* trail, HintHand* hint) {
    trail_ = trail;
    hint_ = hint;
    current_ = 0;
    // Sized before the bar is looked up, so with no bar the indices stay valid and their sprites
    // are null. A negative count gives an empty panel.
    buttons_.assign(size_t(buttons > 0 ? buttons : 0), Button{});
    bar_ = layoutRoot ? engine::findNode(layoutRoot, "btns") : nullptr;
    drag_ = layoutRoot ? engine::findNodeAs<engine::Sprite>(layoutRoot, "dumy") : nullptr;
    if (!bar_) return;
    timeline_ = engine::createTimeline(panelFile);
    bar_->runAction(timeline_);
    for (int i = 0; i < size(); ++i) {
        Button& b = buttons_[size_t(i)];
        b.sprite = engine::findNodeAs<engine::Sprite>(bar_, "btn_" + std::to_string(i));
        b.sparkle = b.sprite ? engine::findNodeAs<engine::ParticleSystem>(b.sprite, "part") : nullptr;
        if (b.sparkle) b.sparkle->stopSystem();
    }
}

engine::Sprite* ToolPanel::button(int i) const { return valid(i) ? buttons_[size_t(i)].sprite : nullptr; }

engine::ParticleSystem* ToolPanel::sparkle(int i) const { return valid(i) ? buttons_[size_t(i)].sparkle : nullptr; }

bool ToolPanel::isEnabled(int i) const { return valid(i) && buttons_[size_t(i)].enabled; }

bool ToolPanel::isHeld(int i) const { return valid(i) && buttons_[size_t(i)].held; }

bool ToolPanel::isInHand(int i) const { return valid(i) && buttons_[size_t(i)].inHand; }

// Looks at the enabled flag and the sprite's box but not at held, which isHeld() reports
// separately while a tool flies home.
bool ToolPanel::takes(int i, engine::Vec2 world) const {
    const engine::Sprite* b = button(i);
    return b && isEnabled(i) && b->getBoundingBox().containsPoint(local(b, world));
}

void ToolPanel::enable(int i) {
    if (!valid(i)) return;
    buttons_[size_t(i)].enabled = true;
    if (engine::ParticleSystem* s = sparkle(i)) s->resetSystem();
}

void ToolPanel::pointAt(int i) {
    if (hint_) hint_->play("indi_" + std::to_string(i), true);
}

void ToolPanel::tap(int i) {
    if (!valid(i)) return;
    buttons_[size_t(i)].enabled = false;
    if (engine::Sprite* b = button(i)) b->stopAllActions();
    if (engine::ParticleSystem* s = sparkle(i)) s->stopSystem();
}

void ToolPanel::pick(int i, const std::string& picture, engine::Vec2 world) {
    if (!valid(i)) return;
    current_ = i;
    Button& b = buttons_[size_t(i)];
    b.held = true;
    b.inHand = true;
    if (b.sprite) {
        b.sprite->stopAllActions();
        // Made transparent rather than moved, so homeOf() can still read the button's place.
        // Running actions are stopped first, or a fade could overwrite the opacity.
        b.sprite->setOpacity(0);
    }
    if (hint_) hint_->play("base", true);
    if (b.sparkle) b.sparkle->stopSystem();
    if (drag_) {
        drag_->setOpacity(255);
        drag_->setScale(1.0f);
        drag_->setTexture(picture);
        drag_->setVisible(true);
    }
    // Placed before the trail restarts, so its first particles appear at the touch and not where
    // the last drag ended.
    follow(world);
    if (trail_) trail_->resetSystem();
}

void ToolPanel::follow(engine::Vec2 world) {
    if (drag_) drag_->setPosition(local(drag_, world));
    if (trail_) trail_->setPosition(local(trail_, world));
}

void ToolPanel::release() {
    // Copied because the callbacks below run later, when another pick() may have changed current_.
    int k = current_;
    if (!isInHand(k)) return;
    // Out of the hand now; held until the picture is home, so the button
    // cannot be picked up again on the way.
    buttons_[size_t(k)].inHand = false;
    if (trail_) trail_->stopSystem();
    if (hint_) hint_->play("base", true);
    if (!drag_) {
        buttons_[size_t(k)].held = false;
        return;
    }
    // The button reappears only once the picture has arrived and been hidden, so the two are not
    // seen side by side during the flight.
    drag_->runAction(engine::Sequence::create({
        moveHome(k),
        engine::CallFunc::create([this, k] {
            buttons_[size_t(k)].held = false;
            drag_->setVisible(false);
        }),
        engine::CallFunc::create([this, k] {
            if (engine::Sprite* b = button(k)) b->setOpacity(255);
            if (engine::ParticleSystem* s = sparkle(k)) s->resetSystem();
        }),
    }));
}

// Clears inHand too, so a release() that follows for this tool returns early and starts no flight.
void ToolPanel::finish(int i) {
    if (!valid(i)) return;
    Button& b = buttons_[size_t(i)];
    b.held = false;
    b.inHand = false;
    b.enabled = false;
    if (trail_) trail_->stopSystem();
}

void ToolPanel::finishInPlace(int i) {
    finish(i);
    if (drag_) drag_->setVisible(false);
    if (engine::Sprite* b = button(i)) b->setOpacity(255);
}

// The target is worked out when the action is created; a button that moves afterwards does not
// change it.
engine::FiniteTimeAction* ToolPanel::moveHome(int i) const {
    return engine::MoveTo::create(kReturnTime, homeOf(i));
}

void ToolPanel::dock(int i) {
    if (drag_) drag_->setVisible(false);
    engine::Sprite* b = button(i);
    if (!b) return;
    b->setVisible(true);
    b->setOpacity(255);
    b->stopAllActions();
    if (engine::ParticleSystem* s = sparkle(i)) s->stopSystem();
}

// The button's place in the space of the picture's parent, going through world space because the
// two may have different parents. Without a button it is the picture's own position, so moveHome()
// leads nowhere.
engine::Vec2 ToolPanel::homeOf(int i) const {
    const engine::Sprite* b = button(i);
    if (!b) return drag_ ? drag_->getPosition() : engine::Vec2{};
    engine::Vec2 world = b->getParent() ? b->getParent()->convertToWorldSpace(b->getPosition()) : b->getPosition();
    return drag_ ? local(drag_, world) : world;
}
