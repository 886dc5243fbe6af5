// Checks the shipped assets before a player meets a missing one.
//
//   asset_check ASSET_DIR REQUIRED_LIST
//
// 1. Every layout (.csb) and particle (.plist) file under ASSET_DIR parses.
// 2. Every picture, particle file and nested layout those files name exists.
// 3. Every line of REQUIRED_LIST holds:
//      searchpath DIR          a search folder, in the order the game adds them
//      file NAME   (or NAME)   the game loads NAME: it must exist
//      node LAYOUT A[/B...]    LAYOUT has a node A (any depth), B below A, ...
//      animation LAYOUT NAME   LAYOUT's timeline has the animation NAME
//      frame LAYOUT N          the game sets LAYOUT's timeline to frame N, so
//                              every track has a key at or before N (a track
//                              that starts later would take its first key)
//    Blank lines and lines starting with '#' are skipped.
// Prints one line per problem; exits 1 when there is any.
#include <charconv>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/base/Context.h"
#include "engine/particle/ParticleSystem.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/AssetPath.h"
#include "engine/timeline/LayoutData.h"

namespace fs = std::filesystem;
using namespace engine;

namespace {

int gProblems = 0;

void problem(const std::string& where, const std::string& what) {
    std::printf("%s: %s\n", where.c_str(), what.c_str());
    ++gProblems;
}

bool hasExt(const std::string& name, const char* ext) {
    size_t n = std::char_traits<char>::length(ext);
    return name.size() >= n && name.compare(name.size() - n, n, ext) == 0;
}

// Layouts by the name the game uses (search paths applied), parsed once.
std::map<std::string, std::shared_ptr<LayoutData>> gLayouts;

LayoutData* layout(const std::string& name, const std::string& where) {
    auto it = gLayouts.find(name);
    if (it != gLayouts.end()) return it->second.get();
    std::string text, error;
    auto data = std::make_shared<LayoutData>();
    if (!readAssetText(name, text, error)) {
        problem(where, "layout '" + name + "': " + error);
        data = nullptr;
    } else if (!parseLayout(text, name, *data, error)) {
        problem(where, "layout '" + name + "' is damaged: " + error);
        data = nullptr;
    }
    gLayouts[name] = data;
    return data.get();
}

// Breadth first, nested layouts included, as findNode sees the built tree.
bool findBelow(const LayoutNodeDesc& from, const std::string& name, const LayoutNodeDesc** found, int depth = 0) {
    std::deque<const LayoutNodeDesc*> queue;
    for (auto& c : from.children) queue.push_back(&c);
    while (!queue.empty()) {
        const LayoutNodeDesc* n = queue.front();
        queue.pop_front();
        if (n->name == name) {
            *found = n;
            return true;
        }
        for (auto& c : n->children) queue.push_back(&c);
        if (n->type == LayoutNodeType::Layout && depth < 16) {
            auto it = gLayouts.find(n->file);
            if (it != gLayouts.end() && it->second && findBelow(it->second->root, name, found, depth + 1)) return true;
        }
    }
    return false;
}

void checkLayoutFile(const std::string& name) {
    LayoutData* d = layout(name, name);
    if (!d) return;
    for (auto& p : d->referencedPictures())
        if (findAssetPath(p).empty()) problem(name, "picture '" + p + "' is missing");
    for (auto& p : d->referencedParticleFiles())
        if (findAssetPath(p).empty()) problem(name, "particle file '" + p + "' is missing");
    for (auto& l : d->referencedLayouts())
        if (findAssetPath(l).empty()) problem(name, "nested layout '" + l + "' is missing");
        else layout(l, name);
}

void checkParticleFile(const std::string& name) {
    std::string text, error;
    ParticleDesc desc;
    if (!readAssetText(name, text, error)) return problem(name, error);
    if (!parseParticleDesc(text, name, desc, error)) return problem(name, "damaged: " + error);
    if (!desc.picture.empty() && findAssetPath(desc.picture).empty())
        problem(name, "picture '" + desc.picture + "' is missing");
}

bool frameNumber(const std::string& text, int& frame) {
    const char* last = text.data() + text.size();
    auto [end, ec] = std::from_chars(text.data(), last, frame);
    return ec == std::errc() && end == last && frame >= 0;
}

// Setting a timeline to a frame sets every track; one whose first key comes
// later takes that key's value there, not the node's rest.
void checkSetFrame(const LayoutData& d, int frame, const std::string& where) {
    for (const Track& t : d.tracks)
        if (!t.keys.empty() && t.keys.front().frame > frame)
            problem(where, "layout '" + d.file + "' is set to frame " + std::to_string(frame) + ", but its '" + t.node +
                               "' " + trackPropertyName(t.property) + " track starts at frame " +
                               std::to_string(t.keys.front().frame));
}

void checkRequired(const std::string& list) {
    std::ifstream in(list);
    if (!in) return problem(list, "cannot be read");
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        std::istringstream ws(line);
        std::vector<std::string> w;
        for (std::string t; ws >> t;) w.push_back(t);
        if (w.empty() || w[0][0] == '#') continue;
        std::string where = list + ":" + std::to_string(number);
        if (w.size() == 1) w.insert(w.begin(), "file");
        const std::string& kind = w[0];
        if (kind == "searchpath" && w.size() == 2) {
            FileUtils::getInstance()->addSearchPath(w[1]);
        } else if (kind == "file" && w.size() == 2) {
            if (findAssetPath(w[1]).empty()) problem(where, "'" + w[1] + "' is missing");
        } else if (kind == "node" && w.size() == 3) {
            LayoutData* d = layout(w[1], where);
            if (!d) continue;
            const LayoutNodeDesc* at = &d->root;
            std::string path = w[2], sofar;
            for (size_t start = 0; at && start <= path.size();) {
                size_t slash = path.find('/', start);
                std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
                sofar += (sofar.empty() ? "" : "/") + part;
                const LayoutNodeDesc* next = nullptr;
                if (!findBelow(*at, part, &next)) {
                    problem(where, "layout '" + w[1] + "' has no node '" + sofar + "'");
                    at = nullptr;
                } else {
                    at = next;
                }
                if (slash == std::string::npos) break;
                start = slash + 1;
            }
        } else if (kind == "animation" && w.size() == 3) {
            LayoutData* d = layout(w[1], where);
            if (d && !d->animations.count(w[2])) problem(where, "layout '" + w[1] + "' has no animation '" + w[2] + "'");
        } else if (int frame = 0; kind == "frame" && w.size() == 3 && frameNumber(w[2], frame)) {
            if (LayoutData* d = layout(w[1], where)) checkSetFrame(*d, frame, where);
        } else {
            problem(where, "not understood: " + line);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s ASSET_DIR REQUIRED_LIST\n", argv[0]);
        return 2;
    }
    Context context;
    fs::path root = argv[1];
    FileUtils::getInstance()->setResourceRoot(root.string());
    // Search paths first, so that the files below resolve as the game resolves them.
    checkRequired(argv[2]);
    int files = 0;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (!it->is_regular_file()) continue;
        std::string rel = fs::relative(it->path(), root).string();
        if (hasExt(rel, ".csb")) {
            ++files;
            checkLayoutFile(rel);
        } else if (hasExt(rel, ".plist")) {
            ++files;
            checkParticleFile(rel);
        }
    }
    if (ec) problem(root.string(), "cannot be listed: " + ec.message());
    std::printf("asset check: %d layout and particle files, %d problem(s)\n", files, gProblems);
    return gProblems ? 1 : 0;
}
