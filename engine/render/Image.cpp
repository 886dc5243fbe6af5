/*
 * Moves pictures between Image's packed RGBA bytes and files, and compares two of them. Saving
 * lends the pixels to an SDL surface, encodes the PNG into memory through memoryWriter and hands
 * the finished bytes to writeWhole, which swaps them in by rename. Loading takes the decoded
 * surface from PictureFile, converts it to RGBA and copies it row by row. No state is kept between
 * calls.
 */
#include "engine/render/Image.h"

#include <SDL.h>
#include <SDL_image.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/base/Log.h"
#include "engine/platform/WriteAll.h"
#include "engine/render/PictureFile.h"

namespace engine {

Color4B Image::at(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return {0, 0, 0, 0};
    // Rows are packed without padding: at width 10, pixel (3, 2) starts at byte (2 * 10 + 3) * 4 =
    // 92.
    const uint8_t* p = &rgba[(size_t(y) * width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

namespace {

// An SDL stream that appends to a byte vector (the PNG is made in memory, so
// that writing it to the file is one checked loop).
SDL_RWops* memoryWriter(std::vector<uint8_t>& bytes) {
    SDL_RWops* rw = SDL_AllocRW();
    if (!rw) return nullptr;
    // The stream only borrows the vector, so `bytes` must outlive it.
    rw->hidden.unknown.data1 = &bytes;
    rw->hidden.unknown.data2 = nullptr;
    rw->size = [](SDL_RWops* c) -> Sint64 { return Sint64(static_cast<std::vector<uint8_t>*>(c->hidden.unknown.data1)->size()); };
    rw->seek = [](SDL_RWops* c, Sint64 offset, int whence) -> Sint64 {
        auto* v = static_cast<std::vector<uint8_t>*>(c->hidden.unknown.data1);
        // Only telling the position is needed: the writer appends.
        if (offset == 0 && (whence == RW_SEEK_CUR || whence == RW_SEEK_END)) return Sint64(v->size());
        return SDL_SetError("a memory writer cannot seek");
    };
    rw->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
    rw->write = [](SDL_RWops* c, const void* data, size_t size, size_t count) -> size_t {
        auto* v = static_cast<std::vector<uint8_t>*>(c->hidden.unknown.data1);
        const auto* p = static_cast<const uint8_t*>(data);
        v->insert(v->end(), p, p + size * count);
        // SDL expects the number of objects written here, not the number of bytes.
        return count;
    };
    rw->close = [](SDL_RWops* c) -> int {
        SDL_FreeRW(c);
        return 0;
    };
    return rw;
}

std::string errnoText() { return std::strerror(errno); }

// Writes `bytes` to a new file beside `path` and renames it over `path` once
// every byte is written, synced and the file closed; the reason in `why`.
bool writeWhole(const std::vector<uint8_t>& bytes, const std::string& path, std::string& why) {
    struct stat st;
    // A failing stat is let through, since a path that does not exist yet is the normal case for a
    // new picture.
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        why = "not a regular file";
        return false;
    }
    // The temporary file sits in the same folder because rename cannot cross file systems. mkstemp
    // fills in the X's in place, so `temp` then holds the real name.
    std::string temp = path + ".part-XXXXXX";
    int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        why = errnoText();
        return false;
    }
    // mkstemp creates the file readable by its owner alone, hence the fchmod. The chain stops at
    // the first failing step, so errno still belongs to that step on the next line. The sync comes
    // before the rename so that the final name is not given to data still waiting to be written.
    bool ok = ::fchmod(fd, 0644) == 0 && writeAll(fd, bytes.data(), bytes.size()) && ::fsync(fd) == 0;
    if (!ok) why = writeFailure(errno);
    // The descriptor is closed on failure too, but a close error counts only when nothing failed
    // earlier, which keeps the first reason.
    if (::close(fd) != 0 && ok) {
        ok = false;
        why = errnoText();
    }
    if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
        ok = false;
        why = errnoText();
    }
    if (!ok) ::unlink(temp.c_str());
    return ok;
}

}  // namespace

bool savePng(const Image& image, const std::string& path, std::string* reason) {
    auto fail = [&](const std::string& why) {
        logf(LogPriority::Error, "engine", "picture '%s' not written: %s", path.c_str(), why.c_str());
        if (reason) *reason = why;
        return false;
    };
    if (image.isEmpty()) return fail("empty picture");
    // The surface uses the image's own pixels without copying them, so `image` must stay alive
    // until SDL_FreeSurface, which leaves those pixels alone.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(image.rgba.data()), image.width,
                                                        image.height, 32, image.width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!s) return fail(SDL_GetError());
    std::vector<uint8_t> png;
    SDL_RWops* rw = memoryWriter(png);
    // The final 1 makes the encoder close `rw`, which frees the stream but not the vector behind
    // it.
    int rc = rw ? IMG_SavePNG_RW(s, rw, 1) : -1;
    SDL_FreeSurface(s);
    if (rc != 0 || png.empty()) return fail(IMG_GetError());
    std::string why;
    return writeWhole(png, path, why) || fail(why);
}

bool loadImage(const std::string& path, Image& out) {
    // Cleared first, so a failed load leaves an empty picture and not the caller's old one.
    out = Image();
    SDL_Surface* s = PictureFile(path).decode();
    if (!s) return false;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(s);
    if (!rgba) return false;
    out.width = rgba->w;
    out.height = rgba->h;
    out.rgba.resize(size_t(out.width) * out.height * 4);
    SDL_LockSurface(rgba);
    // SDL may pad its rows, so the pitch can exceed width * 4 and one copy of the whole block
    // would shift the rows.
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
    // Both buffers are indexed by a's length, which relies on the size test above and on each
    // holding width * height * 4 bytes.
    for (size_t i = 0; i + 3 < a.rgba.size(); i += 4) {
        int d = 0;
        for (int c = 0; c < 4; ++c) d = std::max(d, std::abs(int(a.rgba[i + c]) - int(b.rgba[i + c])));
        // A pixel counts once however many channels differ: with tolerance 2, differences of 1, 0,
        // 3, 0 count it, while 2, 2, 2, 2 do not.
        if (d > tolerance) ++n;
    }
    return n;
}

}  // namespace engine
