#include "engine/render/Texture.h"

#include <SDL.h>
#include <SDL_image.h>

#include "engine/base/Log.h"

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

Texture::~Texture() {
    if (surface_) SDL_FreeSurface(surface_);
}

TextureCache::TextureCache() = default;

TextureCache::~TextureCache() { removeAllTextures(); }

Texture* TextureCache::addImage(const std::string& file) {
    auto it = textures_.find(file);
    if (it != textures_.end()) return it->second;
    // Search paths arrive with the platform services; until then the name is used as given.
    SDL_Surface* s = IMG_Load(file.c_str());
    if (!s) {
        logf(LogPriority::Error, "engine", "picture '%s' could not be loaded: %s", file.c_str(), IMG_GetError());
        return nullptr;
    }
    Texture* t = Texture::createWithSurface(s, file);
    if (!t) return nullptr;
    t->retain();
    textures_[file] = t;
    return t;
}

void TextureCache::removeAllTextures() {
    for (auto& [name, t] : textures_) t->release();
    textures_.clear();
}

}  // namespace engine
