#include "engine/render/Image.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/base/Log.h"
#include "engine/render/PictureHeader.h"

namespace engine {

Color4B Image::at(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return {0, 0, 0, 0};
    const uint8_t* p = &rgba[(size_t(y) * width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

bool savePng(const Image& image, const std::string& path) {
    if (image.isEmpty()) {
        logf(LogPriority::Error, "engine", "picture '%s' not written: empty picture", path.c_str());
        return false;
    }
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(image.rgba.data()), image.width,
                                                        image.height, 32, image.width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!s) {
        logf(LogPriority::Error, "engine", "picture '%s' not written: %s", path.c_str(), SDL_GetError());
        return false;
    }
    int rc = IMG_SavePNG(s, path.c_str());
    SDL_FreeSurface(s);
    if (rc != 0) {
        logf(LogPriority::Error, "engine", "picture '%s' not written: %s", path.c_str(), IMG_GetError());
        return false;
    }
    return true;
}

bool loadImage(const std::string& path, Image& out) {
    out = Image();
    if (!pictureFitsLimits(path)) return false;
    SDL_Surface* s = IMG_Load(path.c_str());
    if (!s) return false;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(s);
    if (!rgba) return false;
    out.width = rgba->w;
    out.height = rgba->h;
    out.rgba.resize(size_t(out.width) * out.height * 4);
    SDL_LockSurface(rgba);
    for (int y = 0; y < out.height; ++y)
        std::memcpy(&out.rgba[size_t(y) * out.width * 4], static_cast<uint8_t*>(rgba->pixels) + y * rgba->pitch,
                    size_t(out.width) * 4);
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return true;
}

size_t countDifferentPixels(const Image& a, const Image& b, int tolerance) {
    if (a.width != b.width || a.height != b.height)
        return size_t(std::max(a.width * a.height, b.width * b.height));
    size_t n = 0;
    for (size_t i = 0; i + 3 < a.rgba.size(); i += 4) {
        int d = 0;
        for (int c = 0; c < 4; ++c) d = std::max(d, std::abs(int(a.rgba[i + c]) - int(b.rgba[i + c])));
        if (d > tolerance) ++n;
    }
    return n;
}

}  // namespace engine
