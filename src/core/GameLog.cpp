/*
 * Formats a message of any length in two passes, measuring and then writing, and logs it as one
 * line.
 */
#include "core/GameLog.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

#include "engine/base/Log.h"

void gameLog(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list again;
    // The measuring pass uses up args, so the writing pass needs its own copy.
    va_copy(again, args);
    int n = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::vector<char> text(n > 0 ? static_cast<size_t>(n) + 1 : 1, '\0');
    if (n > 0) std::vsnprintf(text.data(), text.size(), format, again);
    va_end(again);
    engine::logLine(engine::LogPriority::Debug, kGameLogTag, text.data());
}
