#pragma once
// ProgressBar: a picture shown from its left edge up to a percentage of its width.
// Anchored at its centre by default, like a sprite.
#include <string>

#include "engine/render/Texture.h"
#include "engine/scene/Node.h"

namespace engine {

class ProgressBar : public Node {
public:
    /// A bar without a picture (draws nothing; content size 0), at 0 %.
    static ProgressBar* create();
    /// A bar showing `picture` (search paths apply), at `percent` (clamped).
    /// A picture that cannot be loaded logs one line and leaves the bar without one.
    static ProgressBar* create(const std::string& picture, float percent = 0);
    bool init() override;

    /// Sets the percentage, clamped to 0..100 at every call (NaN counts as 0), so
    /// that stepping past the end lands on exactly 100.
    void setPercent(float percent);
    /// The stored (clamped) percentage.
    float getPercent() const { return percent_; }

    /// Replaces the picture; the content size becomes the picture's size.
    void loadTexture(const std::string& picture);
    Texture* getTexture() const { return texture_.get(); }

    /// Draws the left getPercent() % of the picture over the left part of the
    /// content size.
    void draw(Renderer& renderer, const Affine& world, uint8_t alpha) override;
    const char* typeName() const override { return "ProgressBar"; }

public:
    ProgressBar() = default;

private:
    RefPtr<Texture> texture_;
    float percent_ = 0;
};

}  // namespace engine
