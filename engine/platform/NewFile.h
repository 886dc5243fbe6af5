#pragma once
// Writing a file that must not replace another: a saved photo, an export.
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

/// Writes `data` to a new file in `folder` (made, with its parents, when
/// missing), named `stem` + "_" + n + `extension` for the first n from 1 up
/// that names no file yet. The bytes go to a temporary file of the folder
/// first (named "." + stem + extension + ".part-" + six characters); only
/// once every byte is written and flushed to the device does it take its
/// name, by a rename that never replaces a file (or a link and an unlink
/// where the file system has no such rename). So a kill or a failed write
/// never leaves a partial file under a final name, and nothing that exists is
/// ever overwritten. Temporary files of `stem` that no writer holds any more
/// (a writer that was killed) are removed first.
///
/// The result is the path of the new file; on any failure the temporary file
/// is removed, one line is logged and the result is "".
std::string writeNewFile(const std::string& folder, const std::string& stem, const std::string& extension,
                         const std::vector<uint8_t>& data);

}  // namespace engine
