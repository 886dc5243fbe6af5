#pragma once
// Writing a file that must not replace another: a saved photo, an export.
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

/// Writes `data` to a new file in `folder` (made, with its parents, when
/// missing), named `stem` + "_" + n + `extension` for the first n from 1 up
/// that names no file yet. The name is claimed with an exclusive create, so
/// nothing that exists is ever overwritten. Success only when every byte was
/// written, flushed to the device and the file closed without error; on any
/// failure the partial file is removed, one line is logged and the result is
/// "". The result is the path of the new file.
std::string writeNewFile(const std::string& folder, const std::string& stem, const std::string& extension,
                         const std::vector<uint8_t>& data);

}  // namespace engine
