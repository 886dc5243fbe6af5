#pragma once
// Keyed call-backs on nodes, run once a frame before the actions.
//
// A call-back is identified by (node, key). It runs when its interval has
// elapsed (interval 0: every frame), with the time since its last run; it runs
// repeat + 1 times, or until unscheduled when repeat is kRepeatForever. Only
// while its node is running and not paused. A call-back unscheduled during a
// frame never runs again, even later in that frame; one scheduled during a
// frame first runs in the next.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine {

class Node;

class Scheduler {
public:
    using Callback = std::function<void(float)>;
    static constexpr unsigned kRepeatForever = 0xffffffffu;

    Scheduler();
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    /// Schedules `callback` under (target, key); an existing one is replaced.
    void schedule(Callback callback, Node* target, const std::string& key, float interval,
                  unsigned repeat, float delay);
    void unschedule(Node* target, const std::string& key);
    void unscheduleAllForTarget(Node* target);
    bool isScheduled(const Node* target, const std::string& key) const;

    /// Keyed call-backs without a node (engine services): run every frame
    /// until unscheduled. Not paused with any node.
    void scheduleGlobal(Callback callback, const std::string& key);
    void unscheduleGlobal(const std::string& key);

    void update(float dt);

private:
    struct Entry {
        Callback callback;
        Node* target;  // null for global entries
        std::string key;
        double interval;
        unsigned repeat;
        unsigned runs;
        double elapsed;
        double delay;
        bool alive;
    };
    void compact();
    std::vector<Entry> entries_;
    int updating_ = 0;
};

}  // namespace engine
