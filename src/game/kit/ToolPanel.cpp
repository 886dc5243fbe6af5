/*
 * Runs a row of tool buttons through enable, pick, carry and return, keeping three flags for each
 * button while a single drag image stands in for the tool that is out. build() comes first, since
 * it fills the list that button indices are checked against. A pick blanks the button and hands
 * its picture to the drag image; release() then flies it back, while finish(), moveHome() and
 * dock() let the caller stage the return itself. Places are passed on in world space, because a
 * button and the drag image can have different parents.
 */
#include "game/kit/ToolPanel.h"

#include "engine/action/Actions.h"
#include "engine/particle/ParticleSystem.h"
#include "engine/scene/Sprite.h"
#include "engine/timeline/LayoutLoader.h"
#include "engine/timeline/Timeline.h"
#include "game/kit/Rewards.h"
#include "screens/SceneFrame.h"

namespace {

/// `world` in the space of `node`'s parent.
engine::Vec2 local(const engine::Node* node, engine::Vec2 world) { return SceneFrame::inParentOf(node, world); }

/// Where `node` stands, in world space.
engine::Vec2 worldOf(const engine::Node* node) {
    const engine::Node* parent = node->getParent();
    return parent ? parent->convertToWorldSpace(node->getPosition()) : node->getPosition();
}

}  // namespace

void ToolPanel::build(engine::Node* layoutRoot, const std::string& panelFile, int buttons,
                      engine::ParticleSystem* trail, HintHand* hint) {
    trail_ = trail;
    hint_ = hint;
    current_ = 0;
    // A negative count gives an empty list, so valid() then refuses each index.
    buttons_.assign(size_t(buttons > 0 ? buttons : 0), Button{});
    bar_ = layoutRoot ? engine::findNode(layoutRoot, "btns") : nullptr;
    drag_.bind(layoutRoot ? engine::findNodeAs<engine::Sprite>(layoutRoot, "dumy") : nullptr, trail);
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

// The held flag is not consulted: a tool whose picture is still flying home stays enabled and
// passes here, so isHeld() has to be asked separately.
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
    // The callback from release() clears held and shows the button; run after the lines below, it
    // would undo this very pick.
    drag_.finishReturn();  // before the flags: the return may be this tool's
    current_ = i;
    Button& b = buttons_[size_t(i)];
    b.held = true;
    b.inHand = true;
    if (b.sprite) {
        b.sprite->stopAllActions();
        b.sprite->setOpacity(0);
    }
    if (hint_) hint_->play("base", true);
    if (b.sparkle) b.sparkle->stopSystem();
    drag_.pick(picture, world);
}

void ToolPanel::follow(engine::Vec2 world) { drag_.follow(world); }

void ToolPanel::release() {
    // Copied because the callback below runs later, when current_ may already name another tool.
    int k = current_;
    if (!isInHand(k)) return;
    // Out of the hand now; held until the picture is home, so the button
    // cannot be picked up again on the way.
    buttons_[size_t(k)].inHand = false;
    if (hint_) hint_->play("base", true);
    drag_.sendHome(buttonWorld(k), [this, k] {
        buttons_[size_t(k)].held = false;
        if (engine::Sprite* b = button(k)) b->setOpacity(255);
        if (engine::ParticleSystem* s = sparkle(k)) s->resetSystem();
    });
}

// The button's opacity is not touched: after a pick it stays at 0 until dock() or finishInPlace()
// brings it back.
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
    drag_.putAway();
    if (engine::Sprite* b = button(i)) b->setOpacity(255);
}

// The goal is worked out when the action is made, so a bar that moves afterwards is not followed.
engine::FiniteTimeAction* ToolPanel::moveHome(int i) const {
    return engine::MoveTo::create(kReturnTime, homeOf(i));
}

void ToolPanel::dock(int i) {
    if (engine::Sprite* d = drag_.sprite()) d->setVisible(false);
    engine::Sprite* b = button(i);
    if (!b) return;
    b->setVisible(true);
    b->setOpacity(255);
    b->stopAllActions();
    if (engine::ParticleSystem* s = sparkle(i)) s->stopSystem();
}

// Without a button the drag image's own place is the answer, so a return to it covers no distance;
// without either, it is the origin.
engine::Vec2 ToolPanel::buttonWorld(int i) const {
    const engine::Sprite* b = button(i);
    if (!b) return drag_.sprite() ? worldOf(drag_.sprite()) : engine::Vec2{};
    return worldOf(b);
}

engine::Vec2 ToolPanel::homeOf(int i) const {
    engine::Vec2 world = buttonWorld(i);
    return drag_.sprite() ? local(drag_.sprite(), world) : world;
}
