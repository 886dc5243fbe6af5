/*
 * Keeps a list of timed call-backs and, on each update, calls those that are due. Entries are
 * identified by target and key, with a null target for global ones. Call-backs may schedule or
 * unschedule during an update, so removal only marks an entry dead, and the list is compacted once
 * no update is running.
 */
#include "engine/action/Scheduler.h"

#include <algorithm>

#include "engine/action/Action.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace engine {

Scheduler::Scheduler() = default;
Scheduler::~Scheduler() = default;

void Scheduler::schedule(Callback callback, Node* target, const std::string& key, float interval,
                         unsigned repeat, float delay) {
    // Scheduling the same target and key again replaces the old entry, with its elapsed time and
    // run count starting over.
    unschedule(target, key);
    entries_.push_back({std::move(callback), target, key, interval < 0 ? 0.0 : interval, repeat, 0, 0.0,
                        delay < 0 ? 0.0 : delay, true});
}

void Scheduler::unschedule(Node* target, const std::string& key) {
    for (Entry& e : entries_)
        if (e.alive && e.target == target && e.key == key) e.alive = false;
    compact();
}

void Scheduler::unscheduleAllForTarget(Node* target) {
    for (Entry& e : entries_)
        if (e.alive && e.target == target) e.alive = false;
    compact();
}

bool Scheduler::isScheduled(const Node* target, const std::string& key) const {
    for (const Entry& e : entries_)
        if (e.alive && e.target == target && e.key == key) return true;
    return false;
}

// A null target skips the running, paused and leaving checks in update, and interval 0 makes the
// call-back due every time.
void Scheduler::scheduleGlobal(Callback callback, const std::string& key) {
    schedule(std::move(callback), nullptr, key, 0, kRepeatForever, 0);
}

void Scheduler::unscheduleGlobal(const std::string& key) { unschedule(nullptr, key); }

void Scheduler::compact() {
    // Erasing now would shift the entries under the index loop in update.
    if (updating_) return;
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.alive; }),
                   entries_.end());
}

void Scheduler::update(float dt) {
    ++updating_;
    // Entries added by call-backs lie past this count and wait for the next update. Adding may
    // also move the storage, so entries are reached by index, not through a held reference.
    const size_t count = entries_.size();
    for (size_t i = 0; i < count; ++i) {
        if (!entries_[i].alive) continue;
        Node* target = entries_[i].target;
        if (target) {
            if (!target->isRunning() || target->isPaused()) continue;
            // A scene on its way out runs no more call-backs.
            Scene* scene = target->getScene();
            if (scene && scene->isLeaving()) {
                entries_[i].alive = false;
                continue;
            }
        }
        entries_[i].elapsed += dt;
        // The delay comes on top of the first interval: interval 0.5 and delay 1 give calls at 1.5
        // s, 2 s, 2.5 s.
        double due = entries_[i].interval + (entries_[i].runs == 0 ? entries_[i].delay : 0.0);
        if (entries_[i].elapsed < due - ActionInterval::kEpsilon) continue;
        float passed = static_cast<float>(entries_[i].elapsed);
        // At most one call per pass: with interval 0.5 and 1.2 s elapsed, the call-back gets 1.2
        // and 0.7 carries over, so it is due again next time.
        entries_[i].elapsed = entries_[i].interval > 0 ? std::max(0.0, entries_[i].elapsed - due) : 0.0;
        entries_[i].runs++;
        // Repeat counts the calls after the first, so 0 means one call and 2 means three.
        bool last = entries_[i].repeat != kRepeatForever && entries_[i].runs > entries_[i].repeat;
        Callback cb = entries_[i].callback;  // the entry may be replaced by the call
        if (last) entries_[i].alive = false;
        // Keeps the node alive if the call-back drops its last other reference.
        if (target) target->retain();
        cb(passed);
        if (target) target->release();
    }
    --updating_;
    compact();
}

}  // namespace engine
