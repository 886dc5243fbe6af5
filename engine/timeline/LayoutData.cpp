/*
 * Turns a JSON layout file into a LayoutData with a node tree, tracks, named frame ranges and a
 * duration, and caches the outcome per context. findLayoutData looks in the cache, or else loads
 * the text and calls parseLayout, which runs readLayout over a json::Document; that reads the tree
 * with parseNode and the tracks with parseTrack. The first failure stops the reading and travels
 * up as false with a message naming the place. Failures are cached like layouts, so a bad file is
 * not read again until clearLayoutDataCache is called.
 */
#include "engine/timeline/LayoutData.h"

#include <algorithm>
#include <climits>
#include <deque>
#include <map>

#include "engine/base/Context.h"
#include "engine/render/AssetPath.h"
#include "engine/timeline/JsonRead.h"

namespace engine {
namespace {

struct TypeName {
    const char* name;
    LayoutNodeType type;
};
constexpr TypeName kTypes[] = {{"node", LayoutNodeType::Node},
                               {"sprite", LayoutNodeType::Sprite},
                               {"particle", LayoutNodeType::Particle},
                               {"progressBar", LayoutNodeType::ProgressBar},
                               {"layout", LayoutNodeType::Layout}};

struct PropName {
    const char* name;
    TrackProperty property;
    int values;  // numbers after the frame; 0 for visible / picture
};
// parseTrack looks a property up by name here and trackPropertyName goes the other way; values
// also sets the key length that the default case of parseTrack expects.
constexpr PropName kProps[] = {{"position", TrackProperty::Position, 2}, {"scale", TrackProperty::Scale, 2},
                               {"rotation", TrackProperty::Rotation, 1}, {"opacity", TrackProperty::Opacity, 1},
                               {"visible", TrackProperty::Visible, 0},   {"picture", TrackProperty::Picture, 0}};

bool fail(std::string& error, const std::string& where, const std::string& what) {
    error = where + ": " + what;
    return false;
}

// Fills out from obj and recurses into its children. depth is 0 at the root, and nodes is one
// counter shared by the whole walk, so the node limit holds for the file and not per parent. On
// failure out stays partly filled.
bool parseNode(json::Document& doc, json_t* obj, LayoutNodeDesc& out, const std::string& where, std::string& error, int depth,
               int& nodes) {
    if (!json_is_object(obj)) return fail(error, where, "a node must be an object");
    // Bounds the recursion, and with it the stack use: levels 0 to 64 pass, 65 is refused.
    if (depth > 64) return fail(error, where, "nodes nested too deep");
    if (++nodes > kMaxLayoutNodes)
        return fail(error, where, "more than " + std::to_string(kMaxLayoutNodes) + " nodes in the file");
    std::string e;
    std::string type = "node";
    if (!doc.string(obj, "name", out.name, e) || !doc.string(obj, "type", type, e))
        return fail(error, where, e);
    // A name starts the location afresh: an unnamed second child of a node named hud is reported
    // as "node 'hud' child 1", one directly below an unnamed root as "root child 1".
    std::string here = out.name.empty() ? where : "node '" + out.name + "'";
    auto t = std::find_if(std::begin(kTypes), std::end(kTypes), [&](const TypeName& n) { return type == n.name; });
    if (t == std::end(kTypes)) return fail(error, here, "unknown type '" + type + "'");
    out.type = t->type;

    Vec2 size{-1, -1}, anchor{-1, -1};
    // Presence is kept apart from the value, since vec2 succeeds for an absent key as well;
    // without the flags the -1 placeholders would overwrite the defaults of out.
    bool hasSize = json_object_get(obj, "size"), hasAnchor = json_object_get(obj, "anchor");
    if (!doc.string(obj, "picture", out.picture, e) || !doc.string(obj, "file", out.file, e) ||
        !doc.number(obj, "percent", out.percent, e) || !doc.vec2(obj, "position", out.position, e) ||
        !doc.vec2(obj, "size", size, e) || !doc.vec2(obj, "anchor", anchor, e) ||
        !doc.number(obj, "rotation", out.rotation, e) || !doc.integer(obj, "opacity", out.opacity, e) ||
        !doc.boolean(obj, "visible", out.visible, e) || !doc.boolean(obj, "flipX", out.flipX, e) ||
        !doc.boolean(obj, "flipY", out.flipY, e) || !doc.integer(obj, "z", out.z, e) ||
        !doc.integer(obj, "tag", out.tag, e))
        return fail(error, here, e);
    if (hasSize) out.size = Size(size.x, size.y);
    if (hasAnchor) out.anchor = anchor;
    if (out.opacity < 0 || out.opacity > 255) return fail(error, here, "'opacity' is not 0..255");

    if (json_t* s = json_object_get(obj, "scale")) {
        // A lone number scales both axes: 2 gives 2 and 2. A number beyond the float range falls
        // through to the generic message below, which verdict later replaces with the refusal.
        if (doc.toFloat(s, out.scaleX)) {
            out.scaleY = out.scaleX;
        } else if (!json_is_array(s) || json_array_size(s) != 2 || !doc.numberAt(s, 0, out.scaleX) ||
                   !doc.numberAt(s, 1, out.scaleY)) {
            return fail(error, here, "'scale' is not a number or [x, y]");
        }
    }
    if (json_t* r = json_object_get(obj, "rect")) {
        Rect rect;
        if (!json_is_array(r) || json_array_size(r) != 4 || !doc.numberAt(r, 0, rect.origin.x) ||
            !doc.numberAt(r, 1, rect.origin.y) || !doc.numberAt(r, 2, rect.size.width) || !doc.numberAt(r, 3, rect.size.height))
            return fail(error, here, "'rect' is not [x, y, width, height]");
        out.rect = rect;
    }
    if (json_t* c = json_object_get(obj, "color")) {
        float ch[3];
        if (!json_is_array(c) || json_array_size(c) != 3 || !doc.numberAt(c, 0, ch[0]) || !doc.numberAt(c, 1, ch[1]) ||
            !doc.numberAt(c, 2, ch[2]))
            return fail(error, here, "'color' is not [r, g, b]");
        // Channels are clamped and cut rather than refused, unlike opacity: 300 becomes 255, -5
        // becomes 0 and 127.9 becomes 127.
        auto byte = [](float v) { return uint8_t(std::clamp(v, 0.0f, 255.0f)); };
        out.color = {byte(ch[0]), byte(ch[1]), byte(ch[2])};
    }
    if ((out.type == LayoutNodeType::Particle || out.type == LayoutNodeType::Layout) && out.file.empty())
        return fail(error, here, "'file' is missing");

    if (json_t* kids = json_object_get(obj, "children")) {
        if (!json_is_array(kids)) return fail(error, here, "'children' is not a list");
        // Checked before reserve, so an oversized list fails without memory being set aside for
        // it; the counter in parseNode still catches a total spread over several lists.
        if (json_array_size(kids) > size_t(kMaxLayoutNodes))
            return fail(error, here, "more than " + std::to_string(kMaxLayoutNodes) + " nodes in the file");
        out.children.reserve(json_array_size(kids));
        size_t i;
        json_t* k;
        json_array_foreach(kids, i, k) {
            out.children.emplace_back();
            if (!parseNode(doc, k, out.children.back(), here + " child " + std::to_string(i), error, depth + 1, nodes))
                return false;
        }
    }
    return true;
}

bool parseTrack(json::Document& doc, json_t* obj, Track& out, size_t index, std::string& error) {
    std::string where = "track " + std::to_string(index);
    if (!json_is_object(obj)) return fail(error, where, "a track must be an object");
    std::string e, prop;
    if (!doc.string(obj, "node", out.node, e) || !doc.string(obj, "property", prop, e))
        return fail(error, where, e);
    if (out.node.empty()) return fail(error, where, "'node' is missing");
    auto p = std::find_if(std::begin(kProps), std::end(kProps), [&](const PropName& n) { return prop == n.name; });
    if (p == std::end(kProps)) return fail(error, where, "unknown property '" + prop + "'");
    out.property = p->property;
    json_t* keys = json_object_get(obj, "keys");
    if (!json_is_array(keys) || json_array_size(keys) == 0) return fail(error, where, "'keys' is not a list of keys");
    size_t i;
    json_t* k;
    json_array_foreach(keys, i, k) {
        std::string kw = where + " key " + std::to_string(i);
        Keyframe key;
        json_t* f = json_array_get(k, 0);
        if (!json_is_array(k) || !json_is_integer(f) || json_integer_value(f) < 0 || json_integer_value(f) > INT_MAX)
            return fail(error, kw, "a key must start with a frame number >= 0");
        key.frame = int(json_integer_value(f));
        size_t n = json_array_size(k);
        bool ok;
        switch (p->property) {
            case TrackProperty::Visible:
                ok = n == 2 && json_is_boolean(json_array_get(k, 1));
                if (ok) key.v[0] = json_is_true(json_array_get(k, 1)) ? 1.0f : 0.0f;
                break;
            case TrackProperty::Picture:
                ok = n == 2 && json_is_string(json_array_get(k, 1));
                if (ok) key.picture = json_string_value(json_array_get(k, 1));
                break;
            case TrackProperty::Scale:
                // [frame, s] or [frame, sx, sy]
                ok = (n == 2 && doc.numberAt(k, 1, key.v[0])) ||
                     (n == 3 && doc.numberAt(k, 1, key.v[0]) && doc.numberAt(k, 2, key.v[1]));
                if (ok && n == 2) key.v[1] = key.v[0];
                break;
            default:
                // The frame counts as one entry: position has values 2 and needs a length of 3, as
                // in [10, 5, 7], while rotation needs 2, as in [10, 90].
                ok = n == size_t(p->values) + 1 && doc.numberAt(k, 1, key.v[0]) &&
                     (p->values < 2 || doc.numberAt(k, 2, key.v[1]));
        }
        if (!ok) return fail(error, kw, std::string("not a ") + p->name + " key");
        // Equal frames are refused as well: 0, 10, 10 fails at key 2. The first key may stand at a
        // later frame than 0.
        if (!out.keys.empty() && key.frame <= out.keys.back().frame)
            return fail(error, kw, "frames must grow from key to key");
        out.keys.push_back(std::move(key));
    }
    return true;
}

bool readLayout(json::Document& doc, LayoutData& out, std::string& error) {
    json_t* top = doc.root();
    if (!json_is_object(top)) return fail(error, "file", "the top level must be an object");
    std::string e;
    if (!doc.number(top, "fps", out.fps, e)) return fail(error, "file", e);
    if (!(out.fps > 0) || out.fps > 1000) return fail(error, "file", "'fps' is not in 1..1000");
    json_t* root = json_object_get(top, "root");
    if (!root) return fail(error, "file", "'root' is missing");
    int nodes = 0;
    if (!parseNode(doc, root, out.root, "root", error, 0, nodes)) return false;

    if (json_t* tracks = json_object_get(top, "tracks")) {
        if (!json_is_array(tracks)) return fail(error, "file", "'tracks' is not a list");
        size_t i;
        json_t* t;
        json_array_foreach(tracks, i, t) {
            out.tracks.emplace_back();
            if (!parseTrack(doc, t, out.tracks.back(), i, error)) return false;
            // The last key has the track's highest frame, so it alone decides; keys is not empty
            // here because parseTrack refuses an empty list.
            out.duration = std::max(out.duration, out.tracks.back().keys.back().frame);
        }
    }
    if (json_t* anims = json_object_get(top, "animations")) {
        if (!json_is_object(anims)) return fail(error, "file", "'animations' is not an object");
        const char* name;
        json_t* r;
        json_object_foreach(anims, name, r) {
            json_t* s = json_array_get(r, 0);
            json_t* en = json_array_get(r, 1);
            // s and en are null when r is not an array or is too short, so the size and type tests
            // come before their values are read. Since 0 <= start <= end <= INT_MAX, both casts
            // below fit in an int. A range of one frame, such as [5, 5], passes.
            if (!json_is_array(r) || json_array_size(r) != 2 || !json_is_integer(s) || !json_is_integer(en) ||
                json_integer_value(s) < 0 || json_integer_value(en) < json_integer_value(s) ||
                json_integer_value(en) > INT_MAX)
                return fail(error, std::string("animation '") + name + "'", "not [start, end] with 0 <= start <= end");
            AnimationRange range{int(json_integer_value(s)), int(json_integer_value(en))};
            out.animations[name] = range;
            out.duration = std::max(out.duration, range.end);
        }
    }
    // The field can only lengthen the layout: with keys up to frame 120, a duration of 100 leaves
    // 120 and one of 200 gives 200. Starting from the computed value makes an absent field change
    // nothing.
    int duration = out.duration;
    if (!doc.integer(top, "duration", duration, e)) return fail(error, "file", e);
    out.duration = std::max(out.duration, duration);
    return true;
}

// Walks the tree depth first, parents before children, and appends the names each list does not
// hold yet, in order of first appearance. A picture set on a node that is neither a sprite nor a
// progress bar is not collected.
void collect(const LayoutNodeDesc& n, std::vector<std::string>& pics, std::vector<std::string>& parts,
             std::vector<std::string>& layouts) {
    auto add = [](std::vector<std::string>& v, const std::string& s) {
        if (!s.empty() && std::find(v.begin(), v.end(), s) == v.end()) v.push_back(s);
    };
    if (n.type == LayoutNodeType::Sprite || n.type == LayoutNodeType::ProgressBar) add(pics, n.picture);
    if (n.type == LayoutNodeType::Particle) add(parts, n.file);
    if (n.type == LayoutNodeType::Layout) add(layouts, n.file);
    for (auto& c : n.children) collect(c, pics, parts, layouts);
}

/// Parsed files of one context, kept with their error when they failed.
struct LayoutLibrary {
    struct Entry {
        std::shared_ptr<const LayoutData> data;
        std::string error;
    };
    std::map<std::string, Entry> files;
};

}  // namespace

const char* trackPropertyName(TrackProperty property) {
    for (const PropName& p : kProps)
        if (p.property == property) return p.name;
    return "?";
}

std::vector<std::string> LayoutData::referencedPictures() const {
    std::vector<std::string> pics, parts, layouts;
    collect(root, pics, parts, layouts);
    // Picture tracks can switch to a picture that no node names, so their keys are added after
    // those of the tree.
    for (auto& t : tracks)
        if (t.property == TrackProperty::Picture)
            for (auto& k : t.keys)
                if (std::find(pics.begin(), pics.end(), k.picture) == pics.end()) pics.push_back(k.picture);
    return pics;
}

std::vector<std::string> LayoutData::referencedParticleFiles() const {
    std::vector<std::string> pics, parts, layouts;
    collect(root, pics, parts, layouts);
    return parts;
}

std::vector<std::string> LayoutData::referencedLayouts() const {
    std::vector<std::string> pics, parts, layouts;
    collect(root, pics, parts, layouts);
    return layouts;
}

// Searches level by level without recursion. The root itself does not count, even when its name
// matches.
bool LayoutData::hasNode(const std::string& name) const {
    std::deque<const LayoutNodeDesc*> queue{&root};
    while (!queue.empty()) {
        const LayoutNodeDesc* n = queue.front();
        queue.pop_front();
        if (n != &root && n->name == name) return true;
        for (auto& c : n->children) queue.push_back(&c);
    }
    return false;
}

// out is reset first, so values of an earlier parse do not linger. When the text does not parse,
// the Document constructor has set error and nothing else runs; otherwise readLayout finishes
// before verdict looks for a refused number.
bool parseLayout(const std::string& text, const std::string& file, LayoutData& out, std::string& error) {
    out = LayoutData();
    out.file = file;
    json::Document doc(text, error);
    return doc.root() && doc.verdict(readLayout(doc, out, error), error);
}

// Gives null on failure, with the reason in error when the caller passes one. Without a current
// context nothing is cached, and each call loads and parses the file again.
std::shared_ptr<const LayoutData> findLayoutData(const std::string& file, std::string* error) {
    Context* c = Context::current();
    LayoutLibrary* lib = c ? &c->service<LayoutLibrary>() : nullptr;
    if (lib) {
        auto it = lib->files.find(file);
        if (it != lib->files.end()) {
            if (error) *error = it->second.error;
            return it->second.data;
        }
    }
    LayoutLibrary::Entry entry;
    std::string text;
    auto data = std::make_shared<LayoutData>();
    if (!readAssetText(file, text, entry.error)) {
        entry.error = "cannot be loaded: " + entry.error;
    } else if (!parseLayout(text, file, *data, entry.error)) {
        entry.error = "is damaged: " + entry.error;
    } else {
        // Handed over only on success, so a half-filled layout from a failed parse is dropped and
        // the entry keeps null data beside its error.
        entry.data = std::move(data);
    }
    if (error) *error = entry.error;
    // Copied before entry is moved into the cache; afterwards entry.data would be empty.
    auto result = entry.data;
    if (lib) lib->files[file] = std::move(entry);
    return result;
}

// Forgets failures as well as layouts, so the next findLayoutData reads the file again. Layouts
// still held through a shared_ptr stay alive.
void clearLayoutDataCache() {
    if (Context* c = Context::current())
        if (LayoutLibrary* lib = c->findService<LayoutLibrary>()) lib->files.clear();
}

}  // namespace engine
