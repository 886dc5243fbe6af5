/*
 * Builds and tears down the context that owns a thread's scheduler, actions, director and
 * services, and queues tasks posted from other threads. Contexts on one thread nest: each
 * remembers the one before it and restores it when destroyed, so they must be destroyed in reverse
 * order of creation.
 */
#include "engine/base/Context.h"

#include <algorithm>

#include "engine/action/ActionManager.h"
#include "engine/action/Scheduler.h"
#include "engine/base/Log.h"
#include "engine/scene/Director.h"

namespace engine {
namespace {
thread_local Context* tCurrent = nullptr;
}

Context::Context() : previous_(tCurrent) {
    // Set first, so the constructors below already find this context through current().
    tCurrent = this;
    scheduler_ = std::make_unique<Scheduler>();
    actions_ = std::make_unique<ActionManager>();
    director_ = std::make_unique<Director>();
}

Context::~Context() {
    // Scenes first, while every service they may call still exists.
    director_->end();
    actions_->removeAllActions();
    AutoreleasePool::current().drain();
    director_.reset();
    // Drained again for objects released by the director's destruction, while services still
    // exist.
    AutoreleasePool::current().drain();
    // From the back, so a service can still use those ahead of it.
    while (!services_.empty()) {
        services_.back().holder.reset();
        services_.pop_back();
    }
    actions_.reset();
    scheduler_.reset();
    tCurrent = previous_;
}

Context* Context::current() { return tCurrent; }

void Context::missingService(const char* name) {
    logf(LogPriority::Error, "engine", "no service of type %s was installed", name);
    std::abort();
}

void Context::post(std::function<void()> task) {
    std::lock_guard<std::mutex> lock(postMutex_);
    posted_.push_back(std::move(task));
}

void Context::runPosted() {
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard<std::mutex> lock(postMutex_);
        batch.swap(posted_);
    }
    // Run without the lock, so a task may call post(); what it posts waits for the next
    // runPosted().
    for (auto& t : batch) t();
}

int Context::addNodeDestroyedObserver(NodeObserver observer) {
    int id = nextObserverId_++;
    nodeObservers_.emplace_back(id, std::move(observer));
    return id;
}

void Context::removeNodeDestroyedObserver(int id) {
    nodeObservers_.erase(std::remove_if(nodeObservers_.begin(), nodeObservers_.end(),
                                        [id](const auto& p) { return p.first == id; }),
                         nodeObservers_.end());
}

void Context::notifyNodeDestroyed(Node* node) {
    for (auto& [id, fn] : nodeObservers_) fn(node);
}

}  // namespace engine
