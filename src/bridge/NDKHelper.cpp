/*
 * Takes JSON messages from the Java side and turns them into stored settings. CPPNativeCallHandler
 * posts the raw text to the context of the newest MessageInbox; the posted task runs
 * handleNativeCall, which parses it and passes two members to NDKHelper::HandleMessage. The list
 * of inboxes is the state shared between threads, and gInboxMutex guards each access to it.
 */
#include "bridge/NDKHelper.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

#include "bridge/BannerScale.h"
#include "core/GameLog.h"
#include "core/SettingsKeys.h"
#include "engine/base/Context.h"
#include "engine/base/Log.h"
#include "engine/storage/UserStore.h"

namespace {

std::mutex gInboxMutex;
std::vector<MessageInbox*> gInboxes;  // newest last

// A whole decimal number within int range: an optional sign, then digits only.
bool parseCode(const char* text, size_t length, int& out) {
    const char* first = text;
    const char* last = text + length;
    const char* digits = (first != last && (*first == '+' || *first == '-')) ? first + 1 : first;
    // all_of is true for an empty range, so the first test is what rejects "" and a lone sign such
    // as "-".
    if (digits == last || !std::all_of(digits, last, [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    if (*first == '+') ++first;  // from_chars takes a minus sign only
    auto [end, ec] = std::from_chars(first, last, out);
    // Digits alone do not ensure a fit: "2147483648" passes the test above, but from_chars reports
    // it as out of range for a 32-bit int.
    return ec == std::errc() && end == last;
}

// The "bundleid" text of `params` as a code; false (logged) when there is none.
bool bundleCode(const char* message, json_t* params, int& code) {
    json_t* id = json_object_get(params, "bundleid");  // null-safe
    if (!json_is_string(id)) {
        gameLog("%s without a text \"bundleid\": ignored", message);
        return false;
    }
    if (!parseCode(json_string_value(id), json_string_length(id), code)) {
        gameLog("%s \"bundleid\" '%s' is not a whole number: ignored", message,
                engine::logQuote(std::string_view(json_string_value(id), json_string_length(id))).c_str());
        return false;
    }
    return true;
}

void applyAdCode(engine::UserStore& store, int code) {
    // These two codes share one flag: 0 stores true and 5 stores false. Other codes go to the
    // table below, where 21 sets video21Viewed and an unlisted code such as 14 falls through
    // without a write.
    if (code == 0 || code == 5) {
        store.setBoolForKey(keys::unityAdLoaded, code == 0);
        return;
    }
    for (const auto& v : keys::kVideoKeys) {
        if (v.code == code) {
            store.setBoolForKey(v.key, true);
            return;
        }
    }
}

}  // namespace

void NDKHelper::HandleMessage(json_t* name, json_t* params) {
    if (!json_is_string(name)) return;
    const char* method = json_string_value(name);
    engine::UserStore& store = *engine::UserStore::getInstance();
    int code = 0;
    if (std::strcmp(method, "returnFromUnity") == 0) {
        if (!bundleCode(method, params, code)) return;
        gameLog("returnFromUnity %d", code);
        applyAdCode(store, code);
        return;
    }
    gameLog("in helper");
    if (std::strcmp(method, "returnFromBanner") != 0) return;
    if (!bundleCode(method, params, code)) return;
    // The height is stored without a range check, so -3 is kept as it is; bannerSceneScale refuses
    // such a value and leaves the scale at 1.
    store.setIntegerForKey(keys::adData, code);
    store.setBoolForKey(keys::scaleY, true);
    // Only for the log: the squeeze itself waits for the next setSceneScale.
    float scale = 1.0f;
    bannerSceneScale(store.getIntegerForKey(keys::adData), scale);
    gameLog("breaked here");
}

void SendMessageWithParams(const std::string& name, engine::ValueMap* params) {}

void handleNativeCall(const std::string& json) {
    json_error_t error;
    // The whole text is the message: a NUL or anything else after the value
    // makes it malformed, and so does a key given twice (which one was meant?).
    json_t* root = json_loadb(json.data(), json.size(), JSON_REJECT_DUPLICATES, &error);
    if (!root) {
        // The 48 extra bytes hold the 18 characters of fixed text and up to 11 for the line
        // number.
        char line[sizeof error.text + 48];
        std::snprintf(line, sizeof line, "error: on line %d: %s\n", error.line, error.text);
        engine::logStderr(line);
        return;
    }
    // json_object_get lends its results without adding a reference, so both stay valid only until
    // root is released below. It gives null for an absent key or a root that is not an object,
    // which HandleMessage accepts.
    NDKHelper::HandleMessage(json_object_get(root, "calling_method_name"),
                             json_object_get(root, "calling_method_params"));
    json_decref(root);
}

void CPPNativeCallHandler(const std::string& json) {
    std::lock_guard<std::mutex> lock(gInboxMutex);
    if (gInboxes.empty()) {
        gameLog("message before start-up dropped: %s", engine::logQuote(json).c_str());
        return;
    }
    // Posting under the lock keeps the inbox from being destroyed between back() and the use of
    // its context, since the destructor needs the same mutex. The lambda holds its own copy of the
    // text because it runs after this call may have returned.
    gInboxes.back()->context_->post([json] { handleNativeCall(json); });
}

MessageInbox::MessageInbox() : context_(engine::Context::current()) {
    std::lock_guard<std::mutex> lock(gInboxMutex);
    // An inbox made without a current context stays off the list, so the message entry never meets
    // a null context_.
    if (context_) gInboxes.push_back(this);
}

MessageInbox::~MessageInbox() {
    std::lock_guard<std::mutex> lock(gInboxMutex);
    // Removes by value, so inboxes may go in any order, and one that was never listed changes
    // nothing.
    gInboxes.erase(std::remove(gInboxes.begin(), gInboxes.end(), this), gInboxes.end());
}

void MessageInbox::attach() {
    if (engine::Context* c = engine::Context::current()) c->service<MessageInbox>();
}
