#pragma once
// Quiet asset look-ups for the loaders of pictures, layout files and particle
// files: they write their own one-line error naming the file and the fault.
#include <string>

namespace engine {

/// The full path of asset `name` through the file utilities' search paths (an
/// absolute path stands as it is), or "" when no such file exists. Logs nothing.
std::string findAssetPath(const std::string& name);

/// Reads the whole file `name` (found as above) into `out`. On failure returns
/// false and puts a short reason into `error` ("no such file", "cannot be
/// read"); `out` is left empty. Logs nothing.
bool readAssetText(const std::string& name, std::string& out, std::string& error);

}  // namespace engine
