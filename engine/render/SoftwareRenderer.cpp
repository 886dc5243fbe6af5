#include "engine/render/SoftwareRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/base/Context.h"
#include "engine/base/Log.h"
#include "engine/render/ScreenCapture.h"
#include "engine/render/Texture.h"
#include "engine/scene/Director.h"

namespace engine {
namespace {
int wholePixels(float v) { return std::max(1, int(std::lround(v))); }
}  // namespace

SoftwareRenderer::SoftwareRenderer(Size pixels) {
    pixels_ = {float(wholePixels(pixels.width)), float(wholePixels(pixels.height))};
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, int(pixels_.width), int(pixels_.height), 32, SDL_PIXELFORMAT_ARGB8888);
    if (surface_) renderer_ = SDL_CreateSoftwareRenderer(surface_);
    if (!renderer_) {
        logf(LogPriority::Error, "engine", "software renderer could not be made: %s", SDL_GetError());
        return;
    }
    ownsRenderer_ = true;
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

SoftwareRenderer::SoftwareRenderer(SDL_Renderer* target, Size pixels) : renderer_(target) {
    pixels_ = {float(wholePixels(pixels.width)), float(wholePixels(pixels.height))};
    if (renderer_) SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

SoftwareRenderer::~SoftwareRenderer() {
    for (auto& [tex, dev] : cache_) {
        tex->removeDestroyHook(this);
        SDL_DestroyTexture(dev.texture);
    }
    cache_.clear();
    if (ownsRenderer_) SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
}

void SoftwareRenderer::beginFrame() {
    triangles_ = 0;
    if (designOverride_.width > 0 && designOverride_.height > 0) {
        design_ = designOverride_;
    } else {
        Director* d = Director::getInstance();
        design_ = d ? d->getWinSize() : pixels_;
    }
    if (!(design_.width > 0) || !(design_.height > 0)) design_ = pixels_;
    if (!renderer_) return;
    SDL_SetRenderDrawColor(renderer_, clear_.r, clear_.g, clear_.b, clear_.a);
    SDL_RenderClear(renderer_);
}

void SoftwareRenderer::endFrame() {
    if (renderer_) SDL_RenderFlush(renderer_);
    if (Context* c = Context::current())
        if (ScreenCapture* cap = c->findService<ScreenCapture>()) cap->frameDrawn(*this);
}

SDL_FPoint SoftwareRenderer::toPixels(Vec2 p) const {
    float sx = pixels_.width / design_.width, sy = pixels_.height / design_.height;
    return {p.x * sx, pixels_.height - p.y * sy};
}

namespace {
// Whether every pixel of `surface` is at alpha 255 (false when it has no alpha
// channel to read or cannot be locked: such pictures are blended, as before).
bool isOpaque(SDL_Surface* surface) {
    const SDL_PixelFormat* f = surface->format;
    if (!f->Amask) return f->BytesPerPixel == 4 || f->BytesPerPixel == 3;
    if (f->BytesPerPixel != 4 || SDL_LockSurface(surface) != 0) return false;
    bool opaque = true;
    for (int y = 0; y < surface->h && opaque; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(surface->pixels) +
                                                            size_t(y) * size_t(surface->pitch));
        for (int x = 0; x < surface->w; ++x)
            if ((row[x] & f->Amask) != f->Amask) {
                opaque = false;
                break;
            }
    }
    SDL_UnlockSurface(surface);
    return opaque;
}
}  // namespace

const SoftwareRenderer::DeviceTexture* SoftwareRenderer::deviceTexture(Texture* texture) {
    auto it = cache_.find(texture);
    if (it != cache_.end()) return &it->second;
    if (!texture->getSurface()) return nullptr;
    SDL_Texture* dev = SDL_CreateTextureFromSurface(renderer_, texture->getSurface());
    if (!dev) {
        logf(LogPriority::Error, "engine", "picture '%s' could not be drawn: %s", texture->getPath().c_str(),
             SDL_GetError());
        return nullptr;
    }
    SDL_SetTextureBlendMode(dev, SDL_BLENDMODE_BLEND);
    DeviceTexture& entry = cache_[texture] = {dev, isOpaque(texture->getSurface())};
    texture->addDestroyHook(this, [this](Texture* t) {
        auto i = cache_.find(t);
        if (i == cache_.end()) return;
        SDL_DestroyTexture(i->second.texture);
        cache_.erase(i);
    });
    return &entry;
}

void SoftwareRenderer::drawQuad(const DeviceTexture* tex, const float uv[4], const Size& size, const Affine& world,
                                SDL_Color color) {
    // Corners in node space, y up: bottom left, bottom right, top right, top left.
    const Vec2 corners[4] = {{0, 0}, {size.width, 0}, {size.width, size.height}, {0, size.height}};
    if (world.b == 0 && world.c == 0 && drawAxisAligned(tex, uv, toPixels(world.apply(corners[3])),
                                                        toPixels(world.apply(corners[1])), color))
        return;
    SDL_FPoint px[4];
    for (int i = 0; i < 4; ++i) px[i] = toPixels(world.apply(corners[i]));
    if (tex && fastPaths_ && drawRotatedCopy(tex->texture, uv, px, color)) return;
    // Texture v grows downwards, so the node's top edge takes the rectangle's top.
    const float u[4] = {uv[0], uv[2], uv[2], uv[0]};
    const float v[4] = {uv[3], uv[3], uv[1], uv[1]};
    SDL_Vertex vert[4];
    for (int i = 0; i < 4; ++i) {
        vert[i].position = px[i];
        vert[i].color = color;
        vert[i].tex_coord = {u[i], v[i]};
    }
    static const int kIndices[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(renderer_, tex ? tex->texture : nullptr, vert, 4, kIndices, 6);
    triangles_ += 2;
}

SDL_Rect SoftwareRenderer::sourceRect(SDL_Texture* tex, float u0, float v0, float u1, float v1) const {
    int tw = 0, th = 0;
    SDL_QueryTexture(tex, nullptr, nullptr, &tw, &th);
    return {int(std::lround(u0 * tw)), int(std::lround(v0 * th)), int(std::lround((u1 - u0) * tw)),
            int(std::lround((v1 - v0) * th))};
}

bool SoftwareRenderer::drawRotatedCopy(SDL_Texture* tex, const float uv[4], const SDL_FPoint px[4], SDL_Color color) {
    // The quad's edges on screen: along its x axis, and down its y axis.
    const float ux = px[1].x - px[0].x, uy = px[1].y - px[0].y;
    const float vx = px[0].x - px[3].x, vy = px[0].y - px[3].y;
    // Whole sizes stay whole: SDL cuts a copy's size to whole pixels, and a
    // size a hair below one would be scaled and lose a pixel.
    auto snap = [](float v) {
        float whole = std::round(v);
        return std::fabs(v - whole) < 1e-3f ? whole : v;
    };
    const float w = snap(std::hypot(ux, uy)), h = snap(std::hypot(vx, vy));
    if (!(w > 0) || !(h > 0) || !std::isfinite(w) || !std::isfinite(h)) return false;
    if (std::fabs(ux * vx + uy * vy) > 1e-3f * w * h) return false;  // skewed: no rectangle
    if (w * h > kMaxRotatedCopy * pixels_.width * pixels_.height) return false;
    const SDL_FPoint centre{(px[1].x + px[3].x) / 2, (px[1].y + px[3].y) / 2};
    // Nothing to draw when the quad's circle misses the target.
    const float radius = std::hypot(w, h) / 2;
    if (centre.x + radius < 0 || centre.y + radius < 0 || centre.x - radius > pixels_.width ||
        centre.y - radius > pixels_.height)
        return true;
    int flip = ux * vy - uy * vx < 0 ? SDL_FLIP_VERTICAL : SDL_FLIP_NONE;  // a mirrored quad
    float u0 = uv[0], v0 = uv[1], u1 = uv[2], v1 = uv[3];
    if (u0 > u1) std::swap(u0, u1), flip ^= SDL_FLIP_HORIZONTAL;
    if (v0 > v1) std::swap(v0, v1), flip ^= SDL_FLIP_VERTICAL;
    SDL_Rect src = sourceRect(tex, u0, v0, u1, v1);
    if (src.w <= 0 || src.h <= 0) return true;
    const SDL_FRect dst{snap(centre.x - w / 2), snap(centre.y - h / 2), w, h};
    const double angle = std::atan2(double(uy), double(ux)) * 180.0 / M_PI;
    SDL_SetTextureColorMod(tex, color.r, color.g, color.b);
    SDL_SetTextureAlphaMod(tex, color.a);
    bool ok = SDL_RenderCopyExF(renderer_, tex, &src, &dst, angle, nullptr, SDL_RendererFlip(flip)) == 0;
    SDL_SetTextureColorMod(tex, 255, 255, 255);
    SDL_SetTextureAlphaMod(tex, 255);
    return ok;
}

bool SoftwareRenderer::drawAxisAligned(const DeviceTexture* device, const float uv[4], SDL_FPoint topLeft,
                                       SDL_FPoint bottomRight, SDL_Color color) {
    // A quad that is neither rotated nor skewed goes through the blitter, far
    // cheaper than the triangle rasteriser for large pictures.
    int flip = SDL_FLIP_NONE;
    float u0 = uv[0], v0 = uv[1], u1 = uv[2], v1 = uv[3];
    if (topLeft.x > bottomRight.x) std::swap(topLeft.x, bottomRight.x), flip ^= SDL_FLIP_HORIZONTAL;
    if (topLeft.y > bottomRight.y) std::swap(topLeft.y, bottomRight.y), flip ^= SDL_FLIP_VERTICAL;
    SDL_FRect dst{topLeft.x, topLeft.y, bottomRight.x - topLeft.x, bottomRight.y - topLeft.y};
    // The part on the target; nothing to draw when there is none.
    if (!std::isfinite(dst.x) || !std::isfinite(dst.y) || !std::isfinite(dst.w) || !std::isfinite(dst.h)) return true;
    SDL_FRect seen{std::max(dst.x, 0.0f), std::max(dst.y, 0.0f), 0, 0};
    seen.w = std::min(dst.x + dst.w, pixels_.width) - seen.x;
    seen.h = std::min(dst.y + dst.h, pixels_.height) - seen.y;
    if (!(seen.w > 0) || !(seen.h > 0)) return true;
    bool crossesEdge = seen.w != dst.w || seen.h != dst.h || seen.x != dst.x || seen.y != dst.y;
    if (!device) {
        SDL_SetRenderDrawColor(renderer_, color.r, color.g, color.b, color.a);
        return SDL_RenderFillRectF(renderer_, &seen) == 0;
    }
    if (u0 > u1) std::swap(u0, u1), flip ^= SDL_FLIP_HORIZONTAL;
    if (v0 > v1) std::swap(v0, v1), flip ^= SDL_FLIP_VERTICAL;
    SDL_Texture* tex = device->texture;
    SDL_Rect src = sourceRect(tex, u0, v0, u1, v1);
    if (src.w <= 0 || src.h <= 0) return true;
    // An opaque picture at full opacity covers what is under it: a plain copy.
    const bool copy = fastPaths_ && device->opaque && color.a == 255;
    if (copy) SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_NONE);
    bool ok;
    if (crossesEdge && (float(src.w) != dst.w || float(src.h) != dst.h)) {
        ok = blitVisibleTexels(tex, src, dst, seen, SDL_RendererFlip(flip), color);
    } else {
        SDL_SetTextureColorMod(tex, color.r, color.g, color.b);
        SDL_SetTextureAlphaMod(tex, color.a);
        ok = SDL_RenderCopyExF(renderer_, tex, &src, &dst, 0, nullptr, SDL_RendererFlip(flip)) == 0;
        SDL_SetTextureColorMod(tex, 255, 255, 255);
        SDL_SetTextureAlphaMod(tex, 255);
    }
    if (copy) SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    return ok;
}

namespace {
/// Texels [first, first + count) of one axis, counted from the quad's left or
/// top, and the pixels they go to.
struct TexelSpan {
    int first, count;
    float at, length;
};

/// The texels of one axis that reach [seenFrom, seenTo): one span when a texel
/// is at most `limit` pixels (it passes the edge by less than a texel), else
/// one per texel, clipped to what is seen (a stretched texel is one colour).
std::vector<TexelSpan> visibleTexels(float start, float perTexel, float seenFrom, float seenTo, int texels,
                                     float limit) {
    int a = std::clamp(int(std::floor((seenFrom - start) / perTexel)), 0, texels);
    int b = std::clamp(int(std::ceil((seenTo - start) / perTexel)), a, texels);
    if (perTexel <= limit) return {{a, b - a, start + float(a) * perTexel, float(b - a) * perTexel}};
    std::vector<TexelSpan> out;
    for (int t = a; t < b; ++t) {
        float from = std::max(start + float(t) * perTexel, seenFrom);
        float to = std::min(start + float(t + 1) * perTexel, seenTo);
        if (to > from) out.push_back({t, 1, from, to - from});
    }
    return out;
}
}  // namespace

bool SoftwareRenderer::blitVisibleTexels(SDL_Texture* tex, const SDL_Rect& src, const SDL_FRect& dst,
                                         const SDL_FRect& seen, SDL_RendererFlip flip, SDL_Color color) {
    // SDL scales a blit that crosses the target's edge through a temporary
    // surface of the whole destination, without limit for a quad zoomed far
    // past the screen: blit only the texels on screen, whole, so the picture
    // lands where the full blit would put it.
    const float limit = std::max(pixels_.width, pixels_.height) / 4;
    const bool fx = flip & SDL_FLIP_HORIZONTAL, fy = flip & SDL_FLIP_VERTICAL;
    SDL_SetTextureColorMod(tex, color.r, color.g, color.b);
    SDL_SetTextureAlphaMod(tex, color.a);
    bool ok = true;
    for (const TexelSpan& x : visibleTexels(dst.x, dst.w / float(src.w), seen.x, seen.x + seen.w, src.w, limit)) {
        for (const TexelSpan& y : visibleTexels(dst.y, dst.h / float(src.h), seen.y, seen.y + seen.h, src.h, limit)) {
            SDL_Rect part{fx ? src.x + src.w - x.first - x.count : src.x + x.first,
                          fy ? src.y + src.h - y.first - y.count : src.y + y.first, x.count, y.count};
            SDL_FRect to{x.at, y.at, x.length, y.length};
            ok = SDL_RenderCopyExF(renderer_, tex, &part, &to, 0, nullptr, flip) == 0 && ok;
        }
    }
    SDL_SetTextureColorMod(tex, 255, 255, 255);
    SDL_SetTextureAlphaMod(tex, 255);
    return ok;
}

void SoftwareRenderer::drawTexture(Texture* texture, const Rect& src, const Size& size, const Affine& world,
                                   Color3B color, uint8_t alpha, bool flipX, bool flipY) {
    if (!renderer_ || !texture || alpha == 0 || !(size.width > 0) || !(size.height > 0)) return;
    const DeviceTexture* dev = deviceTexture(texture);
    if (!dev) return;
    float tw = float(texture->getPixelsWide()), th = float(texture->getPixelsHigh());
    if (!(tw > 0) || !(th > 0)) return;
    float uv[4] = {src.minX() / tw, src.minY() / th, src.maxX() / tw, src.maxY() / th};
    if (flipX) std::swap(uv[0], uv[2]);
    if (flipY) std::swap(uv[1], uv[3]);
    drawQuad(dev, uv, size, world, SDL_Color{color.r, color.g, color.b, alpha});
}

void SoftwareRenderer::fillQuad(const Size& size, const Affine& world, Color4B color) {
    if (!renderer_ || color.a == 0 || !(size.width > 0) || !(size.height > 0)) return;
    const float uv[4] = {0, 0, 1, 1};
    drawQuad(nullptr, uv, size, world, SDL_Color{color.r, color.g, color.b, color.a});
}

Image SoftwareRenderer::readPixels() const {
    Image img;
    if (!renderer_) return img;
    img.width = int(pixels_.width);
    img.height = int(pixels_.height);
    img.rgba.resize(size_t(img.width) * img.height * 4);
    if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, img.rgba.data(), img.width * 4) != 0) {
        logf(LogPriority::Error, "engine", "frame could not be read back: %s", SDL_GetError());
        return Image();
    }
    return img;
}

bool SoftwareRenderer::saveFrame(const std::string& path) const {
    Image img = readPixels();
    if (img.isEmpty()) {
        logf(LogPriority::Error, "engine", "frame '%s' not written: nothing to read back", path.c_str());
        return false;
    }
    return savePng(img, path);
}

}  // namespace engine
