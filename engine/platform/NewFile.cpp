#include "engine/platform/NewFile.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "engine/base/Log.h"
#include "engine/platform/WriteAll.h"

namespace engine {
namespace {

constexpr const char* kTag = "files";
// Enough names for any album; a folder this full is a fault, not a reason to spin.
constexpr int kMaxNumber = 100000;

// Removes the temporary files of `prefix` in `dir` that no writer holds: a
// writer keeps its own locked until it has its name, and a killed one's lock
// went with it.
void removeLeftovers(const std::string& dir, const std::string& prefix) {
    std::error_code ec;
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        std::string path = dir + name;
        int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat st;
        bool ours = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
        // A file system without locks cannot say; the file is taken as left over.
        bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
        if (ours && !held && ::unlink(path.c_str()) == 0)
            logf(LogPriority::Info, kTag, "left-over file '%s' removed", path.c_str());
        ::close(fd);
    }
}

// Gives `temp` the name `path` unless something has that name already (then
// false with errno EEXIST). The link and unlink serve file systems without a
// rename that refuses to replace; a kill between the two leaves a whole file
// under its name and a leftover that the next write removes.
bool takeName(const std::string& temp, const std::string& path) {
#ifdef RENAME_NOREPLACE
    if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return false;
#endif
    if (::link(temp.c_str(), path.c_str()) != 0) return false;
    ::unlink(temp.c_str());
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
    const std::string prefix = "." + stem + extension + ".part-";
    removeLeftovers(dir, prefix);

    std::string temp = dir + prefix + "XXXXXX";
    int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        logf(LogPriority::Error, kTag, "file '%s' cannot be made: %s", temp.c_str(), std::strerror(errno));
        return "";
    }
    ::flock(fd, LOCK_EX | LOCK_NB);  // ours until it has its name
    std::string path;
    int err = 0;
    bool ok = ::fchmod(fd, 0644) == 0 && writeAll(fd, data.data(), data.size()) && ::fsync(fd) == 0;
    if (!ok) err = errno;
    for (int n = 1; ok && path.empty(); ++n) {
        if (n > kMaxNumber) {
            ::unlink(temp.c_str());
            ::close(fd);
            logf(LogPriority::Error, kTag, "folder '%s' has no free name for '%s'", dir.c_str(), stem.c_str());
            return "";
        }
        std::string name = dir + stem + "_" + std::to_string(n) + extension;
        if (takeName(temp, name)) path = name;
        else if (errno != EEXIST) ok = false, err = errno;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        ::close(fd);
        logf(LogPriority::Error, kTag, "file '%s' could not be written: %s", temp.c_str(), writeFailure(err));
        return "";
    }
    ::close(fd);  // written and synced: a late close error loses nothing
    return path;
}

}  // namespace engine
