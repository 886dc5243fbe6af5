/*
 * Looks up room nodes by name and starts the timelines that animate them. A missing node yields
 * null pointers in the returned record instead of stopping the build.
 */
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

std::array<RoomCharacter, 4> buildRoomCharacters(engine::Node* root, const std::array<const char*, 4>& rigs,
                                                 int patient, const RoomCharacterRow& row) {
    std::array<RoomCharacter, 4> cast;
    for (int i = 0; i < 4; ++i) {
        RoomCharacter& c = cast[size_t(i)];
        c.node = root ? engine::findNode(root, "char_" + std::to_string(i)) : nullptr;
        c.rig = c.node && row.rig ? engine::findNode(c.node, row.rig) : c.node;
        // Made before the rig is tested, so the play calls below have a timeline even when the
        // node is missing.
        c.first = engine::createTimeline(rigs[size_t(i)]);
        c.second = engine::createTimeline(rigs[size_t(i)]);
        if (c.rig) {
            c.rig->runAction(c.first.get());
            c.rig->runAction(c.second.get());
        }
        if (c.node && row.shown != CharactersShown::AsLaidOut)
            c.node->setVisible(i == patient || (i == 0 && row.shown == CharactersShown::PatientAndDoctor));
    }
    cast[0].second->play("mainAni", true);
    if (row.idle && patient >= 0 && patient < 4) cast[size_t(patient)].second->play(row.idle, true);
    return cast;
}

engine::Node* findBelow(engine::Node* from, std::string_view path) {
    engine::Node* node = from;
    while (node && !path.empty()) {
        size_t cut = path.find('/');
        node = engine::findNode(node, std::string(path.substr(0, cut)));
        // "a/b/c" looks up "a" and leaves "b/c"; the last name has no slash and empties the path,
        // ending the loop. An empty path returns the starting node.
        path = cut == std::string_view::npos ? std::string_view{} : path.substr(cut + 1);
    }
    return node;
}
