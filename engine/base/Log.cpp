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
    gQuiet = sink ? quiet : false;
    gSink = std::move(sink);
}

}  // namespace engine
