/*
 * Checks app ids and turns them into store addresses. openAppPage relies on appPage, which returns
 * an empty string for an id that isAppId rejects, so an empty address means nothing is opened.
 * ratePage takes no id and so skips the check.
 */
#include "screens/StoreLinks.h"

#include "core/GameLog.h"
#include "engine/base/Log.h"
#include "engine/platform/UrlOpener.h"

namespace storelinks {

namespace {
bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

bool isAppId(std::string_view id) {
    if (id.empty() || id.size() > 255) return false;
    int parts = 0;
    size_t start = 0;
    // The bound includes id.size() so that a trailing dot is caught: "com." restarts at 4, finds
    // an empty part and is rejected.
    while (start <= id.size()) {
        size_t dot = id.find('.', start);
        std::string_view part = id.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        if (part.empty() || !isAsciiLetter(part.front())) return false;
        for (char c : part)
            if (!isAsciiLetter(c) && !isAsciiDigit(c) && c != '_') return false;
        ++parts;
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    return parts >= 2;
}

std::string appPage(std::string_view id) {
    if (!isAppId(id)) return "";
    return std::string(kAppDetails) + std::string(id);
}

std::string ratePage() { return kAppDetails; }

bool openAppPage(std::string_view id) {
    std::string url = appPage(id);
    if (url.empty()) {
        gameLog("store page not opened: '%s' is not an app id", engine::logQuote(id, 64).c_str());
        return false;
    }
    engine::openURL(url);
    return true;
}

}  // namespace storelinks
