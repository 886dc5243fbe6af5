#pragma once
// A fresh folder under the system's temporary one, removed with everything in
// it when the object goes.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

struct TempDir {
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "clinic-desktop-XXXXXX").string();
        if (::mkdtemp(pattern.data())) path = pattern + "/";
    }
    ~TempDir() {
        std::error_code ec;
        if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    /// Ends with '/'; empty when no folder could be made.
    std::string path;
};
