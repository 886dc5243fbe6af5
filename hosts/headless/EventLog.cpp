/*
 * Builds events as jansson objects and keeps them in a log. An Event owns one reference to its
 * object; record stamps it with the log's time, writes it out, shows it to the observer and then
 * stores it, all under the one mutex that also guards the time and the kept events.
 */
#include "hosts/headless/EventLog.h"

#include <cmath>
#include <cstdlib>

namespace headless {

// Both keys go in first because toLine prints in insertion order; record later replaces the 0
// without moving the key.
Event::Event(const std::string& ev) : object_(json_object()) {
    json_object_set_new(object_, "t", json_real(0));
    json_object_set_new(object_, "ev", json_string(ev.c_str()));
}

Event::Event(const Event& other) : object_(json_deep_copy(other.object_)) {}
// The source is left with null, which json_decref in the destructor accepts.
Event::Event(Event&& other) noexcept : object_(other.object_) { other.object_ = nullptr; }
// The parameter is already a copy or a moved value; after the swap it carries the old object away
// and releases it.
Event& Event::operator=(Event other) noexcept {
    std::swap(object_, other.object_);
    return *this;
}
Event::~Event() { json_decref(object_); }

Event& Event::set(const char* key, const std::string& value) {
    // Texts from the game or the Java side need not be valid UTF-8: such a text
    // is recorded with its bytes above 127 shown as '?'.
    json_t* s = json_stringn(value.data(), value.size());
    if (!s) {
        std::string ascii = value;
        for (char& c : ascii)
            if (static_cast<unsigned char>(c) > 127 || c == '\0') c = '?';
        s = json_stringn(ascii.data(), ascii.size());
    }
    json_object_set_new(object_, key, s);
    return *this;
}

Event& Event::set(const char* key, double value) {
    // json_real refuses NaN and infinity, which JSON cannot express, so those are stored as null.
    json_object_set_new(object_, key, std::isfinite(value) ? json_real(value) : json_null());
    return *this;
}

Event& Event::setInteger(const char* key, long long value) {
    json_object_set_new(object_, key, json_integer(value));
    return *this;
}

Event& Event::set(const char* key, bool value) {
    json_object_set_new(object_, key, json_boolean(value));
    return *this;
}

Event& Event::setJson(const char* key, json_t* value) {
    if (value) json_object_set_new(object_, key, value);
    return *this;
}

std::string Event::kind() const { return text("ev"); }
double Event::time() const { return number("t"); }

std::string Event::text(const char* key) const {
    // jansson returns null both for a missing key and for a value of another type, so one test
    // covers both.
    const char* s = json_string_value(json_object_get(object_, key));
    return s ? s : "";
}

double Event::number(const char* key, double fallback) const {
    json_t* v = json_object_get(object_, key);
    return json_is_number(v) ? json_number_value(v) : fallback;
}

bool Event::has(const char* key) const { return json_object_get(object_, key) != nullptr; }

std::string Event::toLine() const {
    char* s = json_dumps(object_, JSON_COMPACT | JSON_PRESERVE_ORDER | JSON_REAL_PRECISION(10));
    std::string line = s ? s : "{}";
    std::free(s);
    return line;
}

void EventLog::setTime(double seconds) {
    std::lock_guard<std::mutex> l(mutex_);
    time_ = seconds;
}

double EventLog::time() const {
    std::lock_guard<std::mutex> l(mutex_);
    return time_;
}

// Output and observer run under the lock, which keeps lines in record order. The mutex is not
// recursive: an observer that calls record, time or events on this log would deadlock.
void EventLog::record(Event event) {
    std::lock_guard<std::mutex> l(mutex_);
    // Whole ten-thousandths: frame times of 1/30 s print as 0.0333, not 0.033333333333333333.
    json_object_set_new(event.object_, "t", json_real(std::round(time_ * 1e4) / 1e4));
    if (out_) {
        std::string line = event.toLine();
        std::fputs(line.c_str(), out_);
        std::fputc('\n', out_);
        std::fflush(out_);
    }
    if (observer_) observer_(event);
    // A limit of 0 has to leave here, as the next line would pop from an empty deque.
    if (limit_ == 0) return;
    if (events_.size() >= limit_) events_.pop_front();
    events_.push_back(std::move(event));
}

void EventLog::setMemoryLimit(size_t count) {
    std::lock_guard<std::mutex> l(mutex_);
    limit_ = count;
    while (events_.size() > limit_) events_.pop_front();
}

std::vector<Event> EventLog::events() const {
    std::lock_guard<std::mutex> l(mutex_);
    return {events_.begin(), events_.end()};
}

std::vector<Event> EventLog::events(const std::string& kind) const {
    std::lock_guard<std::mutex> l(mutex_);
    std::vector<Event> out;
    for (const Event& e : events_)
        if (e.kind() == kind) out.push_back(e);
    return out;
}

size_t EventLog::size() const {
    std::lock_guard<std::mutex> l(mutex_);
    return events_.size();
}

void EventLog::clear() {
    std::lock_guard<std::mutex> l(mutex_);
    events_.clear();
}

}  // namespace headless
