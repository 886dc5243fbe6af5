#pragma once
// Reading a picture: the file is opened once, its bytes are read once from
// that descriptor within a bound known before reading, the header check runs
// on those bytes, and the same bytes go to the decoder of the format the check
// found. Nothing between the check and the decode reads the file again, so a
// file renamed over the path meanwhile never reaches a decoder unchecked, and
// a file whose header says one format is never decoded as another.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/render/PictureHeader.h"

struct SDL_Surface;

namespace engine {

/// Which version of a file a picture was decoded from.
struct FileStamp {
    unsigned long long device = 0, inode = 0, size = 0;
    long long modifiedSeconds = 0, modifiedNanoseconds = 0;
    bool operator==(const FileStamp&) const = default;
};

/// Why a picture was not decoded.
struct PictureFault {
    /// True when the checks refused it before any decoder saw it (the file,
    /// its size, its format or the size its header declares); false when its
    /// decoder refused it, or decoded another size than the header's.
    bool beforeDecoding = false;
    std::string why;
};

/// Decodes the picture file held in `data` (all `size` bytes of it): the
/// header check under `limits` first, then the decoder of the format the
/// header names (PNG, JPEG or BMP; the decoder is never left to guess), and a
/// decoded picture of another size than the header declares is refused. The
/// surface is the caller's to free; null with the reason in `fault`. Logs
/// nothing.
SDL_Surface* decodePicture(const uint8_t* data, size_t size, const PictureLimits& limits, PictureFault& fault);
/// The decoding half of decodePicture, for bytes already checked: `header` is
/// what checkPictureHeaderBytes read from these same bytes.
SDL_Surface* decodeCheckedPicture(const uint8_t* data, size_t size, const PictureHeader& header, PictureFault& fault);

/// One picture file, opened once for reading. The stamp and the bytes come
/// from the same open descriptor.
class PictureFile {
public:
    /// Opens `path` as given (no search paths). Only a regular file is kept
    /// open; opening a FIFO or a device does not block.
    explicit PictureFile(const std::string& path);
    ~PictureFile();
    PictureFile(const PictureFile&) = delete;
    PictureFile& operator=(const PictureFile&) = delete;

    /// The version of the file that was opened (all zero when none was).
    const FileStamp& stamp() const { return stamp_; }

    /// Reads the opened file's bytes (none when it is larger than
    /// limits.maxFileBytes, and at most one byte past it when it grows while
    /// read) and decodes them with decodePicture. Null, and one log line
    /// naming the file, when it fails: "picture '...' refused before decoding:
    /// ..." or "picture '...' could not be loaded: ...". Call it once.
    SDL_Surface* decode(const PictureLimits& limits = PictureLimits());

private:
    std::string path_;
    int fd_ = -1;
    FileStamp stamp_;
    std::string openFault_;
};

}  // namespace engine
