#include "engine/render/AssetPath.h"

#include "engine/platform/FileUtils.h"

namespace engine {

std::string findAssetPath(const std::string& name) {
    if (name.empty()) return "";
    FileUtils* fu = FileUtils::getInstance();
    // Quiet: a missing file is reported once, by the caller.
    return fu ? fu->findFullPath(name) : "";
}

bool readAssetText(const std::string& name, std::string& out, std::string& error) {
    out.clear();
    std::string path = findAssetPath(name);
    if (path.empty()) {
        error = "no such file";
        return false;
    }
    // An empty file is left for the parser to refuse.
    if (!readWholeFile(path, out)) {
        error = "cannot be read";
        return false;
    }
    return true;
}

}  // namespace engine
