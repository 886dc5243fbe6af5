#pragma once
// The size check every picture file passes before it is decoded: the width
// and height read from the file's header, and the file's byte size, against
// fixed limits. A decoder given a file that claims 30000x30000 pixels would
// ask for gigabytes before it finds out the data is short; this check costs a
// few dozen bytes of reading.
#include <cstddef>
#include <cstdint>
#include <string>

namespace engine {

/// Largest picture the engine decodes, in pixels on either edge.
constexpr int kMaxPictureEdge = 4096;
/// Largest picture file the engine reads, in bytes (a 4096x4096 picture
/// stored without compression, plus room for its headers).
constexpr uint64_t kMaxPictureFileBytes = uint64_t(kMaxPictureEdge) * kMaxPictureEdge * 4 + (1u << 20);

struct PictureHeader {
    int width = 0, height = 0;
    const char* format = "";  // "PNG", "JPEG", "GIF", "BMP"
};

/// Reads the header of the picture file at `path` (PNG, JPEG, GIF or BMP).
/// True when the file is a regular file of at most kMaxPictureFileBytes whose
/// header declares a picture of 1..kMaxPictureEdge pixels on each edge;
/// otherwise false with the reason in `why` (one short phrase). Nothing is
/// logged and nothing is decoded.
bool checkPictureHeader(const std::string& path, PictureHeader& out, std::string& why);

/// checkPictureHeader for a loader: false (and one log line naming the file and
/// the reason) when the picture must not be decoded.
bool pictureFitsLimits(const std::string& path);

/// The same check over bytes already in memory (the first bytes of a file of
/// `fileBytes` bytes in all; `size` may be less than that).
bool checkPictureHeaderBytes(const uint8_t* data, size_t size, uint64_t fileBytes, PictureHeader& out,
                             std::string& why);

}  // namespace engine
