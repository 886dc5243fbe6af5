#include "engine/render/AssetPath.h"

#include <fstream>
#include <sstream>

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
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot be read";
        return false;
    }
    std::ostringstream ss;
    ss << in.rdbuf();  // an empty file is left for the parser to refuse
    out = ss.str();
    return true;
}

}  // namespace engine
