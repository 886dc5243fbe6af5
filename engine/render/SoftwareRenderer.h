#pragma once
// Draws the scene graph through SDL2's 2D renderer.
//
// Two targets share one drawing code: a memory surface of the screen size
// (headless hosts and tests; SDL's software renderer on an ARGB8888 surface,
// the format its fast scaled and modulated blitters serve), or an existing
// SDL_Renderer such as a window's (desktop host).
//
// Mapping: design coordinates (origin bottom left, y up) go to pixels through
// the exact-fit view: px = x * W / designW, py = H - y * H / designH, where W x H
// is the target size and the design size is the director's win size, read at
// every beginFrame (the target size when no director is current). Quads that
// stay axis-aligned go through SDL's blitter (one scaled across the target's
// edge: only the texels on screen); an opaque picture drawn at full opacity
// that way is copied without blending. A picture quad that is rotated but
// keeps right angles (rotation with any scales, mirrored or not) is a rotated
// copy (SDL_RenderCopyEx), unless it is larger on screen than kMaxRotatedCopy
// times the target. Everything else — skew from nested rotations, filled
// rotated quads, huge rotated pictures — is drawn as two triangles
// (SDL_RenderGeometry), so any affine transform draws as it should.
#include <SDL.h>

#include <unordered_map>

#include "engine/base/Geometry.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"

namespace engine {

class SoftwareRenderer : public Renderer {
public:
    /// Draws onto its own memory surface of `pixels` (whole pixels; at least 1x1).
    explicit SoftwareRenderer(Size pixels);
    /// Draws onto `target` (not owned; it must outlive this renderer), whose
    /// output is `pixels` large. The caller presents it.
    SoftwareRenderer(SDL_Renderer* target, Size pixels);
    ~SoftwareRenderer() override;
    SoftwareRenderer(const SoftwareRenderer&) = delete;
    SoftwareRenderer& operator=(const SoftwareRenderer&) = delete;

    /// False when SDL could not create the surface or renderer; such a renderer
    /// draws nothing and reads back empty pictures.
    bool isValid() const { return renderer_ != nullptr; }
    Size getPixelSize() const { return pixels_; }
    /// The colour beginFrame clears to (default opaque black).
    void setClearColor(Color4B c) { clear_ = c; }
    /// Uses `design` instead of the director's win size (0 x 0: back to the director's).
    void setDesignSize(Size design) { designOverride_ = design; }

    /// Clears the target and takes the current design size.
    void beginFrame() override;
    /// Ends the frame: a screen capture waiting for a frame reads this one
    /// (ScreenCapture::frameDrawn) before the host presents it.
    void endFrame() override;
    void drawTexture(Texture* texture, const Rect& src, const Size& size, const Affine& world, Color3B color,
                     uint8_t alpha, bool flipX, bool flipY) override;
    void fillQuad(const Size& size, const Affine& world, Color4B color) override;

    /// The pixels drawn so far (the last frame once it has ended).
    Image readPixels() const;
    /// Writes the current pixels as a PNG at `path`; false (one log line) on failure.
    bool saveFrame(const std::string& path) const;

    /// Rotated copies and copies without blending (default on). Off, every
    /// rotated quad goes through the triangles and every picture is blended:
    /// the reference the fast paths are compared with.
    void setFastPaths(bool on) { fastPaths_ = on; }
    /// How many times the target's area a rotated copy may cover on screen.
    static constexpr float kMaxRotatedCopy = 4;

    /// Device textures kept for pictures seen so far (dropped when a picture dies).
    size_t cachedTextureCount() const { return cache_.size(); }
    /// Triangles submitted since beginFrame (blits and copies are not counted).
    size_t trianglesThisFrame() const { return triangles_; }

private:
    struct DeviceTexture {
        SDL_Texture* texture;
        bool opaque;  // every pixel at alpha 255
    };
    const DeviceTexture* deviceTexture(Texture* texture);
    void drawQuad(const DeviceTexture* tex, const float uv[4], const Size& size, const Affine& world,
                  SDL_Color color);
    bool drawAxisAligned(const DeviceTexture* tex, const float uv[4], SDL_FPoint topLeft, SDL_FPoint bottomRight,
                         SDL_Color color);
    bool drawRotatedCopy(SDL_Texture* tex, const float uv[4], const SDL_FPoint corners[4], SDL_Color color);
    SDL_Rect sourceRect(SDL_Texture* tex, float u0, float v0, float u1, float v1) const;
    bool blitVisibleTexels(SDL_Texture* tex, const SDL_Rect& src, const SDL_FRect& dst, const SDL_FRect& seen,
                           SDL_RendererFlip flip, SDL_Color color);
    SDL_FPoint toPixels(Vec2 p) const;

    SDL_Surface* surface_ = nullptr;   // owned (memory target only)
    SDL_Renderer* renderer_ = nullptr;
    bool ownsRenderer_ = false;
    Size pixels_;
    Size design_;
    Size designOverride_;
    Color4B clear_{0, 0, 0, 255};
    size_t triangles_ = 0;
    bool fastPaths_ = true;
    std::unordered_map<Texture*, DeviceTexture> cache_;
};

}  // namespace engine
