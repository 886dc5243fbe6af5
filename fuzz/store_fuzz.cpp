// The settings store under a fuzzed file (and write-ahead log) left on disk:
// opening it never crashes; the file either opens as it is, or is moved aside
// unchanged beside a new empty store (or, when its table refuses a write later
// in the run, moved aside then); and a value set afterwards is in the file for
// the next run.
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "FuzzSupport.h"
#include "StoreInput.h"
#include "engine/base/Log.h"

namespace {

const char* const kRules = "a=on|b=on|c=1|d=2";  // longer than the probe's values
bool gReplacedLater = false;  // the store was replaced after opening, for this input

bool exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::engineForRun();
    engine::setLogSink(
        [](const engine::LogRecord& r) {
            gReplacedLater = gReplacedLater || r.line.find("its values go on in a new file") != std::string::npos;
        },
        true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::engineForRun();
    gReplacedLater = false;
    const fuzz::StoreInput in = fuzz::splitStoreInput(data, size);
    const std::string dir = fuzz::scratchDir() + "store/";
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    std::filesystem::create_directories(dir);
    const std::string path = dir + "UserStore.sqlite";
    fuzz::writeFile(path, in.main);
    if (in.hasWal) fuzz::writeFile(path + "-wal", in.wal);

    {
        engine::UserStore store(path);
        for (const std::string& key : store.keys()) {
            (void)store.getValueAsText(key);
            (void)store.getIntegerForKey(key, 3);
            (void)store.getFloatForKey(key, 3);
            (void)store.getStringForKey(key, "x");
        }
        store.setStringForKey("probe", "kept");
        store.setIntegerForKey("count", 7);
        store.setStringForKey("rules", kRules);
        if (store.getStringForKey("probe") != "kept") fuzz::fuzzFail("a value just set reads back wrong", data, size);
    }

    const std::string aside = path + ".damaged-1";
    if (exists(aside)) {
        std::string kept;
        if (!fuzz::readFile(aside, kept) || (kept != in.main && !gReplacedLater))
            fuzz::fuzzFail("the damaged file was not kept as it was found", data, size);
        if (exists(path + ".damaged-2")) fuzz::fuzzFail("one damaged file moved aside twice", data, size);
    }

    engine::UserStore reopened(path);
    if (reopened.getStringForKey("probe") != "kept" || reopened.getIntegerForKey("count") != 7 ||
        reopened.getStringForKey("rules") != kRules)
        fuzz::fuzzFail("a value set after opening was lost", data, size);
    if (exists(path + ".damaged-2") || (!exists(aside) && exists(path + ".damaged-1")))
        fuzz::fuzzFail("the store written by this run was taken as damaged", data, size);
    return 0;
}
