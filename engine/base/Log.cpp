/*
 * Hands each log record, under one mutex, first to an optional sink and then to stderr unless
 * quiet is set. Formatted output goes through logLine, while logStderr takes the same lock but
 * writes its text raw. The mutex is not recursive, so a sink must neither log nor call setLogSink.
 */
#include "engine/base/Log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace engine {
namespace {
std::mutex gLogMutex;
std::function<void(const LogRecord&)> gSink;
bool gQuiet = false;

const char* priorityLetter(LogPriority p) {
    switch (p) {
        case LogPriority::Verbose: return "V";
        case LogPriority::Debug: return "D";
        case LogPriority::Info: return "I";
        case LogPriority::Warn: return "W";
        case LogPriority::Error: return "E";
    }
    return "?";
}
}  // namespace

void logLine(LogPriority priority, const char* tag, const std::string& line) {
    std::lock_guard<std::mutex> lock(gLogMutex);
    if (gSink) gSink(LogRecord{priority, tag ? tag : "", line});
    if (!gQuiet) std::fprintf(stderr, "%s/%s: %s\n", priorityLetter(priority), tag ? tag : "", line.c_str());
}

void logf(LogPriority priority, const char* tag, const char* format, ...) {
    // vsnprintf keeps at most 2047 bytes plus the terminator; longer output is cut.
    char buf[2048];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(buf, sizeof buf, format, ap);
    va_end(ap);
    logLine(priority, tag, buf);
}

void logStderr(const std::string& text) {
    std::lock_guard<std::mutex> lock(gLogMutex);
    if (gSink) gSink(LogRecord{LogPriority::Error, "stderr", text});
    if (!gQuiet) std::fputs(text.c_str(), stderr);
}

void setLogSink(std::function<void(const LogRecord&)> sink, bool quiet) {
    std::lock_guard<std::mutex> lock(gLogMutex);
    // Tests the sink before the move below empties it. Removing the sink also clears quiet, so
    // records go to stderr again.
    gQuiet = sink ? quiet : false;
    gSink = std::move(sink);
}

std::string logQuote(std::string_view value, size_t max) {
    size_t cut = value.size();
    if (cut > max) {
        // With max 4 and "abcé" (5 bytes), value[4] is a continuation byte, so cut drops to 3 and
        // the result is "abc... (5 bytes)".
        cut = max;
        // Back to the start of a UTF-8 character.
        while (cut > 0 && (static_cast<unsigned char>(value[cut]) & 0xC0) == 0x80) --cut;
    }
    std::string out(value.substr(0, cut));
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    if (cut < value.size()) out += "... (" + std::to_string(value.size()) + " bytes)";
    return out;
}

}  // namespace engine
