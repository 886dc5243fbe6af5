/*
 * Turns a picture file, or picture bytes already in memory, into an SDL surface. The PictureFile
 * constructor opens and stamps the file, and decode reads it through that descriptor and passes
 * the bytes to decodePicture, which checks the header before decodeCheckedPicture picks the
 * decoder. Failures travel back in a PictureFault, and PictureFile::decode alone logs them. The
 * descriptor is used up by the first read, so an object decodes once.
 */
#include "engine/render/PictureFile.h"

#include <SDL.h>
#include <SDL_image.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "engine/base/Log.h"

namespace engine {

SDL_Surface* decodePicture(const uint8_t* data, size_t size, const PictureLimits& limits, PictureFault& fault) {
    fault = PictureFault();
    PictureHeader header;
    // `size` is given twice because the bytes at hand are also the whole file.
    if (!checkPictureHeaderBytes(data, size, size, header, fault.why, limits)) {
        fault.beforeDecoding = true;
        return nullptr;
    }
    return decodeCheckedPicture(data, size, header, fault);
}

SDL_Surface* decodeCheckedPicture(const uint8_t* data, size_t size, const PictureHeader& header, PictureFault& fault) {
    fault = PictureFault();
    // A header left by a failed check has format None. The size bound protects the cast to int
    // below, which SDL's memory stream requires.
    if (header.format == PictureFormat::None || size > size_t(INT32_MAX)) {
        fault = {true, "not a checked picture"};
        return nullptr;
    }
    // Clears any older SDL error, so that the message read after a failed decode is not a stale
    // one.
    SDL_ClearError();
    SDL_RWops* rw = SDL_RWFromConstMem(data, int(size));
    if (!rw) {
        fault.why = SDL_GetError();
        return nullptr;
    }
    SDL_Surface* s = nullptr;
    switch (header.format) {
        case PictureFormat::Png: s = IMG_LoadPNG_RW(rw); break;
        case PictureFormat::Jpeg: s = IMG_LoadJPG_RW(rw); break;
        case PictureFormat::Bmp: s = IMG_LoadBMP_RW(rw); break;
        case PictureFormat::None: break;
    }
    // The loaders leave the stream open, so it is closed here whether or not they succeeded.
    SDL_RWclose(rw);
    if (!s) {
        const char* error = IMG_GetError();
        fault.why = error && *error ? error : "the decoder refused it";
        return nullptr;
    }
    // The limits were tested against the header's size, so a surface of another size has not
    // passed them: a header of 64x64 that decodes to 128x64 is refused.
    if (s->w != header.width || s->h != header.height) {
        fault.why = "decoded at " + std::to_string(s->w) + "x" + std::to_string(s->h) + " pixels, its header declares " +
                    std::to_string(header.width) + "x" + std::to_string(header.height);
        SDL_FreeSurface(s);
        return nullptr;
    }
    return s;
}

PictureFile::PictureFile(const std::string& path) : path_(path) {
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd_ < 0) {
        // Kept rather than logged, because a constructor returns nothing; decode reports it.
        openFault_ = errno == ENOENT ? "no such file" : std::string("the file cannot be opened: ") + std::strerror(errno);
        return;
    }
    struct stat st {};
    // Asks the descriptor and not the path, so the type and the stamp describe the opened file
    // even if the path is renamed over meanwhile.
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
        openFault_ = "not a regular file";
        ::close(fd_);
        fd_ = -1;
        return;
    }
    stamp_.device = static_cast<unsigned long long>(st.st_dev);
    stamp_.inode = static_cast<unsigned long long>(st.st_ino);
    stamp_.size = static_cast<unsigned long long>(st.st_size);
    stamp_.modifiedSeconds = static_cast<long long>(st.st_mtim.tv_sec);
    stamp_.modifiedNanoseconds = static_cast<long long>(st.st_mtim.tv_nsec);
}

PictureFile::~PictureFile() {
    if (fd_ >= 0) ::close(fd_);
}

SDL_Surface* PictureFile::decode(const PictureLimits& limits) {
    PictureFault fault;
    SDL_Surface* s = nullptr;
    PictureHeader unread;
    // Covers a failed open and also a second call, for which openFault_ says "read already".
    if (fd_ < 0) {
        fault = {true, openFault_};
    } else if (stamp_.size > limits.maxFileBytes) {
        fault.beforeDecoding = true;
        // Called only for its message: the size test fails before the null data is touched.
        checkPictureHeaderBytes(nullptr, 0, stamp_.size, unread, fault.why, limits);
    } else {
        // To its end, though it grew since it was opened, but never more than
        // one byte past the bound: a file past it is refused by the size
        // check, not cut.
        std::vector<uint8_t> bytes(size_t(stamp_.size) + 1);
        // The spare byte lets an unchanged file reach its end without a resize: 1000 bytes fill
        // 1000 of 1001, and the next read returns 0.
        size_t done = 0;
        for (;;) {
            if (done == bytes.size()) {
                if (done > limits.maxFileBytes) break;
                // Here `done` is at least 1 and within the bound, so the buffer does grow. With a
                // bound of 100, a 40-byte file that keeps growing gets 41, 82, then 101 bytes.
                bytes.resize(size_t(std::min<uint64_t>(uint64_t(done) * 2, limits.maxFileBytes + 1)));
            }
            ssize_t n = ::read(fd_, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                // Setting the reason also keeps the partly read bytes from being decoded below.
                if (n < 0) fault = {true, std::string("the file cannot be read: ") + std::strerror(errno)};
                break;
            }
            done += size_t(n);
        }
        ::close(fd_);
        // Stops the destructor from closing the number again, when it might already belong to
        // another file.
        fd_ = -1;
        openFault_ = "read already";
        if (fault.why.empty()) s = decodePicture(bytes.data(), done, limits, fault);
    }
    if (!s) {
        logf(LogPriority::Error, "engine", "picture '%s' %s: %s", logQuote(path_).c_str(),
             fault.beforeDecoding ? "refused before decoding" : "could not be loaded", fault.why.c_str());
    }
    return s;
}

}  // namespace engine
