/*
 * Keeps one constant row of positions and bone paths per patient and hands out a row by patient
 * number. The lookup itself, with its fallback to the first row, is left to the shared
 * patientRowOf.
 */
#include "game/kit/Area2Patients.h"

#include "game/kit/ToolChainScene.h"

namespace {

// The order of the rows is the patient number: charS 2 reads the second row, the llama. A bone
// path does not identify a part by itself: two of the panda's splinters hang on
// "centreBone/faceBone", and the llama's honey and ribbon share "centreBone/legFBone2". A field
// left out of a row would compile and be zero or null.
constexpr Treatment2Patient kPatients[] = {
    {.name = "unicorn", .rig = "char_Unicorn_R.csb",
     .ribbonParticle = {664, 215}, .ribbonZone = {652, 217}, .ribbonCut = {683, 204},
     .splinterZones = {{{539, 316}, {635, 315}, {446, 498}}},
     .beesZone = {503, 183}, .bees = {488, 187}, .scannerZone = {573, 268},
     .earZone = {471, 370}, .earDirt = {334, 196}, .earPicture = "scenes/ear/0.png",
     .cuffZone = {513, 182}, .device = {460, 90},
     .splinterBones = {"centreBone/neckBone/faceBone/hairBackBone", "centreBone",
                       "centreBone/neckBone/faceBone/hornBone"},
     .honeyBone = "centreBone/legFrontBone1/legFrontBone2", .ribbonBone = "centreBone/legBackBone1"},
    {.name = "llama", .rig = "char_LLma_R.csb",
     .ribbonParticle = {541, 143}, .ribbonZone = {540, 145}, .ribbonCut = {567, 141},
     .splinterZones = {{{547, 312}, {483, 283}, {625, 248}}},
     .beesZone = {539, 100}, .bees = {523, 102}, .scannerZone = {544, 258},
     .earZone = {351, 400}, .earDirt = {169, 289}, .earPicture = "scenes/ear/1.png",
     .cuffZone = {549, 182}, .device = {451, 71},
     .splinterBones = {"centreBone/wingBone", "centreBone/neckBone", "centreBone/legBBone2"},
     .honeyBone = "centreBone/legFBone2", .ribbonBone = "centreBone/legFBone2"},
    {.name = "panda", .rig = "char_panda_R.csb",
     .ribbonParticle = {399, 139}, .ribbonZone = {396, 149}, .ribbonCut = {433, 134},
     .splinterZones = {{{593, 242}, {455, 232}, {602, 124}}},
     .beesZone = {666, 231}, .bees = {653, 232}, .scannerZone = {520, 174},
     .earZone = {378, 385}, .earDirt = {215, 276}, .earPicture = "scenes/ear/2.png",
     .cuffZone = {496, 177}, .device = {393, 119},
     .splinterBones = {"centreBone/faceBone", "centreBone/faceBone", "centreBone/leftFootBone"},
     .honeyBone = "centreBone/leftArmBone", .ribbonBone = "centreBone/rightArmBone"},
};

}  // namespace

// The rows are static constants.
const Treatment2Patient& treatment2Patient(int charS) { return patientRowOf(kPatients, charS, "treatment 2"); }
