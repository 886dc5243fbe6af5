#pragma once
// The game's diagnostic lines: the platform log, debug priority, tag "main".

/// printf-style; one line per call. Thread-safe.
void gameLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

/// The tag of every line the game writes.
inline constexpr const char* kGameLogTag = "main";
