#include "game/kit/RoomParts.h"

#include "engine/scene/Node.h"
#include "engine/timeline/LayoutLoader.h"

RoomDevice findRoomDevice(engine::Node* root, const std::string& name, const std::string& file) {
    RoomDevice d;
    d.node = root ? engine::findNode(root, name) : nullptr;
    if (!d.node) return d;
    d.timeline = engine::createTimeline(file);
    d.node->runAction(d.timeline);
    return d;
}

RoomCharacter findRoomCharacter(engine::Node* root, int i, const std::string& rigFile) {
    RoomCharacter c;
    c.node = root ? engine::findNode(root, "char_" + std::to_string(i)) : nullptr;
    c.rig = c.node ? engine::findNode(c.node, "char") : nullptr;
    c.first = engine::createTimeline(rigFile);
    c.second = engine::createTimeline(rigFile);
    if (c.rig) {
        c.rig->runAction(c.first.get());
        c.rig->runAction(c.second.get());
    }
    return c;
}

engine::Node* findBelow(engine::Node* from, std::string_view path) {
    engine::Node* node = from;
    while (node && !path.empty()) {
        size_t cut = path.find('/');
        node = engine::findNode(node, std::string(path.substr(0, cut)));
        path = cut == std::string_view::npos ? std::string_view{} : path.substr(cut + 1);
    }
    return node;
}
