#pragma once
// Pictures in memory and the texture cache.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/base/Ref.h"

struct SDL_Surface;

namespace engine {

/// A picture: RGBA pixels kept in an SDL surface (32-bit, straight alpha).
/// Reference counted; sprites retain the texture they show, so a texture the
/// cache forgets stays valid while something still draws it.
class Texture : public Ref {
public:
    /// Takes ownership of `surface` (converted to RGBA32 if needed); null on
    /// failure. The texture is autoreleased.
    static Texture* createWithSurface(SDL_Surface* surface, const std::string& path);
    /// Loads `path` as given (no search paths) with SDL2_image; null (and one
    /// log line naming the file) when it cannot be read or decoded.
    static Texture* createWithFile(const std::string& path);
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

/// Which version of a file a picture was decoded from.
struct FileStamp {
    unsigned long long device = 0, inode = 0, size = 0;
    long long modifiedSeconds = 0, modifiedNanoseconds = 0;
    bool operator==(const FileStamp&) const = default;
};

/// The cache of pictures loaded by file name (a Context service).
///
/// A purge (removeAllTextures) forgets every picture, but the pictures are not
/// freed at once: until the end of the frame (releasePurged, called by the
/// director after each frame) a picture asked for again whose file has not
/// changed comes back without being decoded again. So a scene that purges in
/// its build step and then loads the pictures the previous scene used costs
/// no decoding, and what the new scene does not use is freed once no node of
/// the old one holds it.
///
/// Bound: the pictures the cache holds and no node does are at most
/// kMaxUnheldBytes of pixels; past it addImage frees them.
class TextureCache {
public:
    /// Pixel bytes (4 a pixel) the cache may keep for pictures no node holds.
    static constexpr size_t kMaxUnheldBytes = 64u * 1024 * 1024;

    TextureCache();
    ~TextureCache();
    /// The picture `file` (a bare name goes through the search paths, an
    /// absolute path is used as given); loads it on first use and keeps it
    /// until removeAllTextures(). A missing or undecodable file logs one line
    /// naming it and yields null; the failure is not cached (a later call tries
    /// the file again).
    Texture* addImage(const std::string& file);
    /// The cached picture of `file`, or null; never loads.
    Texture* getTextureForKey(const std::string& file) const;
    /// Forgets every picture; textures still in use stay valid, and the next
    /// addImage reads the file again when it changed (so a rewritten file shows
    /// its new content); an unchanged one comes back undecoded until the end
    /// of the frame (see the top).
    void removeAllTextures();
    /// Forgets one picture, for good (a later addImage decodes it again).
    void removeTextureForKey(const std::string& file);
    /// Lets go of the pictures purged and not asked for again: those no node
    /// holds are freed.
    void releasePurged();
    size_t size() const { return textures_.size(); }
    /// Pictures purged and still kept for a quick return.
    size_t purgedCount() const { return purged_.size(); }
    /// Pictures decoded from files so far.
    size_t decodeCount() const { return decodes_; }

private:
    struct Entry {
        Texture* texture;  // retained
        FileStamp stamp;
    };
    void trimUnheld();

    std::map<std::string, Entry> textures_;
    std::map<std::string, Entry> purged_;
    size_t decodes_ = 0;
};

}  // namespace engine
