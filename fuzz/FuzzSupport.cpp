/*
 * Gives the fuzz targets one long-lived engine, a scratch folder of their own and a way to report
 * a broken rule. The first engineForRun() builds the engine and, through it, the scratch folder,
 * because the last search path, the writable path and the settings store all point there. A target
 * can then write its input with inputAsFile(), load it by bare name through the search paths and
 * step the engine with tick(). The log sink only counts, in an atomic that logLines() reads and
 * resetLogLines() clears.
 */
#include "FuzzSupport.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/SoftwareRenderer.h"
#include "engine/scene/Director.h"

namespace fuzz {
namespace {
std::atomic<size_t> gLogLines{0};

// The search paths the application sets at start.
constexpr const char* kSearchPaths[] = {"Armatures", "misc", "scenes", "sounds", "starsPop", "promotion"};

}  // namespace

std::string assetRoot() {
    // A variable that is set but empty counts as unset, so the build's folder is used.
    if (const char* env = std::getenv("CLINIC_ASSET_DIR"); env && *env) return env;
    return CLINIC_ASSET_DIR;
}

const std::string& scratchDir() {
    static const std::string dir = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "clinic-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            std::perror("fuzz: mkdtemp");
            std::abort();
        }
        // atexit takes a plain function, so its lambda cannot capture the path; the static copy
        // stands in. It is constructed before the handler is registered, so the handler runs
        // before it is destroyed.
        static const std::string made = pattern;
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(made, ec);
        });
        return pattern + "/";
    }();
    return dir;
}

void clearScratch() {
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(scratchDir(), ec)) std::filesystem::remove_all(e.path(), ec);
}

void writeFile(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    if (!out) {
        std::fprintf(stderr, "fuzz: cannot write %s\n", path.c_str());
        std::abort();
    }
}

std::string inputAsFile(const std::string& file, const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    writeFile(scratchDir() + file, text);
    return text;
}

bool readFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    out = s.str();
    return true;
}

void Engine::tick(int frames) {
    // The step is fixed and not taken from a clock, so an input sees the same frame times on each
    // run.
    for (int i = 0; i < frames; ++i) context.director().tick(1.0f / 30);
}

Engine& engineForRun() {
    static Engine* engine = [] {
        engine::setLogSink([](const engine::LogRecord&) { ++gLogLines; }, true);
        auto* e = new Engine;  // lives for the whole run: libFuzzer exits without unwinding
        auto& files = e->context.service<engine::FileUtils>();
        files.setResourceRoot(assetRoot());
        for (const char* p : kSearchPaths) files.addSearchPath(p);
        files.addSearchPath(scratchDir());
        files.setWritablePath(scratchDir());
        e->store = &e->context.setService(std::make_unique<engine::UserStore>(scratchDir() + "settings.sqlite"));
        // The director gets only a pointer, so the renderer is static to outlive this lambda.
        static engine::SoftwareRenderer renderer(engine::Size{96, 64});
        e->context.director().setRenderer(&renderer);
        return e;
    }();
    return *engine;
}

size_t logLines() { return gLogLines; }
void resetLogLines() { gLogLines = 0; }

void fuzzFail(const std::string& rule, const uint8_t* data, size_t size) {
    // At most 400 bytes are shown, with control bytes other than newline turned into '?'; the size
    // printed is the full one.
    std::string shown(reinterpret_cast<const char*>(data), std::min<size_t>(size, 400));
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < 32 && c != '\n') c = '?';
    std::fprintf(stderr, "\nfuzz rule broken: %s\ninput (%zu bytes): %s\n", rule.c_str(), size, shown.c_str());
    std::abort();
}

}  // namespace fuzz
