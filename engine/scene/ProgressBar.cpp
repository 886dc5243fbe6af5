/*
 * Shows part of a texture by cropping it: draw() scales the source rectangle and the drawn width
 * by the same fraction, so the picture is uncovered, not squeezed.
 */
#include "engine/scene/ProgressBar.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Context.h"
#include "engine/render/Renderer.h"

namespace engine {

ProgressBar* ProgressBar::create() { return makeAutoreleased<ProgressBar>(); }

ProgressBar* ProgressBar::create(const std::string& picture, float percent) {
    ProgressBar* bar = create();
    if (!bar) return nullptr;
    if (!picture.empty()) bar->loadTexture(picture);
    bar->setPercent(percent);
    return bar;
}

bool ProgressBar::init() {
    setAnchorPoint({0.5f, 0.5f});
    return Node::init();
}

void ProgressBar::setPercent(float percent) {
    // NaN is tested first because std::clamp would hand it back unchanged, and it would then pass
    // the percent_ <= 0 test in draw().
    percent_ = std::isnan(percent) ? 0.0f : std::clamp(percent, 0.0f, 100.0f);
}

void ProgressBar::loadTexture(const std::string& picture) {
    Context* c = Context::current();
    texture_ = c ? c->service<TextureCache>().addImage(picture) : nullptr;
    // After a failed load the old texture is gone but the previous content size stays.
    if (texture_) setContentSize(Size(float(texture_->getPixelsWide()), float(texture_->getPixelsHigh())));
}

void ProgressBar::draw(Renderer& renderer, const Affine& world, uint8_t alpha) {
    if (!texture_ || alpha == 0 || percent_ <= 0) return;
    float f = percent_ / 100.0f;
    Size size = getContentSize();
    // At 25 %, a 200-pixel-wide picture gives a source 50 pixels wide.
    Rect src(0, 0, texture_->getPixelsWide() * f, float(texture_->getPixelsHigh()));
    renderer.drawTexture(texture_.get(), src, {size.width * f, size.height}, world, getColor(), alpha, false, false);
}

}  // namespace engine
