#pragma once
// The host's record of what the game did: one JSON object per event, stamped
// with the run time "t" (seconds of frames since the host started, carried
// across relaunches) and the kind "ev" first, then the event's own fields.
//
// Events may be recorded from any thread (the Java side's thread writes
// settings and log lines); lines are written whole, in the order recorded.
#include <jansson.h>

#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace headless {

/// One event: an owned JSON object. Copies share nothing.
class Event {
public:
    explicit Event(const std::string& ev);
    Event(const Event& other);
    Event(Event&& other) noexcept;
    Event& operator=(Event other) noexcept;
    ~Event();

    Event& set(const char* key, const std::string& value);
    Event& set(const char* key, const char* value) { return set(key, std::string(value ? value : "")); }
    Event& set(const char* key, double value);
    Event& set(const char* key, int value) { return setInteger(key, value); }
    Event& setInteger(const char* key, long long value);
    Event& set(const char* key, bool value);
    /// Takes over `value` (a new reference); null is ignored.
    Event& setJson(const char* key, json_t* value);

    std::string kind() const;
    double time() const;
    /// A text field; "" when absent or not text.
    std::string text(const char* key) const;
    /// A number field (integer or real); `fallback` when absent.
    double number(const char* key, double fallback = 0) const;
    bool has(const char* key) const;
    /// The event as one compact JSON line (no newline).
    std::string toLine() const;
    const json_t* json() const { return object_; }

private:
    friend class EventLog;
    json_t* object_;
};

class EventLog {
public:
    EventLog() = default;
    EventLog(const EventLog&) = delete;
    EventLog& operator=(const EventLog&) = delete;

    /// Every recorded event is also written as a line to `out` (not owned; null:
    /// keep in memory only) and flushed.
    void setOutput(FILE* out) { std::lock_guard<std::mutex> l(mutex_); out_ = out; }
    /// Keeps at most `count` of the latest events in memory (older ones are
    /// dropped as new ones come; what goes to the output is every event).
    /// Default: all of them.
    void setMemoryLimit(size_t count);
    /// Calls `observer` with every event as it is recorded (under the log's lock).
    void setObserver(std::function<void(const Event&)> observer) { observer_ = std::move(observer); }

    /// The time stamped on events recorded from now on.
    void setTime(double seconds);
    double time() const;

    /// Stamps `event` with the current time and records it.
    void record(Event event);

    /// A copy of the events kept, in order.
    std::vector<Event> events() const;
    /// The events of one kind, in order.
    std::vector<Event> events(const std::string& kind) const;
    size_t size() const;
    void clear();

private:
    mutable std::mutex mutex_;
    FILE* out_ = nullptr;
    std::function<void(const Event&)> observer_;
    double time_ = 0;
    size_t limit_ = SIZE_MAX;
    std::deque<Event> events_;
};

}  // namespace headless
