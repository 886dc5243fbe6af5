#include "engine/platform/NewFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "engine/base/Log.h"

namespace engine {
namespace {

constexpr const char* kTag = "files";
// Enough names for any album; a folder this full is a fault, not a reason to spin.
constexpr int kMaxNumber = 100000;

bool writeAll(int fd, const std::vector<uint8_t>& data) {
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

std::string writeNewFile(const std::string& folder, const std::string& stem, const std::string& extension,
                         const std::vector<uint8_t>& data) {
    std::string dir = folder.empty() || folder.back() == '/' ? folder : folder + "/";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec || !std::filesystem::is_directory(dir)) {
        logf(LogPriority::Error, kTag, "folder '%s' cannot be made: %s", dir.c_str(),
             ec ? ec.message().c_str() : "not a folder");
        return "";
    }
    for (int n = 1; n <= kMaxNumber; ++n) {
        std::string path = dir + stem + "_" + std::to_string(n) + extension;
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            logf(LogPriority::Error, kTag, "file '%s' cannot be made: %s", path.c_str(), std::strerror(errno));
            return "";
        }
        bool ok = writeAll(fd, data);
        int err = ok ? 0 : errno;
        if (ok && ::fsync(fd) != 0) {
            ok = false;
            err = errno;
        }
        if (::close(fd) != 0 && ok) {
            ok = false;
            err = errno;
        }
        if (!ok) {
            ::unlink(path.c_str());
            logf(LogPriority::Error, kTag, "file '%s' could not be written: %s", path.c_str(),
                 err ? std::strerror(err) : "short write");
            return "";
        }
        return path;
    }
    logf(LogPriority::Error, kTag, "folder '%s' has no free name for '%s'", dir.c_str(), stem.c_str());
    return "";
}

}  // namespace engine
