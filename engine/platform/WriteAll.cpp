/*
 * Loops over write until the buffer is out, leaving the cause of a failure in errno for
 * writeFailure to put into words.
 */
#include "engine/platform/WriteAll.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace engine {

bool writeAll(int fd, const void* data, size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = ::write(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) {
            // Clears any stale errno, so writeFailure says "short write".
            errno = 0;
            return false;
        }
        p += n;
        size -= size_t(n);
    }
    return true;
}

const char* writeFailure(int err) { return err ? std::strerror(err) : "short write"; }

}  // namespace engine
