#pragma once
// Parts of the rooms (the area-1 patient rooms, the tool-chain scenes, the
// playrooms) found in their layouts: a device that runs a timeline of its own
// file, and the characters "char_" + i, each of which runs two timelines of
// its rig file (the first never played by name, the second the one the scene
// plays; the area-1 fracture room plays on both).
//
// The scene graph owns the nodes and, once run, the timelines; the records
// keep plain pointers (and a reference to each character timeline, which the
// scene may play before the rig runs it).
#include <array>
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
    engine::Node* node = nullptr;  // "char_" + i
    engine::Node* rig = nullptr;   // the node that runs both timelines
    engine::RefPtr<engine::Timeline> first;
    engine::RefPtr<engine::Timeline> second;
};

/// Who of the characters shows once they are built.
enum class CharactersShown {
    AsLaidOut,         // visibility left to the layout
    PatientAndDoctor,  // the chosen patient and the doctor; the other two hidden
    PatientOnly,       // the chosen patient; the doctor and the other two hidden
};

/// How a room builds its characters.
struct RoomCharacterRow {
    const char* rig = nullptr;  // the child of "char_" + i that runs the timelines ("char"); null: "char_" + i itself
    CharactersShown shown = CharactersShown::AsLaidOut;
    const char* idle = "ill";   // the patient's loop (null: none); the doctor loops "mainAni"
};

/// "char_0" (the doctor) to "char_3" under `root`, each running two new
/// timelines of its file of `rigs` on the node `row.rig` names (the timelines
/// are made even when the nodes are missing). Then the characters show as
/// `row.shown` says for `patient`, the doctor loops "mainAni" and `patient`
/// (when it is 0 to 3) `row.idle` (when there is one), both on their second
/// timelines.
std::array<RoomCharacter, 4> buildRoomCharacters(engine::Node* root, const std::array<const char*, 4>& rigs,
                                                 int patient, const RoomCharacterRow& row);

/// The node at the end of `path` below `from` ("a/b/c": each name looked up
/// below the one before, as a rig's bones nest); null (the lookup logs it)
/// when one is missing or `from` is null.
engine::Node* findBelow(engine::Node* from, std::string_view path);
