/*
 * Turns asset names into paths, reads and writes whole files and picks the writable folder. Reads
 * by name go through fullPathForFilename, which logs a miss, and resolve, which searches silently;
 * the bytes then come from readWholeFile. Folders are stored with a trailing slash, so paths are
 * built by plain joining, and an empty root leaves names relative to the current directory.
 */
#include "engine/platform/FileUtils.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

#include "engine/base/Context.h"
#include "engine/base/Log.h"

namespace engine {
namespace {
constexpr const char* kTag = "files";

// stat follows symbolic links. A folder with the wanted name does not count as a file, so a search
// goes on past it.
bool isRegularFile(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// An empty folder stays empty: adding a slash would turn the current directory into the filesystem
// root.
std::string withSlash(std::string dir) {
    if (!dir.empty() && dir.back() != '/') dir += '/';
    return dir;
}

bool isAbsolute(const std::string& p) { return !p.empty() && p[0] == '/'; }

/// mkdir -p; false when the folder cannot be made.
bool makeDirs(const std::string& dir) {
    // The path grows by one piece a pass: "/a/b" tries "/a/" and then "/a/b/". Empty pieces from a
    // leading or doubled slash are skipped, which is why the leading slash is put in up front.
    std::string partial(isAbsolute(dir) ? "/" : "");
    std::stringstream parts(dir);
    std::string piece;
    while (std::getline(parts, piece, '/')) {
        if (piece.empty()) continue;
        partial += piece + "/";
        // A parent that is already there gives EEXIST, which is passed over. A plain file of that
        // name gives it too, so the stat below decides whether the result is a folder.
        if (::mkdir(partial.c_str(), 0755) != 0 && errno != EEXIST) return false;
    }
    struct stat st;
    return ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

bool readWholeFile(const std::string& path, std::string& out, uint64_t maxBytes) {
    out.clear();
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    char chunk[1 << 16];
    // The last read comes up short and sets the fail bit, so gcount() tells how many bytes are
    // real and the loop ends. The limit is checked after each 64 KiB chunk, so `out` can pass
    // maxBytes by up to one chunk before it is emptied.
    while (in) {
        in.read(chunk, sizeof chunk);
        out.append(chunk, size_t(in.gcount()));
        if (out.size() > maxBytes) break;
    }
    // Reaching the end sets eof and fail but not bad, so bad() tells a real read error from a
    // normal finish.
    if (in.bad() || out.size() > maxBytes) {
        out.clear();
        return false;
    }
    return true;
}

FileUtils::FileUtils() {
    if (const char* dir = std::getenv("CLINIC_ASSET_DIR")) setResourceRoot(dir);
}

FileUtils* FileUtils::getInstance() {
    Context* c = Context::current();
    return c ? &c->service<FileUtils>() : nullptr;
}

void FileUtils::setResourceRoot(const std::string& dir) { root_ = withSlash(dir); }

void FileUtils::addSearchPath(const std::string& path) {
    // Compared after the slash is added, so "sounds" and "sounds/" count as one path.
    std::string p = withSlash(path);
    if (std::find(searchPaths_.begin(), searchPaths_.end(), p) == searchPaths_.end()) searchPaths_.push_back(p);
}

void FileUtils::setSearchPaths(const std::vector<std::string>& paths) {
    searchPaths_.clear();
    for (auto& p : paths) addSearchPath(p);
}

std::string FileUtils::inRoot(const std::string& path) const { return isAbsolute(path) ? path : root_ + path; }

std::string FileUtils::resolve(const std::string& name) const {
    if (name.empty()) return "";
    if (isAbsolute(name)) return isRegularFile(name) ? name : "";
    for (auto& sp : searchPaths_) {
        std::string candidate = inRoot(sp) + name;
        if (isRegularFile(candidate)) return candidate;
    }
    std::string direct = root_ + name;
    return isRegularFile(direct) ? direct : "";
}

std::string FileUtils::fullPathForFilename(const std::string& name) {
    std::string path = resolve(name);
    // insert().second is true just the first time a name is stored, and that limits the log to one
    // line per name.
    if (path.empty() && reportedMissing_.insert(name).second)
        logf(LogPriority::Error, kTag, "file '%s' not found (resource root '%s')", name.c_str(), root_.c_str());
    return path;
}

bool FileUtils::isFileExist(const std::string& name) const { return !resolve(name).empty(); }

std::string FileUtils::getStringFromFile(const std::string& name) {
    std::string path = fullPathForFilename(name);
    std::string out;
    if (path.empty()) return out;
    if (!readWholeFile(path, out)) {
        logf(LogPriority::Error, kTag, "file '%s' could not be read", path.c_str());
        out.clear();
    }
    return out;
}

std::vector<uint8_t> FileUtils::getDataFromFile(const std::string& name) {
    std::string s = getStringFromFile(name);
    return std::vector<uint8_t>(s.begin(), s.end());
}

bool FileUtils::writeStringToFile(const std::string& data, const std::string& path) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (out) out.write(data.data(), static_cast<std::streamsize>(data.size()));
    if (!out) {
        logf(LogPriority::Error, kTag, "file '%s' could not be written", path.c_str());
        return false;
    }
    return true;
}

std::string FileUtils::getWritablePath() {
    if (writable_.empty()) {
        const char* xdg = std::getenv("XDG_DATA_HOME");
        const char* home = std::getenv("HOME");
        if (xdg && *xdg) writable_ = withSlash(xdg) + "clinic/";
        else if (home && *home) writable_ = withSlash(home) + ".local/share/clinic/";
        else writable_ = "./";
    }
    if (!writableMade_) {
        // Set before the attempt, so a folder that cannot be made is logged once and not tried
        // again until setWritablePath clears the flag. The path is returned either way.
        writableMade_ = true;
        if (!makeDirs(writable_))
            logf(LogPriority::Error, kTag, "writable folder '%s' cannot be created: %s", writable_.c_str(),
                 std::strerror(errno));
    }
    return writable_;
}

void FileUtils::setWritablePath(const std::string& dir) {
    writable_ = withSlash(dir.empty() ? std::string("./") : dir);
    writableMade_ = false;
}

std::string resolveAssetPath(const std::string& name) {
    Context* c = Context::current();
    return c ? c->service<FileUtils>().fullPathForFilename(name) : name;
}

}  // namespace engine
