#pragma once
// File utilities (a Context service): the resource root, search paths and the
// writable folder.
//
// Resolution of a name: an absolute path is used as it is. Any other name is
// looked for as <root>/<search path>/<name> for each search path in the order
// they were added, then as <root>/<name>; the first file that exists wins. A
// search path that is absolute stands on its own (not under the root). So with
// the search path "sounds", "pick.mp3" is found as "<root>/sounds/pick.mp3" and
// "sounds/pick.mp3" is found from the root directly.
//
// The resource root defaults to the environment variable CLINIC_ASSET_DIR when
// it is set, else the current directory. Engine thread only.
#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace engine {

class FileUtils {
public:
    FileUtils();

    /// The file utilities of the current context (created on first use).
    static FileUtils* getInstance();

    /// Folder that relative search paths and names start from ("" = current
    /// directory). A trailing "/" is optional.
    void setResourceRoot(const std::string& dir);
    const std::string& getResourceRoot() const { return root_; }

    /// Appends `path` to the search paths (a path already present is not added
    /// again). Relative paths are relative to the resource root.
    void addSearchPath(const std::string& path);
    /// Replaces the search paths.
    void setSearchPaths(const std::vector<std::string>& paths);
    const std::vector<std::string>& getSearchPaths() const { return searchPaths_; }

    /// The file `name` resolves to (see above), or "" when none exists; a
    /// missing name is logged in one line naming it (once per name).
    std::string fullPathForFilename(const std::string& name);
    /// Whether `name` resolves to an existing file (nothing is logged).
    bool isFileExist(const std::string& name) const;
    /// The file `name` resolves to, or "" when none exists; nothing is logged,
    /// for callers that report a missing file in their own words.
    std::string findFullPath(const std::string& name) const { return resolve(name); }
    /// Whole contents of the file `name` resolves to; "" (empty) when it is
    /// missing or cannot be read (logged in one line).
    std::string getStringFromFile(const std::string& name);
    std::vector<uint8_t> getDataFromFile(const std::string& name);
    /// Writes `data` to `path` (taken as it is, not resolved); false on
    /// failure (logged).
    bool writeStringToFile(const std::string& data, const std::string& path);

    /// The per-user folder the game may write to, ending with "/":
    /// $XDG_DATA_HOME/clinic/, else $HOME/.local/share/clinic/, unless set
    /// with setWritablePath. The folder is created when first asked for.
    std::string getWritablePath();
    /// Overrides the writable folder (a "/" is appended when missing).
    void setWritablePath(const std::string& dir);

private:
    std::string resolve(const std::string& name) const;
    std::string inRoot(const std::string& path) const;

    std::string root_;
    std::vector<std::string> searchPaths_;
    std::string writable_;
    bool writableMade_ = false;
    std::set<std::string> reportedMissing_;
};

/// Reads the whole file at `path` (a full path) into `out`. False, with `out`
/// empty, when it cannot be opened or read, or holds more than `maxBytes`
/// (reading stops there, so a huge or endless file costs at most that much).
bool readWholeFile(const std::string& path, std::string& out, uint64_t maxBytes = UINT64_MAX);

/// The file `name` resolves to through the current context's FileUtils (""
/// and one log line when missing). Without a current context, `name` itself.
std::string resolveAssetPath(const std::string& name);

}  // namespace engine
