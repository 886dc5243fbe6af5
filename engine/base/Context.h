#pragma once
// The engine context: everything one run of the engine owns. There is no other
// global state: a test creates a Context, plays, and destroys it.
//
// A context is current for the thread that created it (the engine thread) from
// construction until destruction; engine calls reach their services through
// Context::current(). Services are looked up by type and destroyed in the
// reverse order of their creation, after the director and its scenes.
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <typeindex>
#include <type_traits>
#include <utility>
#include <vector>

namespace engine {

class Director;
class Scheduler;
class ActionManager;
class Node;

class Context {
public:
    Context();
    ~Context();
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    /// The context of the engine thread; null when none exists.
    static Context* current();

    Director& director() { return *director_; }
    Scheduler& scheduler() { return *scheduler_; }
    ActionManager& actions() { return *actions_; }

    /// The service of type T, created with T's default constructor on first use
    /// when none was installed. An abstract T must have been installed.
    template <class T>
    T& service() {
        if (T* s = findService<T>()) return *s;
        if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>) {
            return setService<T>(std::make_unique<T>());
        } else {
            missingService(typeid(T).name());
        }
    }
    /// Installs (or replaces) the service of type T; returns it.
    template <class T>
    T& setService(std::unique_ptr<T> s) {
        T* raw = s.get();
        for (auto& e : services_) {
            if (e.type == std::type_index(typeid(T))) {
                e.holder = std::make_unique<Holder<T>>(std::move(s));
                e.ptr = raw;
                return *raw;
            }
        }
        services_.push_back({std::type_index(typeid(T)), std::make_unique<Holder<T>>(std::move(s)), raw});
        return *raw;
    }
    template <class T>
    T* findService() const {
        for (auto& e : services_)
            if (e.type == std::type_index(typeid(T))) return static_cast<T*>(e.ptr);
        return nullptr;
    }

    /// Queues `task` to run on the engine thread at the start of the next tick.
    /// Safe from any thread.
    void post(std::function<void()> task);
    /// Runs the tasks queued so far (tasks they queue wait for the next call).
    void runPosted();

    /// Observers told when a node is destroyed (listeners bound to it, pending work).
    using NodeObserver = std::function<void(Node*)>;
    int addNodeDestroyedObserver(NodeObserver observer);
    void removeNodeDestroyedObserver(int id);
    void notifyNodeDestroyed(Node* node);

private:
    struct HolderBase { virtual ~HolderBase() = default; };
    template <class T>
    struct Holder : HolderBase {
        explicit Holder(std::unique_ptr<T> p) : ptr(std::move(p)) {}
        std::unique_ptr<T> ptr;
    };
    struct Entry {
        std::type_index type;
        std::unique_ptr<HolderBase> holder;
        void* ptr;
    };
    [[noreturn]] static void missingService(const char* name);

    std::unique_ptr<Scheduler> scheduler_;
    std::unique_ptr<ActionManager> actions_;
    std::unique_ptr<Director> director_;
    std::vector<Entry> services_;
    std::mutex postMutex_;
    std::vector<std::function<void()>> posted_;
    std::vector<std::pair<int, NodeObserver>> nodeObservers_;
    int nextObserverId_ = 1;
    Context* previous_ = nullptr;
};

}  // namespace engine
