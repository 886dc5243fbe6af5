#include "engine/render/Texture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/render/AssetPath.h"
#include "engine/render/PictureHeader.h"

namespace engine {

Texture* Texture::createWithSurface(SDL_Surface* surface, const std::string& path) {
    if (!surface) return nullptr;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(surface);
    if (!rgba) return nullptr;
    Texture* t = new (std::nothrow) Texture();
    if (!t) {
        SDL_FreeSurface(rgba);
        return nullptr;
    }
    t->surface_ = rgba;
    t->width_ = rgba->w;
    t->height_ = rgba->h;
    t->path_ = path;
    t->autorelease();
    return t;
}

Texture* Texture::createWithFile(const std::string& path) {
    if (!pictureFitsLimits(path)) return nullptr;
    SDL_Surface* s = IMG_Load(path.c_str());
    if (!s) {
        logf(LogPriority::Error, "engine", "picture '%s' could not be loaded: %s", logQuote(path).c_str(), IMG_GetError());
        return nullptr;
    }
    return createWithSurface(s, path);
}

Texture::~Texture() {
    // Hooks may remove themselves; run a copy.
    auto hooks = std::move(hooks_);
    for (auto& [owner, hook] : hooks) hook(this);
    if (surface_) SDL_FreeSurface(surface_);
}

void Texture::addDestroyHook(const void* owner, std::function<void(Texture*)> hook) {
    for (auto& h : hooks_) {
        if (h.first == owner) {
            h.second = std::move(hook);
            return;
        }
    }
    hooks_.emplace_back(owner, std::move(hook));
}

void Texture::removeDestroyHook(const void* owner) {
    hooks_.erase(std::remove_if(hooks_.begin(), hooks_.end(), [owner](const auto& h) { return h.first == owner; }),
                 hooks_.end());
}

TextureCache::TextureCache() = default;

TextureCache::~TextureCache() { removeAllTextures(); }

Texture* TextureCache::addImage(const std::string& file) {
    auto it = textures_.find(file);
    if (it != textures_.end()) return it->second;
    std::string path = findAssetPath(file);
    if (path.empty()) {
        logf(LogPriority::Error, "engine", "picture '%s' could not be loaded: no such file", file.c_str());
        return nullptr;
    }
    Texture* t = Texture::createWithFile(path);
    if (!t) return nullptr;
    t->retain();
    textures_[file] = t;
    return t;
}

Texture* TextureCache::getTextureForKey(const std::string& file) const {
    auto it = textures_.find(file);
    return it == textures_.end() ? nullptr : it->second;
}

void TextureCache::removeAllTextures() {
    auto old = std::move(textures_);
    textures_.clear();
    for (auto& [name, t] : old) t->release();
}

void TextureCache::removeTextureForKey(const std::string& file) {
    auto it = textures_.find(file);
    if (it == textures_.end()) return;
    Texture* t = it->second;
    textures_.erase(it);
    t->release();
}

}  // namespace engine
