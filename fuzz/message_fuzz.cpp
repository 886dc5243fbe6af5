// The message entry under fuzzed text from the Java side: it is queued, then
// parsed and handled on the engine thread at the next frame. Whatever the text,
// nothing crashes, and only the settings a message may write change, each with
// its own type.
#include <map>
#include <string>

#include "FuzzSupport.h"
#include "bridge/NDKHelper.h"
#include "core/SettingsKeys.h"

namespace {

// What a message may write, and as what.
const std::map<std::string, engine::StoreType>& writable() {
    static const std::map<std::string, engine::StoreType> keysWritten = [] {
        std::map<std::string, engine::StoreType> m{{keys::unityAdLoaded, engine::StoreType::Bool},
                                                  {keys::adData, engine::StoreType::Int},
                                                  {keys::scaleY, engine::StoreType::Bool}};
        for (const auto& v : keys::kVideoKeys) m[v.key] = engine::StoreType::Bool;
        return m;
    }();
    return keysWritten;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::engineForRun();
    MessageInbox::attach();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Engine& e = fuzz::engineForRun();
    const std::string text(reinterpret_cast<const char*>(data), size);
    CPPNativeCallHandler(text);
    e.tick();
    for (const std::string& key : e.store->keys()) {
        auto allowed = writable().find(key);
        engine::StoreType type;
        if (allowed == writable().end()) fuzz::fuzzFail("a message wrote '" + key + "'", data, size);
        if (!e.store->getType(key, type) || type != allowed->second)
            fuzz::fuzzFail("a message wrote '" + key + "' with another type", data, size);
    }
    return 0;
}
