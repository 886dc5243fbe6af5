#pragma once
// Small helpers for the platform-service tests: a scratch folder and a log capture.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/base/Log.h"

/// A fresh folder for one test, removed with everything in it afterwards.
struct TempDir {
    TempDir() {
        char name[] = "/tmp/clinic-test-XXXXXX";
        path = ::mkdtemp(name) ? name : "";
    }
    ~TempDir() {
        std::error_code ec;
        if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    /// The path of `rel` inside the folder.
    std::string operator/(const std::string& rel) const { return path + "/" + rel; }
    /// Writes `content` to `rel`, making the folders on the way.
    std::string write(const std::string& rel, const std::string& content) const {
        std::string p = *this / rel;
        std::filesystem::create_directories(std::filesystem::path(p).parent_path());
        std::ofstream(p, std::ios::binary) << content;
        return p;
    }
    static std::string read(const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    std::string path;
};

/// Collects log lines (instead of printing them) while it lives.
struct LogCapture {
    LogCapture() {
        engine::setLogSink([this](const engine::LogRecord& r) { lines.push_back(r.line); }, true);
    }
    ~LogCapture() { engine::setLogSink(nullptr); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    /// Lines containing `part`.
    size_t count(const std::string& part) const {
        return static_cast<size_t>(std::count_if(lines.begin(), lines.end(),
                                                 [&](const std::string& l) { return l.find(part) != std::string::npos; }));
    }

    std::vector<std::string> lines;  // written under the log's lock
};
