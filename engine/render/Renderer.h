#pragma once
// What nodes draw with. Coordinates given to a renderer are world (design)
// coordinates, y up; the renderer maps them onto its target.
#include "engine/base/Color.h"
#include "engine/base/Geometry.h"

namespace engine {

class Texture;

class Renderer {
public:
    virtual ~Renderer() = default;
    /// Asked by the director before each frame: false skips drawing it (a
    /// renderer may leave out frames nobody looks at). Default: every frame.
    virtual bool wantsFrame() { return true; }
    /// Called by the director before / after it draws a frame.
    virtual void beginFrame() {}
    virtual void endFrame() {}
    /// Draws the rectangle `src` of `texture` (texture pixels, origin top left)
    /// onto the quad (0, 0)-(size) of a node whose node-to-world transform is
    /// `world`, tinted by `color`, with opacity `alpha` (0..255).
    virtual void drawTexture(Texture* texture, const Rect& src, const Size& size, const Affine& world,
                             Color3B color, uint8_t alpha, bool flipX, bool flipY) = 0;
    /// Fills the quad (0, 0)-(size) through `world` with a colour.
    virtual void fillQuad(const Size& size, const Affine& world, Color4B color) = 0;
};

}  // namespace engine
