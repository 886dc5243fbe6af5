#pragma once
// Pictures in memory and the texture cache.
#include <map>
#include <string>

#include "engine/base/Ref.h"

struct SDL_Surface;

namespace engine {

/// A picture: RGBA pixels kept in an SDL surface (32-bit, straight alpha).
/// Reference counted; sprites retain the texture they show, so a texture the
/// cache forgets stays valid while something still draws it.
class Texture : public Ref {
public:
    /// Takes ownership of `surface` (converted to RGBA32 if needed); null on failure.
    static Texture* createWithSurface(SDL_Surface* surface, const std::string& path);
    ~Texture() override;

    int getPixelsWide() const { return width_; }
    int getPixelsHigh() const { return height_; }
    /// The resolved file the picture came from ("" for made pictures).
    const std::string& getPath() const { return path_; }
    SDL_Surface* getSurface() const { return surface_; }

public:
    Texture() = default;

private:
    SDL_Surface* surface_ = nullptr;
    int width_ = 0, height_ = 0;
    std::string path_;
};

/// The cache of pictures loaded by file name (a Context service).
class TextureCache {
public:
    TextureCache();
    ~TextureCache();
    /// The picture `file` (a bare name goes through the search paths); loads it
    /// on first use. A missing or undecodable file logs one line naming it and
    /// yields null.
    Texture* addImage(const std::string& file);
    /// Forgets every picture; textures still in use stay valid, and the next
    /// addImage reads the file again.
    void removeAllTextures();
    size_t size() const { return textures_.size(); }

private:
    std::map<std::string, Texture*> textures_;  // retained
};

}  // namespace engine
