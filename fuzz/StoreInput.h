#pragma once
// The store fuzz input: a settings file and, optionally, its write-ahead log.
// Layout: one byte of flags (bit 0: a log follows), then, with a log, the
// length of the main file as two bytes (little endian), the main file, and the
// log; without one, the main file.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace fuzz {

struct StoreInput {
    std::string_view main, wal;
    bool hasWal = false;
};

inline StoreInput splitStoreInput(const uint8_t* data, size_t size) {
    StoreInput in;
    if (size == 0) return in;
    const char* p = reinterpret_cast<const char*>(data);
    in.hasWal = data[0] & 1;
    if (!in.hasWal || size < 3) {
        in.main = std::string_view(p + 1, size - 1);
        in.hasWal = false;
        return in;
    }
    size_t mainSize = std::min<size_t>(size - 3, size_t(data[1]) | size_t(data[2]) << 8);
    in.main = std::string_view(p + 3, mainSize);
    in.wal = std::string_view(p + 3 + mainSize, size - 3 - mainSize);
    return in;
}

/// The inverse, for the seed maker. The main file must stay below 64 KiB.
inline std::string joinStoreInput(std::string_view main, std::string_view wal, bool hasWal) {
    std::string out(1, char(hasWal ? 1 : 0));
    if (hasWal) {
        out += char(main.size() & 0xff);
        out += char(main.size() >> 8 & 0xff);
    }
    out += main;
    if (hasWal) out += wal;
    return out;
}

}  // namespace fuzz
