/*
 * Answers questions about a scene by walking the engine's nodes: which layer the game put up, what
 * class it has, where a named node lies, whether it shows, and what a tree looks like as JSON. The
 * scene's first child stands for the game, so both the scene's class name and the path lookup
 * start from it. Node pointers handed out are borrowed from the scene graph.
 */
#include "hosts/headless/SceneQuery.h"

#include <cxxabi.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace headless {

std::string className(const engine::Node& node) {
    const char* mangled = typeid(node).name();
    int status = 0;
    // __cxa_demangle returns a malloc'd buffer, hence std::free as the deleter. If it fails, the
    // mangled name is used instead.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                     std::free);
    std::string name = status == 0 && demangled ? demangled.get() : mangled;
    // Drop template arguments, then every namespace or enclosing class.
    if (size_t lt = name.find('<'); lt != std::string::npos) name.erase(lt);
    // This has to follow the cut at '<', since template arguments can hold "::" too:
    // "game::Box<ui::Item>" becomes "game::Box" and then "Box", where the other order would leave
    // "Item>".
    if (size_t colon = name.rfind("::"); colon != std::string::npos) name.erase(0, colon + 2);
    return name;
}

engine::Node* sceneLayer(engine::Scene* scene) {
    if (!scene || scene->getChildren().empty()) return nullptr;
    return scene->getChildren().front();
}

std::string sceneClass(engine::Scene* scene) {
    if (!scene) return {};
    engine::Node* layer = sceneLayer(scene);
    return className(layer ? *layer : *scene);
}

engine::Node* findNodeByPath(engine::Scene* scene, const std::string& path) {
    engine::Node* node = sceneLayer(scene);
    if (!node || path.empty()) return nullptr;
    size_t start = 0;
    bool first = true;
    while (node) {
        size_t slash = path.find('/', start);
        std::string step = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        // Refuses "/a", "a//b" and also "a/", where `start` equals the path's length and substr
        // gives an empty step.
        if (step.empty()) return nullptr;
        // There is no backtracking: if the first "a" found has no child "b", "a/b" gives null even
        // when another "a" has one.
        node = first ? node->findDescendant(step) : node->getChildByName(step);
        first = false;
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return node;
}

engine::Vec2 nodeCentre(const engine::Node& node) {
    engine::Rect box = node.getBoundingBox();
    engine::Vec2 mid(box.midX(), box.midY());
    const engine::Node* parent = node.getParent();
    // The bounding box is in the parent's space, so the parent does the conversion; a node without
    // a parent is already in world space.
    return parent ? parent->convertToWorldSpace(mid) : mid;
}

bool isShown(const engine::Node& node) {
    for (const engine::Node* n = &node; n; n = n->getParent())
        if (!n->isVisible()) return false;
    return true;
}

namespace {
// Design units to a thousandth, so 32-bit float noise stays out of dumps.
json_t* coordinate(float v) { return json_real(std::round(static_cast<double>(v) * 1000) / 1000); }
}  // namespace

json_t* nodeTree(const engine::Node& node) {
    // The `_new` calls of jansson take over the reference they are given, so the caller has only
    // the root to release.
    json_t* o = json_object();
    json_object_set_new(o, "name", json_string(node.getName().c_str()));
    json_object_set_new(o, "class", json_string(className(node).c_str()));
    // A tag of -1 counts as none and leaves the key out, as a node without children leaves out
    // "children".
    if (node.getTag() != -1) json_object_set_new(o, "tag", json_integer(node.getTag()));
    json_object_set_new(o, "x", coordinate(node.getPositionX()));
    json_object_set_new(o, "y", coordinate(node.getPositionY()));
    json_object_set_new(o, "w", coordinate(node.getContentSize().width));
    json_object_set_new(o, "h", coordinate(node.getContentSize().height));
    json_object_set_new(o, "visible", json_boolean(node.isVisible()));
    if (!node.getChildren().empty()) {
        json_t* kids = json_array();
        for (const engine::Node* child : node.sortedChildren()) json_array_append_new(kids, nodeTree(*child));
        json_object_set_new(o, "children", kids);
    }
    return o;
}

}  // namespace headless
