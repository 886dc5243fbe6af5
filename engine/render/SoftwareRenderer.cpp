#include "engine/render/SoftwareRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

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
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, int(pixels_.width), int(pixels_.height), 32, SDL_PIXELFORMAT_RGBA32);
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
        SDL_DestroyTexture(dev);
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

SDL_Texture* SoftwareRenderer::deviceTexture(Texture* texture) {
    auto it = cache_.find(texture);
    if (it != cache_.end()) return it->second;
    if (!texture->getSurface()) return nullptr;
    SDL_Texture* dev = SDL_CreateTextureFromSurface(renderer_, texture->getSurface());
    if (!dev) {
        logf(LogPriority::Error, "engine", "picture '%s' could not be drawn: %s", texture->getPath().c_str(),
             SDL_GetError());
        return nullptr;
    }
    SDL_SetTextureBlendMode(dev, SDL_BLENDMODE_BLEND);
    cache_[texture] = dev;
    texture->addDestroyHook(this, [this](Texture* t) {
        auto i = cache_.find(t);
        if (i == cache_.end()) return;
        SDL_DestroyTexture(i->second);
        cache_.erase(i);
    });
    return dev;
}

void SoftwareRenderer::drawQuad(SDL_Texture* tex, const float uv[4], const Size& size, const Affine& world,
                                SDL_Color color) {
    // Corners in node space, y up: bottom left, bottom right, top right, top left.
    const Vec2 corners[4] = {{0, 0}, {size.width, 0}, {size.width, size.height}, {0, size.height}};
    if (world.b == 0 && world.c == 0 && drawAxisAligned(tex, uv, toPixels(world.apply(corners[3])),
                                                        toPixels(world.apply(corners[1])), color))
        return;
    // Texture v grows downwards, so the node's top edge takes the rectangle's top.
    const float u[4] = {uv[0], uv[2], uv[2], uv[0]};
    const float v[4] = {uv[3], uv[3], uv[1], uv[1]};
    SDL_Vertex vert[4];
    for (int i = 0; i < 4; ++i) {
        vert[i].position = toPixels(world.apply(corners[i]));
        vert[i].color = color;
        vert[i].tex_coord = {u[i], v[i]};
    }
    static const int kIndices[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(renderer_, tex, vert, 4, kIndices, 6);
    triangles_ += 2;
}

bool SoftwareRenderer::drawAxisAligned(SDL_Texture* tex, const float uv[4], SDL_FPoint topLeft, SDL_FPoint bottomRight,
                                       SDL_Color color) {
    // A quad that is neither rotated nor skewed goes through the blitter, far
    // cheaper than the triangle rasteriser for large pictures.
    int flip = SDL_FLIP_NONE;
    float u0 = uv[0], v0 = uv[1], u1 = uv[2], v1 = uv[3];
    if (topLeft.x > bottomRight.x) std::swap(topLeft.x, bottomRight.x), flip ^= SDL_FLIP_HORIZONTAL;
    if (topLeft.y > bottomRight.y) std::swap(topLeft.y, bottomRight.y), flip ^= SDL_FLIP_VERTICAL;
    SDL_FRect dst{topLeft.x, topLeft.y, bottomRight.x - topLeft.x, bottomRight.y - topLeft.y};
    // The part on the target; nothing to draw when there is none.
    SDL_FRect seen{std::max(dst.x, 0.0f), std::max(dst.y, 0.0f), 0, 0};
    seen.w = std::min(dst.x + dst.w, pixels_.width) - seen.x;
    seen.h = std::min(dst.y + dst.h, pixels_.height) - seen.y;
    if (!(seen.w > 0) || !(seen.h > 0)) return true;
    bool crossesEdge = seen.w != dst.w || seen.h != dst.h || seen.x != dst.x || seen.y != dst.y;
    if (!tex) {
        SDL_SetRenderDrawColor(renderer_, color.r, color.g, color.b, color.a);
        return SDL_RenderFillRectF(renderer_, &seen) == 0;
    }
    if (u0 > u1) std::swap(u0, u1), flip ^= SDL_FLIP_HORIZONTAL;
    if (v0 > v1) std::swap(v0, v1), flip ^= SDL_FLIP_VERTICAL;
    int tw = 0, th = 0;
    SDL_QueryTexture(tex, nullptr, nullptr, &tw, &th);
    SDL_Rect src{int(std::lround(u0 * tw)), int(std::lround(v0 * th)), int(std::lround((u1 - u0) * tw)),
                 int(std::lround((v1 - v0) * th))};
    if (src.w <= 0 || src.h <= 0) return true;
    if (crossesEdge && (float(src.w) != dst.w || float(src.h) != dst.h)) {
        // SDL scales a blit that crosses the target's edge through a temporary
        // surface of the whole destination, without limit for a quad zoomed far
        // past the screen: draw the visible part alone, as two triangles.
        auto lerp = [](float a, float b, float f) { return a + (b - a) * f; };
        bool fx = flip & SDL_FLIP_HORIZONTAL, fy = flip & SDL_FLIP_VERTICAL;
        float ul = fx ? u1 : u0, ur = fx ? u0 : u1, vt = fy ? v1 : v0, vb = fy ? v0 : v1;
        float su0 = lerp(ul, ur, (seen.x - dst.x) / dst.w), su1 = lerp(ul, ur, (seen.x + seen.w - dst.x) / dst.w);
        float sv0 = lerp(vt, vb, (seen.y - dst.y) / dst.h), sv1 = lerp(vt, vb, (seen.y + seen.h - dst.y) / dst.h);
        SDL_Vertex vert[4] = {{{seen.x, seen.y + seen.h}, color, {su0, sv1}},
                              {{seen.x + seen.w, seen.y + seen.h}, color, {su1, sv1}},
                              {{seen.x + seen.w, seen.y}, color, {su1, sv0}},
                              {{seen.x, seen.y}, color, {su0, sv0}}};
        static const int kIndices[6] = {0, 1, 2, 0, 2, 3};
        triangles_ += 2;
        return SDL_RenderGeometry(renderer_, tex, vert, 4, kIndices, 6) == 0;
    }
    SDL_SetTextureColorMod(tex, color.r, color.g, color.b);
    SDL_SetTextureAlphaMod(tex, color.a);
    bool ok = SDL_RenderCopyExF(renderer_, tex, &src, &dst, 0, nullptr, SDL_RendererFlip(flip)) == 0;
    SDL_SetTextureColorMod(tex, 255, 255, 255);
    SDL_SetTextureAlphaMod(tex, 255);
    return ok;
}

void SoftwareRenderer::drawTexture(Texture* texture, const Rect& src, const Size& size, const Affine& world,
                                   Color3B color, uint8_t alpha, bool flipX, bool flipY) {
    if (!renderer_ || !texture || alpha == 0 || !(size.width > 0) || !(size.height > 0)) return;
    SDL_Texture* dev = deviceTexture(texture);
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
