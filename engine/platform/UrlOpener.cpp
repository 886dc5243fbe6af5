/*
 * Keeps a list of requested URLs and passes each request on to an optional observer.
 */
#include "engine/platform/UrlOpener.h"

#include "engine/base/Context.h"
#include "engine/base/Log.h"

namespace engine {

UrlOpener* UrlOpener::getInstance() {
    Context* c = Context::current();
    return c ? &c->service<UrlOpener>() : nullptr;
}

bool UrlOpener::openURL(const std::string& url) {
    // Stored before the observer runs, so openedUrls already includes this request when it looks.
    urls_.push_back(url);
    logf(LogPriority::Info, "platform", "open URL '%s'", url.c_str());
    if (observer_) observer_(url);
    return true;
}

bool openURL(const std::string& url) {
    UrlOpener* o = UrlOpener::getInstance();
    return o && o->openURL(url);
}

}  // namespace engine
