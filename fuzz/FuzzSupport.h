#pragma once
// What every fuzz target shares: one engine context for the whole run (made on
// first use, on the fuzzing thread), a scratch folder, and a quiet log.
//
// A target checks its own rules and calls fuzzFail() when one breaks; crashes,
// leaks and undefined behaviour are the sanitizers' to report.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/base/Context.h"
#include "engine/storage/UserStore.h"

namespace fuzz {

/// A folder of this process under the system's temporary folder, ending with
/// "/", removed with its contents when the process exits normally.
const std::string& scratchDir();

/// Removes everything inside scratchDir() (the folder itself stays).
void clearScratch();

/// The folder of the generated assets ($CLINIC_ASSET_DIR, else the build's).
std::string assetRoot();

/// Writes `bytes` to `path`, replacing it; aborts (a broken harness) on failure.
void writeFile(const std::string& path, std::string_view bytes);
/// The whole file at `path`; false when it cannot be read.
bool readFile(const std::string& path, std::string& out);
/// The input as text, also written to scratchDir() + `file`, for a target
/// that loads it the way the game loads its files.
std::string inputAsFile(const std::string& file, const uint8_t* data, size_t size);

/// The engine of this run: a context with the generated assets on the search
/// paths (as the game sets them), the scratch folder as the writable folder
/// and a settings store in it, and a small software renderer on the director,
/// so draws run for real. Log lines are swallowed (counted in logLines()).
struct Engine {
    engine::Context context;
    engine::UserStore* store = nullptr;

    /// One frame of 1/30 s through the director (input, posted tasks,
    /// scheduler, actions, draw, pool drain).
    void tick(int frames = 1);
};
Engine& engineForRun();

/// Log lines written since the process started (or since the counter was reset).
size_t logLines();
void resetLogLines();

/// Reports a broken rule with the input that broke it, then aborts, so that
/// libFuzzer saves the input as a crash.
[[noreturn]] void fuzzFail(const std::string& rule, const uint8_t* data, size_t size);

}  // namespace fuzz
