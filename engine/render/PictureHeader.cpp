#include "engine/render/PictureHeader.h"

#include <algorithm>
#include <cstring>

namespace engine {
namespace {

uint32_t be16(const uint8_t* p) { return uint32_t(p[0]) << 8 | p[1]; }
uint32_t be32(const uint8_t* p) { return be16(p) << 16 | be16(p + 2); }
int32_t le32(const uint8_t* p) { return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24); }

// A JPEG keeps its size in the frame header, after any metadata segments.
constexpr size_t kJpegScanBytes = 1u << 20;

bool isPng(const uint8_t* d, size_t n) { return n >= 8 && std::memcmp(d, "\x89PNG\r\n\x1a\n", 8) == 0; }
bool isJpeg(const uint8_t* d, size_t n) { return n >= 3 && d[0] == 0xFF && d[1] == 0xD8 && d[2] == 0xFF; }
bool isBmp(const uint8_t* d, size_t n) { return n >= 2 && d[0] == 'B' && d[1] == 'M'; }

// The size in the first frame header of a JPEG; false when none is in `n` bytes.
bool jpegSize(const uint8_t* d, size_t n, uint32_t& w, uint32_t& h) {
    size_t i = 2;
    while (i + 4 <= n) {
        if (d[i] != 0xFF) return false;
        uint8_t marker = d[i + 1];
        if (marker == 0xFF) {  // fill byte
            ++i;
            continue;
        }
        // 0xFF 0x00 is no marker: a decoder skips it and looks for the next
        // 0xFF, so the segments read on from here would not be the ones it
        // reads, nor the frame header (the size) it takes.
        if (marker == 0x00) return false;
        if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // no length
            i += 2;
            continue;
        }
        size_t length = be16(d + i + 2);
        if (length < 2) return false;
        bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            if (i + 9 > n) return false;
            h = be16(d + i + 5);
            w = be16(d + i + 7);
            return true;
        }
        if (marker == 0xD9 || marker == 0xDA) return false;  // end, or scan data before any frame header
        i += 2 + length;
    }
    return false;
}

}  // namespace

PictureLimits PictureLimits::upTo(int width, int height) {
    PictureLimits l;
    l.maxWidth = width;
    l.maxHeight = height;
    l.maxFileBytes = uint64_t(std::max(width, 0)) * uint64_t(std::max(height, 0)) * 4 + (1u << 20);
    return l;
}

bool checkPictureHeaderBytes(const uint8_t* d, size_t n, uint64_t fileBytes, PictureHeader& out, std::string& why,
                             const PictureLimits& limits) {
    out = PictureHeader();
    if (fileBytes > limits.maxFileBytes) {
        why = "the file is " + std::to_string(fileBytes) + " bytes, more than " + std::to_string(limits.maxFileBytes);
        return false;
    }
    int64_t w = 0, h = 0;
    PictureFormat format = PictureFormat::None;
    if (isPng(d, n)) {
        format = PictureFormat::Png;
        if (n < 24 || std::memcmp(d + 12, "IHDR", 4) != 0) {
            why = "the PNG header is cut short";
            return false;
        }
        w = be32(d + 16);
        h = be32(d + 20);
    } else if (isJpeg(d, n)) {
        format = PictureFormat::Jpeg;
        uint32_t jw = 0, jh = 0;
        if (!jpegSize(d, std::min(n, kJpegScanBytes), jw, jh)) {
            why = "no JPEG frame header within the first " + std::to_string(kJpegScanBytes) + " bytes";
            return false;
        }
        w = jw;
        h = jh;
    } else if (isBmp(d, n)) {
        format = PictureFormat::Bmp;
        if (n < 26) {
            why = "the BMP header is cut short";
            return false;
        }
        w = le32(d + 18);
        h = le32(d + 22);
        if (h < 0) h = -h;  // rows stored top-down
    } else {
        why = "not a PNG, JPEG or BMP picture";
        return false;
    }
    if (w < 1 || h < 1 || w > limits.maxWidth || h > limits.maxHeight) {
        why = "its header declares " + std::to_string(w) + "x" + std::to_string(h) + " pixels, outside 1x1.." +
              std::to_string(limits.maxWidth) + "x" + std::to_string(limits.maxHeight);
        return false;
    }
    out.width = int(w);
    out.height = int(h);
    out.format = format;
    return true;
}

}  // namespace engine
