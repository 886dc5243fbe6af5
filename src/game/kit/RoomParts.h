#pragma once
// Parts of the area-1 patient rooms (treatment and fracture care) found in
// their layouts: a device that runs a timeline of its own file, and a
// character "char_" + i whose rig "char" runs two timelines of its rig file
// (the first never played by name, the second the one the scene plays; the
// fracture room plays on both).
//
// The scene graph owns the nodes and, once run, the timelines; the records
// keep plain pointers (and a reference to each character timeline, which the
// scene may play before the rig runs it).
#include <string>
#include <string_view>

#include "engine/base/Ref.h"
#include "engine/timeline/Timeline.h"

namespace engine {
class Node;
}  // namespace engine

struct RoomDevice {
    engine::Node* node = nullptr;
    engine::Timeline* timeline = nullptr;  // run (and so kept) by the node
};

/// The node `name` under `root` running a new timeline of `file`; both null
/// when the node is missing (the lookup logs it).
RoomDevice findRoomDevice(engine::Node* root, const std::string& name, const std::string& file);

struct RoomCharacter {
    engine::Node* node = nullptr;
    engine::Node* rig = nullptr;
    engine::RefPtr<engine::Timeline> first;
    engine::RefPtr<engine::Timeline> second;
};

/// "char_" + i under `root` and its rig "char", which runs both new
/// timelines of `rigFile` (made even when the nodes are missing).
RoomCharacter findRoomCharacter(engine::Node* root, int i, const std::string& rigFile);

/// The node at the end of `path` below `from` ("a/b/c": each name looked up
/// below the one before, as a rig's bones nest); null (the lookup logs it)
/// when one is missing or `from` is null.
engine::Node* findBelow(engine::Node* from, std::string_view path);
