/*
 * Takes a splinter from the patient into the picker and from there into the basket, as two timed
 * sequences. The pull runs on the scene under a tag, so an early release can cancel it; the drop
 * runs on the picker. Both end by handing the step back to the chain, which decides what follows.
 */
#include "game/kit/SplinterPicker.h"

#include "engine/timeline/LayoutLoader.h"
#include "framework/Steps.h"
#include "game/kit/ToolChainScene.h"

namespace {

constexpr engine::Vec2 kPickerOverBasket{426, 131};
constexpr engine::Vec2 kSplinterInBasket{50, 200};
constexpr engine::Vec2 kSplinterFall{0, -100};

}  // namespace

void SplinterPicker::build(engine::Node* layoutRoot, engine::Vec2 pickerHome) {
    auto find = [](engine::Node* parent, const char* name) {
        // Lets a missing picker or basket pass through as null, so its splinter is null as well.
        return parent ? engine::findNode(parent, name) : nullptr;
    };
    picker = find(layoutRoot, "picker");
    carried = find(picker, "wood");
    basket = find(layoutRoot, "basket");
    fallen = find(basket, "wood_0");
    home = pickerHome;
    if (carried) carried->setVisible(false);
    if (fallen) fallen->setVisible(false);
}

void SplinterPicker::pull(ToolChainScene& scene, ToolStep& step, engine::Node* splinter) const {
    ToolChainScene* s = &scene;
    ToolStep* st = &step;
    engine::Node* basketNode = basket;
    // The call-backs hold pointers to the scene and the step, so both must outlive the sequence.
    steps::runTagged(s, kPullTag, {steps::hideNode(splinter), steps::showNode(carried),
                   steps::call([s] { s->playEffect("sounds/pick.mp3", false); }), steps::wait(0.1f),
                   steps::call([s] { s->stopAllEffect(); }), steps::call([basketNode] {
                       if (basketNode) basketNode->setPosition(kBasketIn);
                   }),
                   steps::call([s, st] {
                       s->chain().hint().showAt(kBasketHint);
                       s->chain().carry(*st);
                   })});
}

void SplinterPicker::release(ToolChainScene& scene, ToolStep& step) const {
    // Once the step has left the Taking phase there is no pull to cut short.
    if (step.phase != PickupPhase::Taking) return;
    // Without this the sequence would go on to show the hint hand and call carry a second time.
    scene.stopAllActionsByTag(kPullTag);
    if (basket) basket->setPosition(kBasketIn);
    scene.chain().carry(step);
}

void SplinterPicker::drop(ToolChainScene& scene, ToolStep& step) const {
    ToolChainScene* s = &scene;
    ToolStep* st = &step;
    engine::Node* wood = fallen;
    steps::run(picker, {steps::moveTo(0.3f, kPickerOverBasket), steps::hideNode(carried), steps::call([wood] {
                            // Set anew on each drop, since the last fall left the splinter 100
                            // lower, at (50, 100).
                            if (wood) wood->setPosition(kSplinterInBasket);
                        }),
                        steps::showNode(wood), steps::call([wood] {
                            // The fall runs on the splinter itself, so the picker's sequence goes
                            // straight on to the sound and waits out the same 0.5 s. The drop is
                            // counted 1.6 s after the start (0.3 + 0.5 + 0.3 + 0.5).
                            if (wood) wood->runAction(steps::moveBy(0.5f, kSplinterFall));
                        }),
                        steps::call([s] { s->playEffect("sounds/jump_1.mp3", false); }), steps::wait(0.5f),
                        steps::moveTo(0.3f, home), steps::wait(0.5f), steps::call([s, st] {
                            s->chain().hint().hide();
                            s->chain().countDrop(*st);  // the next splinter, or the step's onDone
                        })});
}
