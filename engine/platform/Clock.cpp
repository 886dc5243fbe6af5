/*
 * Answers what time it is from one source that can be pinned: now() picks the pinned or the system
 * seconds, localTime() splits them into fields, and setLocalDate() turns fields back into seconds
 * and pins them.
 */
#include "engine/platform/Clock.h"

#include "engine/base/Context.h"

namespace engine {

Clock* Clock::getInstance() {
    Context* c = Context::current();
    return c ? &c->service<Clock>() : nullptr;
}

time_t Clock::now() const { return pinned_ ? fixed_ : std::time(nullptr); }

std::tm Clock::localTime() const {
    time_t t = now();
    std::tm out{};
    localtime_r(&t, &out);
    return out;
}

void Clock::setLocalDate(int year, int month, int day, int hour, int minute, int second) {
    std::tm tm{};
    // tm counts years from 1900 and months from 0, so March 2024 is stored as 124 and 2.
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    tm.tm_isdst = -1;  // let the time zone decide
    setFixedTime(std::mktime(&tm));
}

}  // namespace engine
