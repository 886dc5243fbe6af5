#pragma once
// The three patients of area 2 (unicorn, llama, panda) as their rig files lay
// them out: where the tools meet each body and which bones hold the parts the
// chains take off. The area-2 treatment and the area-2 fracture care load the
// same rigs and read the same rows.
#include <array>

#include "engine/base/Geometry.h"

/// Where things go on one patient. Positions are in the layout root's space,
/// but the ear dirt's, which is in the ear view's. Bone paths name the nodes
/// under the patient's character node, one below the other ("a/b/c").
struct Treatment2Patient {
    const char* name;
    const char* rig;
    engine::Vec2 ribbonParticle;                // "scissorParticle"
    engine::Vec2 ribbonZone;                    // "dummyRibbon"
    engine::Vec2 ribbonCut;                     // "riboon_cut"
    std::array<engine::Vec2, 3> splinterZones;  // "dummyWood1".."dummyWood3"
    engine::Vec2 beesZone;                      // "dummyBees"
    engine::Vec2 bees;
    engine::Vec2 scannerZone;                  // "dummyScanner"
    engine::Vec2 earZone;                      // "dummyEar"
    engine::Vec2 earDirt;                      // "dustEar"
    const char* earPicture;                    // the ear view's texture
    engine::Vec2 cuffZone;                     // "dummyBp"
    engine::Vec2 device;                       // "bloodPressure"
    std::array<const char*, 3> splinterBones;  // the bones holding "wood1".."wood3"
    const char* honeyBone;                     // holds "honey" and "redness"
    const char* ribbonBone;                    // holds "ribbon"
};

/// The row of patient `charS` (1 unicorn, 2 llama, 3 panda); any other number
/// logs one line and gives the unicorn's.
const Treatment2Patient& treatment2Patient(int charS);
