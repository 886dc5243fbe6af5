#pragma once
// Pictures in memory and the texture cache.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/render/PictureFile.h"

struct SDL_Surface;

namespace engine {

/// A picture: RGBA pixels kept in an SDL surface (32-bit, straight alpha).
/// Reference counted; sprites retain the texture they show, so a texture the
/// cache forgets stays valid while something still draws it.
class Texture : public Ref {
public:
    /// Takes ownership of `surface` (kept when it is RGBA32 with pixels of its
    /// own, else converted to RGBA32 and freed); null on failure. The texture
    /// is autoreleased.
    static Texture* createWithSurface(SDL_Surface* surface, const std::string& path);
    /// Loads `path` as given (no search paths): read once and decoded within
    /// `limits` (see PictureFile); null (and one log line naming the file)
    /// when it cannot be read, is refused or does not decode.
    static Texture* createWithFile(const std::string& path, const PictureLimits& limits = PictureLimits());
    ~Texture() override;

    int getPixelsWide() const { return width_; }
    int getPixelsHigh() const { return height_; }
    /// The resolved file the picture came from ("" for made pictures).
    const std::string& getPath() const { return path_; }
    SDL_Surface* getSurface() const { return surface_; }

    /// Calls `hook(this)` when the texture is destroyed (renderers drop their
    /// device copies). `owner` identifies the hook for removeDestroyHook; one
    /// hook per owner, a second add replaces the first.
    void addDestroyHook(const void* owner, std::function<void(Texture*)> hook);
    void removeDestroyHook(const void* owner);

public:
    Texture() = default;

private:
    SDL_Surface* surface_ = nullptr;
    int width_ = 0, height_ = 0;
    std::string path_;
    std::vector<std::pair<const void*, std::function<void(Texture*)>>> hooks_;
};

/// The cache of pictures loaded by file name (a Context service).
///
/// A purge (removeAllTextures) forgets every picture, but keeps the decoded
/// pictures aside: one asked for again whose file has not changed comes back
/// without being decoded again, so a scene that purges in its build step and
/// then loads pictures seen before costs no decoding. What is kept aside is
/// bounded: after each frame (the director calls trimPurged) the pictures
/// purged and not asked for again are let go, least recently used first,
/// until they take at most purgedLimit() bytes of pixels; a picture let go is
/// freed once no node holds it.
class TextureCache {
public:
    /// Pixel bytes (4 a pixel) of purged pictures kept for a quick return.
    static constexpr size_t kDefaultPurgedLimit = 48u * 1024 * 1024;
    /// Pixel bytes the cache may keep for pictures no node holds before a
    /// purge: past it addImage lets them go.
    static constexpr size_t kMaxUnheldBytes = 64u * 1024 * 1024;

    TextureCache();
    ~TextureCache();
    /// The picture `file` (a bare name goes through the search paths, an
    /// absolute path is used as given); loads it on first use and keeps it
    /// until removeAllTextures(). A missing or undecodable file logs one line
    /// naming it and yields null; the failure is not cached (a later call tries
    /// the file again). `limits` bound the picture when its file is read (the
    /// default is the limit for any picture file); a cached picture is
    /// returned as it is.
    Texture* addImage(const std::string& file, const PictureLimits& limits = PictureLimits());
    /// The cached picture of `file`, or null; never loads.
    Texture* getTextureForKey(const std::string& file) const;
    /// Forgets every picture; textures still in use stay valid, and the next
    /// addImage reads the file again when it changed (so a rewritten file shows
    /// its new content); an unchanged one comes back undecoded (see the top).
    void removeAllTextures();
    /// Forgets one picture, for good (a later addImage decodes it again).
    void removeTextureForKey(const std::string& file);
    /// Lets go of purged pictures, least recently used first, until they take
    /// at most purgedLimit() bytes.
    void trimPurged();
    void setPurgedLimit(size_t bytes) { purgedLimit_ = bytes; }
    size_t purgedLimit() const { return purgedLimit_; }
    size_t size() const { return textures_.size(); }
    /// Pictures purged and still kept for a quick return, and their bytes.
    size_t purgedCount() const { return purged_.size(); }
    size_t purgedBytes() const { return purgedBytes_; }
    /// Pictures decoded from files so far.
    size_t decodeCount() const { return decodes_; }

private:
    struct Entry {
        Texture* texture;  // retained
        FileStamp stamp;
        unsigned long long lastUse = 0;
    };
    void trimUnheld();
    void dropPurged(std::map<std::string, Entry>::iterator it);

    std::map<std::string, Entry> textures_;
    std::map<std::string, Entry> purged_;
    size_t purgedBytes_ = 0;
    size_t purgedLimit_ = kDefaultPurgedLimit;
    unsigned long long uses_ = 0;
    size_t decodes_ = 0;
};

}  // namespace engine
