#pragma once
// Opening a URL (a Context service). Nothing is opened on these machines: the
// opener records each request and tells its observer; a host that can open
// pages does it from the observer. Engine thread only.
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace engine {

class UrlOpener {
public:
    /// The opener of the current context (created on first use).
    static UrlOpener* getInstance();

    /// Records `url` and calls the observer. Returns true (the request was
    /// taken); an empty url is recorded too.
    bool openURL(const std::string& url);
    /// Every url asked for, in order.
    const std::vector<std::string>& openedUrls() const { return urls_; }
    void clear() { urls_.clear(); }

    /// Called for each request; replaces the previous observer.
    void setObserver(std::function<void(const std::string&)> observer) { observer_ = std::move(observer); }

private:
    std::vector<std::string> urls_;
    std::function<void(const std::string&)> observer_;
};

/// The application's URL opening: UrlOpener::openURL of the current context.
/// False without a current context.
bool openURL(const std::string& url);

}  // namespace engine
