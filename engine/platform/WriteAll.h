#pragma once
// Writing a whole buffer to a file descriptor.
#include <cstddef>

namespace engine {

/// Writes the `size` bytes at `data` to `fd`, going on after a write that a
/// signal interrupted or that took only part of what was left. True once
/// every byte is out; false when a write fails (errno tells why) or takes
/// nothing at all (errno 0). Safe to call from a signal handler.
bool writeAll(int fd, const void* data, size_t size);

/// The reason for a failed writeAll, from the errno it left (0: "short write").
const char* writeFailure(int err);

}  // namespace engine
