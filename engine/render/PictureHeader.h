#pragma once
// The size check every picture passes before it is decoded: the width and
// height read from the picture's header, and the file's byte size, against
// limits. A decoder given a file that claims 30000x30000 pixels would ask for
// gigabytes before it finds out the data is short; this check costs a few
// dozen bytes of reading.
#include <cstddef>
#include <cstdint>
#include <string>

namespace engine {

/// Largest picture from outside the engine decodes, in pixels on either edge.
constexpr int kMaxPictureEdge = 4096;
/// Largest picture file the engine reads, in bytes (a 4096x4096 picture
/// stored without compression, plus room for its headers).
constexpr uint64_t kMaxPictureFileBytes = uint64_t(kMaxPictureEdge) * kMaxPictureEdge * 4 + (1u << 20);

/// What a picture may be: edges of 1..maxWidth and 1..maxHeight pixels, a file
/// of at most maxFileBytes. The default is the limit for any picture file;
/// upTo() gives the limits of a picture the engine made itself (a capture of
/// a screen of that size).
struct PictureLimits {
    int maxWidth = kMaxPictureEdge;
    int maxHeight = kMaxPictureEdge;
    uint64_t maxFileBytes = kMaxPictureFileBytes;

    /// At most `width` x `height` pixels, in a file of at most those pixels
    /// stored without compression plus 1 MiB (as the default is for 4096x4096).
    static PictureLimits upTo(int width, int height);
};

/// The formats the check reads; each is decoded only by its own decoder.
enum class PictureFormat { None, Png, Jpeg, Bmp };

struct PictureHeader {
    int width = 0, height = 0;
    PictureFormat format = PictureFormat::None;
};

/// Reads the header of a picture (PNG, JPEG or BMP) from its first `size`
/// bytes, of a file of `fileBytes` bytes in all (`size` may be less). True
/// when the file is at most limits.maxFileBytes and its header declares a
/// picture within the limits' edges; otherwise false with the reason in `why`
/// (one short phrase). A JPEG's frame header is looked for within its first
/// 1 MiB. Nothing is logged and nothing is decoded.
bool checkPictureHeaderBytes(const uint8_t* data, size_t size, uint64_t fileBytes, PictureHeader& out,
                             std::string& why, const PictureLimits& limits = PictureLimits());

}  // namespace engine
