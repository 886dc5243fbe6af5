#pragma once
// A picture read back from a renderer: plain RGBA bytes, rows top to bottom.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Color.h"

namespace engine {

struct Image {
    int width = 0, height = 0;
    /// width * height * 4 bytes, R G B A per pixel, row 0 at the top.
    std::vector<uint8_t> rgba;

    bool isEmpty() const { return width <= 0 || height <= 0; }
    /// The pixel at (x, y) from the top left; (0,0,0,0) outside the picture.
    Color4B at(int x, int y) const;
};

/// Writes `image` as a PNG file at `path` (created or overwritten). The file
/// is made beside `path` and renamed over it only once every byte is written,
/// synced and closed, so `path` holds either the whole new picture or what it
/// held before. Returns false (and logs one line naming the path and the
/// reason) when it cannot be written, or when something other than a regular
/// file (a device, a folder) is at `path`; the reason also goes to `why`
/// when given.
bool savePng(const Image& image, const std::string& path, std::string* why = nullptr);
/// Reads a picture file (PNG, JPEG or BMP, within the limit for any picture
/// file; see PictureFile) into RGBA; false, and one log line naming the file,
/// when it cannot be read, is refused or does not decode.
bool loadImage(const std::string& path, Image& out);

/// Compares two pictures of the same size channel by channel. Returns the
/// number of pixels whose largest channel difference exceeds `tolerance`
/// (0..255); pictures of different sizes count every pixel of the larger.
size_t countDifferentPixels(const Image& a, const Image& b, int tolerance);

}  // namespace engine
