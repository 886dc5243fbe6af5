/*
 * Keeps decoded pictures in reference-counted textures, and in a cache that looks them up by the
 * name the caller used. A picture moves between two maps: the live one, and the purged one that a
 * purge fills and a later request can take it back from. Each entry in either map owns one
 * reference, and the purged byte total changes together with the purged map. A shared use counter,
 * raised on each hit, return or load, gives the order in which purged pictures are let go.
 */
#include "engine/render/Texture.h"

#include <SDL.h>

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/render/AssetPath.h"

namespace engine {

Texture* Texture::createWithSurface(SDL_Surface* surface, const std::string& path) {
    if (!surface) return nullptr;
    // A picture decoded as RGBA already is kept as it is (no second copy),
    // unless its pixels belong to someone else.
    SDL_Surface* rgba = surface;
    // A preallocated surface does not own its pixel memory, so it is converted even when the
    // format already matches; the copy then outlives the caller's buffer. The source is freed
    // whether or not the conversion succeeds, so ownership is taken on failure too.
    if (surface->format->format != SDL_PIXELFORMAT_RGBA32 || (surface->flags & SDL_PREALLOC)) {
        rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(surface);
    }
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

Texture* Texture::createWithFile(const std::string& path, const PictureLimits& limits) {
    return createWithSurface(PictureFile(path).decode(limits), path);
}

Texture::~Texture() {
    // Hooks may remove themselves; run a copy.
    auto hooks = std::move(hooks_);
    // Hooks run before the surface is freed, so they can still read the picture's size and pixels.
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

namespace {

// Widening before the multiplication keeps large pictures from overflowing int. A 1024 x 1024
// picture counts as 4,194,304 bytes.
size_t pixelBytes(const Texture* t) { return size_t(t->getPixelsWide()) * size_t(t->getPixelsHigh()) * 4; }

}  // namespace

TextureCache::TextureCache() = default;

TextureCache::~TextureCache() {
    removeAllTextures();
    // With a limit of zero trimPurged keeps releasing until the byte total is zero. The live
    // pictures have to be moved across first to be included.
    purgedLimit_ = 0;
    trimPurged();
}

Texture* TextureCache::addImage(const std::string& file, const PictureLimits& limits) {
    auto it = textures_.find(file);
    if (it != textures_.end()) {
        // The key is the name as given, not the resolved path, so two spellings of one file make
        // two entries.
        it->second.lastUse = ++uses_;
        return it->second.texture;
    }
    std::string path = findAssetPath(file);
    if (path.empty()) {
        logf(LogPriority::Error, "engine", "picture '%s' could not be loaded: no such file", file.c_str());
        return nullptr;
    }
    // One open serves both: the version it finds decides whether a purged
    // picture comes back, and is the version decoded otherwise.
    PictureFile picture(path);
    const FileStamp stamp = picture.stamp();
    if (auto p = purged_.find(file); p != purged_.end()) {
        Entry back = p->second;
        bool same = back.stamp == stamp && back.texture->getPath() == path;
        if (same) back.texture->retain();  // across dropPurged's release
        // The old entry goes in either case: a match moves back to the live map, a stale one makes
        // room for the new decode. The extra retain above becomes the live map's reference, so the
        // count ends where it began. The iterator is dead after this call, hence the copy of the
        // entry.
        dropPurged(p);
        if (same) {
            back.lastUse = ++uses_;
            textures_[file] = back;
            return back.texture;
        }
    }
    Texture* t = Texture::createWithSurface(picture.decode(limits), path);
    if (!t) return nullptr;
    ++decodes_;
    // The cache's own reference, beside the one the autorelease pool will drop. Until the pool
    // drains the count is above one, so the trimUnheld call below spares the new picture.
    t->retain();
    textures_[file] = {t, stamp, ++uses_};
    trimUnheld();
    return t;
}

void TextureCache::trimUnheld() {
    // Held by the cache alone: its own reference (the autorelease pool may
    // still hold the creator's for a new one, which a node then takes over).
    size_t unheld = 0;
    for (const auto& [name, e] : textures_)
        if (e.texture->referenceCount() == 1) unheld += pixelBytes(e.texture);
    // Crossing the bound drops every unheld picture, not just the excess: seventeen unheld
    // pictures of 4 MiB make 68 MiB, over the 64 MiB bound, and all seventeen go.
    if (unheld <= kMaxUnheldBytes) return;
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second.texture->referenceCount() == 1) {
            it->second.texture->release();
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

Texture* TextureCache::getTextureForKey(const std::string& file) const {
    auto it = textures_.find(file);
    return it == textures_.end() ? nullptr : it->second.texture;
}

void TextureCache::removeAllTextures() {
    for (auto& [name, e] : textures_) {
        // emplace does not overwrite, so an older purged entry of this name must leave first;
        // otherwise its bytes would be counted beside the new ones and the live entry's reference
        // would be lost. No retain is needed here, since the reference moves with the entry.
        if (auto old = purged_.find(name); old != purged_.end()) dropPurged(old);
        purged_.emplace(name, e);
        purgedBytes_ += pixelBytes(e.texture);
    }
    textures_.clear();
}

void TextureCache::removeTextureForKey(const std::string& file) {
    auto it = textures_.find(file);
    if (it == textures_.end()) return;
    Texture* t = it->second.texture;
    // The entry is erased before the release, so a destroy hook that looks this name up does not
    // find a dying texture.
    textures_.erase(it);
    t->release();
}

void TextureCache::dropPurged(std::map<std::string, Entry>::iterator it) {
    // The size is read while the texture is surely alive, because the release below may destroy
    // it.
    purgedBytes_ -= pixelBytes(it->second.texture);
    Texture* t = it->second.texture;
    purged_.erase(it);
    t->release();
}

void TextureCache::trimPurged() {
    while (purgedBytes_ > purgedLimit_ && !purged_.empty()) {
        auto oldest = purged_.begin();
        for (auto it = purged_.begin(); it != purged_.end(); ++it)
            if (it->second.lastUse < oldest->second.lastUse) oldest = it;
        dropPurged(oldest);
    }
}

}  // namespace engine
