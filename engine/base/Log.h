#pragma once
// Logging: the platform log (priority, tag, line) and the standard error stream.
// Lines also go to an optional sink so hosts and tests can record them.
#include <functional>
#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

enum class LogPriority { Verbose = 2, Debug = 3, Info = 4, Warn = 5, Error = 6 };

/// Writes one line to the platform log. Thread-safe.
void logLine(LogPriority priority, const char* tag, const std::string& line);
/// printf-style form of logLine.
void logf(LogPriority priority, const char* tag, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
/// Writes text to the standard error stream as given (no newline added). Thread-safe.
void logStderr(const std::string& text);

/// Longest piece of an outside value (a message field, a path the Java side
/// wrote, a setting) that a log line quotes, in bytes.
constexpr size_t kLogQuoteMax = 200;
/// `value` as a log line quotes it: control bytes (a NUL, a line break) become
/// '?', so the line stays one line; past `max` bytes it is cut at a character
/// boundary and "... (N bytes)" follows, N being the whole value's length.
std::string logQuote(std::string_view value, size_t max = kLogQuoteMax);

struct LogRecord {
    LogPriority priority;
    std::string tag;   // "stderr" for logStderr
    std::string line;
};
/// Installs a sink that receives every record (called on the writing thread,
/// under the log's lock); pass nullptr to remove it. Records still reach stderr
/// unless `quiet` is true.
void setLogSink(std::function<void(const LogRecord&)> sink, bool quiet = false);

}  // namespace engine
