#pragma once
// The game's request to end the application (a Context service). The request
// is recorded; the current context's UserStore (if one exists) is flushed at
// once, then the observer is called. The host ends the run: the headless host
// stops cleanly, a device host may end the process from the observer.
// Engine thread only.
#include <functional>
#include <utility>

namespace engine {

class ExitRequest {
public:
    /// The service of the current context (created on first use).
    static ExitRequest* getInstance();

    /// Records the request, flushes the store, calls the observer. Asking
    /// again records again (count) and calls the observer again.
    void requestExit();
    bool isExitRequested() const { return count_ > 0; }
    int requestCount() const { return count_; }

    /// Called after each request; replaces the previous observer.
    void setObserver(std::function<void()> observer) { observer_ = std::move(observer); }

private:
    int count_ = 0;
    std::function<void()> observer_;
};

/// ExitRequest::requestExit of the current context; nothing without one.
void requestExit();

}  // namespace engine
