#pragma once
// The local date and time the game reads (a Context service). By default the
// system clock; tests and hosts pin it. The game never advances time with it:
// game time is the director's.
#include <ctime>

namespace engine {

class Clock {
public:
    /// The clock of the current context (created on first use).
    static Clock* getInstance();

    /// Seconds since the epoch: the pinned time, else the system's.
    time_t now() const;
    /// now() as local time (the process's time zone).
    std::tm localTime() const;

    /// Pins the clock to `t` until useSystemTime().
    void setFixedTime(time_t t) { fixed_ = t; pinned_ = true; }
    /// Pins the clock to a local date and time: year (e.g. 2024), month 1..12,
    /// day 1..31; out-of-range fields roll over as mktime does.
    void setLocalDate(int year, int month, int day, int hour = 12, int minute = 0, int second = 0);
    void useSystemTime() { pinned_ = false; }
    bool isFixed() const { return pinned_; }

private:
    time_t fixed_ = 0;
    bool pinned_ = false;
};

}  // namespace engine
