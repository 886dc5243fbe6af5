/*
 * Holds the expected values as plain literals, so a test compares the game with them and not with
 * the game's own tables. Each row of kFrames describes one scene class and points to one of three
 * shared particle sets, and each set pairs the files to build with the places where particles are
 * parked. A test either walks kFrames or asks frameOf for one class by name. A change to a scene's
 * layout, buttons or route has to be made in its row here too.
 */
#pragma once
// What each scene class's frame should be, written out for the frame tests:
// the frame particles of its kind, parked in the order they are added, and
// each class's layout file, button places and where home and next lead.
#include <gtest/gtest.h>

#include <span>
#include <string>

#include "screens/SceneKinds.h"

namespace frametable {

// The order of the entries matters as well as their values, since it stands for the order in which
// the particles are added.
struct Parking {
    const char* name;
    engine::Vec2 place;
};
// {480, 320} is the centre of the 960 x 640 design area. The last two entries come in the opposite
// order from kSteamBlowerFiles, where scenEndMini is built before steamBlower, so neither list can
// be derived from the other.
inline const Parking kSteamBlowerParking[] = {
    {"click", {480, 320}},    {"littleExp", {480, 320}},   {"moveParticle", {480, 320}},
    {"endScene", {480, 320}}, {"steamBlower", {480, 320}}, {"scenEndMini", {480, 320}}};
// The two confetti particles wait at {480, 640}, the middle of the top edge, and the others at the
// centre. scenEndMini is parked last, although kConfettiFiles builds it before the confetti.
inline const Parking kConfettiParking[] = {
    {"click", {480, 320}},    {"littleExp", {480, 320}},  {"moveParticle", {480, 320}}, {"endScene", {480, 320}},
    {"confetti_0", {480, 640}}, {"confetti_1", {480, 640}}, {"scenEndMini", {480, 320}}};
// This set spells its key sceneEndMini, while the other two sets use scenEndMini. They are
// different names to a lookup and have to stay as they are.
inline const Parking kDressUpParking[] = {
    {"moveParticle", {480, 320}}, {"endScene", {480, 320}},     {"sceneEndMini", {480, 320}},
    {"click", {480, 320}},        {"endExplosion", {480, 320}}, {"endMiniExplosion", {480, 320}}};
// Every set's files, in build order.
inline const FrameParticleFile kSteamBlowerFiles[] = {
    {"click", "particles/click.plist"},           {"littleExp", "particles/littleExp.plist"},
    {"moveParticle", "particles/moveParticle.plist"}, {"endScene", "particles/endScene.plist"},
    {"scenEndMini", "particles/scenEndMini.plist"},   {"steamBlower", "particles/steamBlower.plist"}};
inline const FrameParticleFile kConfettiFiles[] = {
    {"click", "particles/click.plist"},           {"littleExp", "particles/littleExp.plist"},
    {"moveParticle", "particles/moveParticle.plist"}, {"endScene", "particles/endScene.plist"},
    {"scenEndMini", "particles/scenEndMini.plist"},   {"confetti_0", "particles/confetti_0.plist"},
    {"confetti_1", "particles/confetti_1.plist"}};
// Eight files are built but only six are parked: heartFall and change have no entry in
// kDressUpParking. The last two also swap places there, with endExplosion ahead of
// endMiniExplosion.
inline const FrameParticleFile kDressUpFiles[] = {
    {"moveParticle", "particles/moveParticle.plist"},         {"endScene", "particles/endScene.plist"},
    {"sceneEndMini", "particles/sceneEndMini.plist"},         {"click", "particles/click.plist"},
    {"heartFall", "particles/heartFall.plist"},               {"change", "particles/change.plist"},
    {"endMiniExplosion", "particles/endMiniExplosion.plist"}, {"endExplosion", "particles/endExplosion.plist"}};

struct Particles {
    // Both spans only view the arrays above and copy nothing. Those arrays live as long as the
    // program, so a Particles value can be copied freely.
    std::span<const FrameParticleFile> files;
    std::span<const Parking> parking;
};
inline const Particles kSteamBlower{kSteamBlowerFiles, kSteamBlowerParking};
inline const Particles kConfetti{kConfettiFiles, kConfettiParking};
inline const Particles kDressUpSet{kDressUpFiles, kDressUpParking};

struct Frame {
    const char* className;
    // The names follow no single rule of case (selection_city.csb but dressUp.csb), so they are
    // written out and not built from the class name.
    const char* layout;
    engine::Vec2 home, sound;
    // This goes together with the two next fields: None has an empty nextPlace, and both None and
    // Hidden have a null nextLeadsTo. The rows with any other state name a scene to go to.
    NextButtonState next;
    engine::Vec2 nextPlace;
    const Particles* particles;
    // This is a class name too, but not always one with a row: GamePlaySceneSelectionCity leads to
    // MainMenu, which kFrames lacks, so passing that name to frameOf fails the test.
    const char* homeLeadsTo;
    const char* nextLeadsTo;  // null: no next
};

using N = NextButtonState;
using engine::Vec2;
// The sound button sits 80 to the right of home in each pair. GamePlaySceneSelection3 keeps the
// same gap at its own places, 410 and 490.
constexpr Vec2 kHomeLow{60, 60}, kSoundLow{140, 60}, kHomeHigh{60, 560}, kSoundHigh{140, 560};
// A hidden next button still has a place to check, which is why kNextHidden exists.
constexpr Vec2 kNextHidden{340, 540}, kNextRight{900, 560}, kNextLeft{220, 560};
// Next runs Treatment, Fracture, Playing, Eating, DressUp within one number and stops there, and
// home in those scenes goes to the Selection scene of the same number. The rows are not fully
// regular: GamePlaySceneTreatment and GamePlaySceneFracture have next on the right where numbers 2
// to 4 have it on the left, and GamePlaySceneFracture alone starts as HiddenScaleZero. The first
// row also serves as the fallback of frameOf.
inline const Frame kFrames[] = {
    {"GamePlaySceneSelectionCity", "selection_city.csb", kHomeLow, kSoundLow, N::Hidden, kNextHidden, &kSteamBlower,
     "MainMenu", nullptr},
    {"GamePlaySceneSelection", "selection.csb", kHomeLow, kSoundLow, N::Hidden, kNextHidden, &kSteamBlower,
     "GamePlaySceneSelectionCity", nullptr},
    {"GamePlaySceneSelection2", "selection_2.csb", kHomeLow, kSoundLow, N::Hidden, kNextHidden, &kSteamBlower,
     "GamePlaySceneSelectionCity", nullptr},
    {"GamePlaySceneSelection3", "selection_3.csb", {410, 60}, {490, 60}, N::Hidden, kNextHidden, &kSteamBlower,
     "GamePlaySceneSelectionCity", nullptr},
    {"GamePlaySceneSelection4", "selection_4.csb", kHomeLow, kSoundLow, N::Hidden, kNextHidden, &kSteamBlower,
     "GamePlaySceneSelectionCity", nullptr},
    {"GamePlaySceneReception", "reception.csb", kHomeLow, kSoundLow, N::Hidden, kNextHidden, &kSteamBlower,
     "GamePlaySceneSelection", nullptr},
    {"GamePlaySceneReception2", "reception_2.csb", kHomeLow, kSoundLow, N::Hidden, kNextHidden, &kSteamBlower,
     "GamePlaySceneSelection2", nullptr},
    {"GamePlaySceneReception3", "reception_3.csb", kHomeLow, kSoundLow, N::Hidden, kNextHidden, &kSteamBlower,
     "GamePlaySceneSelection3", nullptr},
    {"GamePlaySceneReception4", "reception_4.csb", kHomeLow, kSoundLow, N::Hidden, kNextHidden, &kSteamBlower,
     "GamePlaySceneSelection4", nullptr},
    {"GamePlaySceneTreatment", "treatment.csb", kHomeHigh, kSoundHigh, N::ScaleZero, kNextRight, &kConfetti,
     "GamePlaySceneSelection", "GamePlaySceneFracture"},
    {"GamePlaySceneTreatment2", "treatment_2.csb", kHomeHigh, kSoundHigh, N::ScaleZero, kNextLeft, &kConfetti,
     "GamePlaySceneSelection2", "GamePlaySceneFracture2"},
    {"GamePlaySceneTreatment3", "treatment_3.csb", kHomeHigh, kSoundHigh, N::ScaleZero, kNextLeft, &kConfetti,
     "GamePlaySceneSelection3", "GamePlaySceneFracture3"},
    {"GamePlaySceneTreatment4", "treatment_4.csb", kHomeHigh, kSoundHigh, N::ScaleZero, kNextLeft, &kConfetti,
     "GamePlaySceneSelection4", "GamePlaySceneFracture4"},
    {"GamePlaySceneFracture", "fracture.csb", kHomeHigh, kSoundHigh, N::HiddenScaleZero, kNextRight, &kConfetti,
     "GamePlaySceneSelection", "GamePlayScenePlaying"},
    {"GamePlaySceneFracture2", "fracture_2.csb", kHomeHigh, kSoundHigh, N::ScaleZero, kNextLeft, &kConfetti,
     "GamePlaySceneSelection2", "GamePlayScenePlaying2"},
    {"GamePlaySceneFracture3", "fracture_3.csb", kHomeHigh, kSoundHigh, N::ScaleZero, kNextLeft, &kConfetti,
     "GamePlaySceneSelection3", "GamePlayScenePlaying3"},
    {"GamePlaySceneFracture4", "fracture_4.csb", kHomeHigh, kSoundHigh, N::ScaleZero, kNextLeft, &kConfetti,
     "GamePlaySceneSelection4", "GamePlayScenePlaying4"},
    {"GamePlayScenePlaying", "playing.csb", kHomeHigh, kSoundHigh, N::Shown, kNextRight, &kSteamBlower,
     "GamePlaySceneSelection", "GamePlaySceneEating"},
    {"GamePlayScenePlaying2", "playing_2.csb", kHomeHigh, kSoundHigh, N::Shown, kNextRight, &kSteamBlower,
     "GamePlaySceneSelection2", "GamePlaySceneEating2"},
    {"GamePlayScenePlaying3", "playing_3.csb", kHomeHigh, kSoundHigh, N::Shown, kNextRight, &kSteamBlower,
     "GamePlaySceneSelection3", "GamePlaySceneEating3"},
    {"GamePlayScenePlaying4", "playing_4.csb", kHomeHigh, kSoundHigh, N::Shown, kNextRight, &kSteamBlower,
     "GamePlaySceneSelection4", "GamePlaySceneEating4"},
    {"GamePlaySceneEating", "eating.csb", kHomeHigh, kSoundHigh, N::Shown, kNextRight, &kSteamBlower,
     "GamePlaySceneSelection", "GamePlaySceneDressUp"},
    {"GamePlaySceneEating2", "eating_2.csb", kHomeHigh, kSoundHigh, N::Shown, kNextRight, &kSteamBlower,
     "GamePlaySceneSelection2", "GamePlaySceneDressUp2"},
    {"GamePlaySceneEating3", "eating_3.csb", kHomeHigh, kSoundHigh, N::Shown, kNextRight, &kSteamBlower,
     "GamePlaySceneSelection3", "GamePlaySceneDressUp3"},
    {"GamePlaySceneEating4", "eating_4.csb", kHomeHigh, kSoundHigh, N::Shown, kNextRight, &kSteamBlower,
     "GamePlaySceneSelection4", "GamePlaySceneDressUp4"},
    {"GamePlaySceneDressUp", "dressUp.csb", kHomeHigh, kSoundHigh, N::None, {}, &kDressUpSet,
     "GamePlaySceneSelection", nullptr},
    {"GamePlaySceneDressUp2", "dressUp_2.csb", kHomeHigh, kSoundHigh, N::None, {}, &kDressUpSet,
     "GamePlaySceneSelection2", nullptr},
    {"GamePlaySceneDressUp3", "dressUp_3.csb", kHomeHigh, kSoundHigh, N::None, {}, &kDressUpSet,
     "GamePlaySceneSelection3", nullptr},
    {"GamePlaySceneDressUp4", "dressUp_4.csb", kHomeHigh, kSoundHigh, N::None, {}, &kDressUpSet,
     "GamePlaySceneSelection4", nullptr},
};

/// The frame `className` should have (a test failure and the first row when
/// the table lacks it).
inline const Frame& frameOf(const char* className) {
    // The std::string makes this compare the text; two const char pointers would compare
    // addresses. className must not be null.
    for (const Frame& f : kFrames)
        if (std::string(f.className) == className) return f;
    // ADD_FAILURE marks the test as failed but does not leave the function, so a valid reference
    // still has to be returned.
    ADD_FAILURE() << "no frame for " << className;
    return kFrames[0];
}

}  // namespace frametable

using frametable::Frame;
using frametable::frameOf;
using frametable::kFrames;
