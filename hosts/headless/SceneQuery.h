#pragma once
// Questions the host asks the scene graph, without help from the game.
#include <jansson.h>

#include <string>

#include "engine/base/Geometry.h"

namespace engine {
class Node;
class Scene;
}  // namespace engine

namespace headless {

/// The C++ class name of `node`'s dynamic type, demangled, without namespaces
/// or template arguments ("GamePlaySceneTreatment3", "Layer").
std::string className(const engine::Node& node);

/// The game layer of `scene`: its first child; null when it has none.
engine::Node* sceneLayer(engine::Scene* scene);

/// The class of the game layer of `scene`; "" for a null scene, the scene's
/// own class when it holds no child.
std::string sceneClass(engine::Scene* scene);

/// Finds a node by a name path "a/b/c": "a" is looked for at any depth below
/// the scene's game layer (breadth first, the layer itself excluded), "b" and
/// "c" as direct children. Null when any step finds nothing or the path is
/// empty or has an empty step.
engine::Node* findNodeByPath(engine::Scene* scene, const std::string& path);

/// The centre of `node`'s bounding box in world (design) coordinates.
engine::Vec2 nodeCentre(const engine::Node& node);

/// True when `node` and all its ancestors are visible.
bool isShown(const engine::Node& node);

/// The tree below `node` as JSON (new reference): per node its name, class,
/// tag, position, size, visibility and children.
json_t* nodeTree(const engine::Node& node);

}  // namespace headless
