// The registry of scene classes: the table the frame reads its rows from,
// with each class's factory and where its home and next buttons lead. It sits
// above every family, so the frame and the families find a class by its kind
// and area here (sceneRow(kind, area).create) and include none of another's.
#include "screens/SceneKinds.h"

#include <cstring>

#include "engine/base/Log.h"
#include "game/dressup/GamePlaySceneDressUp.h"
#include "game/dressup/GamePlaySceneDressUp2.h"
#include "game/dressup/GamePlaySceneDressUp3.h"
#include "game/dressup/GamePlaySceneDressUp4.h"
#include "game/eating/GamePlaySceneEating2.h"
#include "game/eating/GamePlaySceneEating3.h"
#include "game/eating/GamePlaySceneEating4.h"
#include "game/fracture/GamePlaySceneFracture.h"
#include "game/fracture/GamePlaySceneFracture2.h"
#include "game/fracture/GamePlaySceneFracture3.h"
#include "game/fracture/GamePlaySceneFracture4.h"
#include "game/petbar/GamePlaySceneEating.h"
#include "game/petbar/GamePlayScenePlaying.h"
#include "game/playing/GamePlayScenePlaying2.h"
#include "game/playing/GamePlayScenePlaying3.h"
#include "game/playing/GamePlayScenePlaying4.h"
#include "game/reception/GamePlaySceneReception.h"
#include "game/reception/GamePlaySceneReception2.h"
#include "game/reception/GamePlaySceneReception3.h"
#include "game/reception/GamePlaySceneReception4.h"
#include "game/selection/GamePlaySceneSelection.h"
#include "game/selection/GamePlaySceneSelection2.h"
#include "game/selection/GamePlaySceneSelection3.h"
#include "game/selection/GamePlaySceneSelection4.h"
#include "game/treatment/GamePlaySceneTreatment.h"
#include "game/treatment/GamePlaySceneTreatment2.h"
#include "game/treatment/GamePlaySceneTreatment3.h"
#include "game/treatment/GamePlaySceneTreatment4.h"
#include "screens/GamePlaySceneSelectionCity.h"
#include "screens/MainMenu.h"

namespace {

using engine::Vec2;

// These two points imply an area of 960 by 640: twice 480 across and twice 320 up. With y counted
// upwards, 640 is the top edge.
constexpr Vec2 kCentre{480, 320};
constexpr Vec2 kTopCentre{480, 640};

// Pairs the name a scene asks for with the file it is loaded from. GamePlaySceneSelectionCity, for
// one, fetches "littleExp" through frameParticle(), so renaming a key here means changing its
// callers as well.
constexpr FrameParticleFile kSteamBlowerFiles[] = {
    {"click", "particles/click.plist"},
    {"littleExp", "particles/littleExp.plist"},
    {"moveParticle", "particles/moveParticle.plist"},
    {"endScene", "particles/endScene.plist"},
    {"scenEndMini", "particles/scenEndMini.plist"},
    {"steamBlower", "particles/steamBlower.plist"},
};
// Starting places, matched to the files by name: the last two entries stand in the opposite order
// to the file table, so position in the list cannot be relied on. Keep the spelling of each name
// identical in both tables.
constexpr ParticleParking kSteamBlowerParking[] = {
    {"click", kCentre},    {"littleExp", kCentre},   {"moveParticle", kCentre},
    {"endScene", kCentre}, {"steamBlower", kCentre}, {"scenEndMini", kCentre},
};

// Holds the same five common particles as the steam blower set, with two confetti files in place
// of "steamBlower".
constexpr FrameParticleFile kConfettiFiles[] = {
    {"click", "particles/click.plist"},
    {"littleExp", "particles/littleExp.plist"},
    {"moveParticle", "particles/moveParticle.plist"},
    {"endScene", "particles/endScene.plist"},
    {"scenEndMini", "particles/scenEndMini.plist"},
    {"confetti_0", "particles/confetti_0.plist"},
    {"confetti_1", "particles/confetti_1.plist"},
};
// The confetti pair starts at the middle of the top edge; the other five wait in the centre.
constexpr ParticleParking kConfettiParking[] = {
    {"click", kCentre},         {"littleExp", kCentre},     {"moveParticle", kCentre}, {"endScene", kCentre},
    {"confetti_0", kTopCentre}, {"confetti_1", kTopCentre}, {"scenEndMini", kCentre},
};

// "heartFall" and "change" are placed by the dress-up scenes themselves.
constexpr FrameParticleFile kDressUpFiles[] = {
    {"moveParticle", "particles/moveParticle.plist"},
    {"endScene", "particles/endScene.plist"},
    {"sceneEndMini", "particles/sceneEndMini.plist"},
    {"click", "particles/click.plist"},
    {"heartFall", "particles/heartFall.plist"},
    {"change", "particles/change.plist"},
    {"endMiniExplosion", "particles/endMiniExplosion.plist"},
    {"endExplosion", "particles/endExplosion.plist"},
};
// The key is "sceneEndMini" in this set but "scenEndMini" in the other two, so code that looks the
// particle up by name has to use the spelling of its own kind's set.
constexpr ParticleParking kDressUpParking[] = {
    {"moveParticle", kCentre}, {"endScene", kCentre},     {"sceneEndMini", kCentre},
    {"click", kCentre},        {"endExplosion", kCentre}, {"endMiniExplosion", kCentre},
};

// particleSet() uses the enum value as the index, so the rows must stand in the order of
// ParticleSetId: steam blower, confetti, dress-up. A set inserted in the middle needs its
// enumerator at the same position.
const ParticleSet kParticleSets[] = {
    {kSteamBlowerFiles, kSteamBlowerParking},
    {kConfettiFiles, kConfettiParking},
    {kDressUpFiles, kDressUpParking},
};

// Indexed by the value of SceneKind through kindRow(), which does not compare the kind written in
// the row. A row out of order would therefore silently give one kind the settings of another. What
// a scene reads at hand-over grows along the road: nothing in the selections, the level in
// reception, the patient in treatment and fracture, and patient or doctor from playing onwards.
constexpr KindRow kKinds[] = {
    {SceneKind::AreaSelection, "area selection", ParticleSetId::SteamBlower, HandOverRead::None, false, false, 30},
    {SceneKind::HutSelection, "hut selection", ParticleSetId::SteamBlower, HandOverRead::None, false, false, 30},
    {SceneKind::Reception, "reception", ParticleSetId::SteamBlower, HandOverRead::Level, false, false, 30},
    {SceneKind::Treatment, "treatment", ParticleSetId::Confetti, HandOverRead::Patient, false, true, 30},
    {SceneKind::Fracture, "fracture", ParticleSetId::Confetti, HandOverRead::Patient, false, true, 30},
    {SceneKind::Playing, "playing", ParticleSetId::SteamBlower, HandOverRead::PatientOrDoctor, false, true, 30},
    {SceneKind::Eating, "eating", ParticleSetId::SteamBlower, HandOverRead::PatientOrDoctor, false, true, 30},
    {SceneKind::DressUp, "dress-up", ParticleSetId::DressUp, HandOverRead::PatientOrDoctor, true, false, 100},
};

// Button places shared by most rows.
constexpr Vec2 kHomeLow{60, 60}, kSoundLow{140, 60};
// The same columns as the low pair, 500 units higher. Treatment and the kinds after it use this
// pair; the selections and reception use a low one.
constexpr Vec2 kHomeHigh{60, 560}, kSoundHigh{140, 560};
// Goes with N::Hidden. The rows that use it have no next target either, so the place matters only
// if such a button is ever shown.
constexpr Vec2 kNextHidden{340, 540};
// The low pair shifted 350 to the right for the third hut selection, keeping the 80 units between
// home and sound (410 and 490 against 60 and 140).
constexpr Vec2 kHut3Home{410, 60}, kHut3Sound{490, 60};
// The left place continues the high row at the same spacing of 80: home at 60, sound at 140, next
// at 220. Treatment and fracture use it in areas 2 to 4, while area 1 has its button on the right.
constexpr Vec2 kNextRight{900, 560}, kNextLeft{220, 560};
// A zero place for the dress-up rows, whose state is N::None.
constexpr Vec2 kNoNext{};
// Given as one trailing value by the four fracture rows. Rows that leave the trailing scales out
// get the defaults of SceneRow.
constexpr FlightScales kFullSize{1.0f, 1.0f};
// Used together with kSmallItem by the dress-up row of area 3 alone, which sets both trailing
// scales.
constexpr FlightScales kItem{0.3f, 0.6f};
constexpr FlightScales kSmallItem{0.1f, 0.2f};

// The class's name and its factory.
#define SCENE(cls) #cls, &cls::createScene

using K = SceneKind;
using N = NextButtonState;

// One row per scene class: area 0 for the city selection, then areas 1 to 4 for each other kind.
// After the layout file come the home and sound places, the next button's state and place, and the
// home and next factories. Home leads from a hut selection to the city and from later scenes to
// the hut selection of the same area. Next runs treatment, fracture, playing, eating, dress-up
// within one area; a null next ends the road, and FrameOnlyScene then shows no button. The city
// row must stay first, because sceneRow() falls back to it.
const SceneRow kScenes[] = {
    {K::AreaSelection, 0, SCENE(GamePlaySceneSelectionCity), "selection_city.csb", kHomeLow, kSoundLow, N::Hidden,
     kNextHidden, &MainMenu::createScene, nullptr},

    {K::HutSelection, 1, SCENE(GamePlaySceneSelection), "selection.csb", kHomeLow, kSoundLow, N::Hidden, kNextHidden,
     &GamePlaySceneSelectionCity::createScene, nullptr},
    {K::HutSelection, 2, SCENE(GamePlaySceneSelection2), "selection_2.csb", kHomeLow, kSoundLow, N::Hidden, kNextHidden,
     &GamePlaySceneSelectionCity::createScene, nullptr},
    {K::HutSelection, 3, SCENE(GamePlaySceneSelection3), "selection_3.csb", kHut3Home, kHut3Sound, N::Hidden,
     kNextHidden, &GamePlaySceneSelectionCity::createScene, nullptr},
    {K::HutSelection, 4, SCENE(GamePlaySceneSelection4), "selection_4.csb", kHomeLow, kSoundLow, N::Hidden, kNextHidden,
     &GamePlaySceneSelectionCity::createScene, nullptr},

    {K::Reception, 1, SCENE(GamePlaySceneReception), "reception.csb", kHomeLow, kSoundLow, N::Hidden, kNextHidden,
     &GamePlaySceneSelection::createScene, nullptr},
    {K::Reception, 2, SCENE(GamePlaySceneReception2), "reception_2.csb", kHomeLow, kSoundLow, N::Hidden, kNextHidden,
     &GamePlaySceneSelection2::createScene, nullptr},
    {K::Reception, 3, SCENE(GamePlaySceneReception3), "reception_3.csb", kHomeLow, kSoundLow, N::Hidden, kNextHidden,
     &GamePlaySceneSelection3::createScene, nullptr},
    {K::Reception, 4, SCENE(GamePlaySceneReception4), "reception_4.csb", kHomeLow, kSoundLow, N::Hidden, kNextHidden,
     &GamePlaySceneSelection4::createScene, nullptr},

    {K::Treatment, 1, SCENE(GamePlaySceneTreatment), "treatment.csb", kHomeHigh, kSoundHigh, N::ScaleZero, kNextRight,
     &GamePlaySceneSelection::createScene, &GamePlaySceneFracture::createScene},
    {K::Treatment, 2, SCENE(GamePlaySceneTreatment2), "treatment_2.csb", kHomeHigh, kSoundHigh, N::ScaleZero, kNextLeft,
     &GamePlaySceneSelection2::createScene, &GamePlaySceneFracture2::createScene},
    {K::Treatment, 3, SCENE(GamePlaySceneTreatment3), "treatment_3.csb", kHomeHigh, kSoundHigh, N::ScaleZero, kNextLeft,
     &GamePlaySceneSelection3::createScene, &GamePlaySceneFracture3::createScene},
    {K::Treatment, 4, SCENE(GamePlaySceneTreatment4), "treatment_4.csb", kHomeHigh, kSoundHigh, N::ScaleZero, kNextLeft,
     &GamePlaySceneSelection4::createScene, &GamePlaySceneFracture4::createScene},

    {K::Fracture, 1, SCENE(GamePlaySceneFracture), "fracture.csb", kHomeHigh, kSoundHigh, N::HiddenScaleZero,
     kNextRight, &GamePlaySceneSelection::createScene, &GamePlayScenePlaying::createScene, kFullSize},
    {K::Fracture, 2, SCENE(GamePlaySceneFracture2), "fracture_2.csb", kHomeHigh, kSoundHigh, N::ScaleZero, kNextLeft,
     &GamePlaySceneSelection2::createScene, &GamePlayScenePlaying2::createScene, kFullSize},
    {K::Fracture, 3, SCENE(GamePlaySceneFracture3), "fracture_3.csb", kHomeHigh, kSoundHigh, N::ScaleZero, kNextLeft,
     &GamePlaySceneSelection3::createScene, &GamePlayScenePlaying3::createScene, kFullSize},
    {K::Fracture, 4, SCENE(GamePlaySceneFracture4), "fracture_4.csb", kHomeHigh, kSoundHigh, N::ScaleZero, kNextLeft,
     &GamePlaySceneSelection4::createScene, &GamePlayScenePlaying4::createScene, kFullSize},

    {K::Playing, 1, SCENE(GamePlayScenePlaying), "playing.csb", kHomeHigh, kSoundHigh, N::Shown, kNextRight,
     &GamePlaySceneSelection::createScene, &GamePlaySceneEating::createScene},
    {K::Playing, 2, SCENE(GamePlayScenePlaying2), "playing_2.csb", kHomeHigh, kSoundHigh, N::Shown, kNextRight,
     &GamePlaySceneSelection2::createScene, &GamePlaySceneEating2::createScene},
    {K::Playing, 3, SCENE(GamePlayScenePlaying3), "playing_3.csb", kHomeHigh, kSoundHigh, N::Shown, kNextRight,
     &GamePlaySceneSelection3::createScene, &GamePlaySceneEating3::createScene},
    {K::Playing, 4, SCENE(GamePlayScenePlaying4), "playing_4.csb", kHomeHigh, kSoundHigh, N::Shown, kNextRight,
     &GamePlaySceneSelection4::createScene, &GamePlaySceneEating4::createScene},

    {K::Eating, 1, SCENE(GamePlaySceneEating), "eating.csb", kHomeHigh, kSoundHigh, N::Shown, kNextRight,
     &GamePlaySceneSelection::createScene, &GamePlaySceneDressUp::createScene},
    {K::Eating, 2, SCENE(GamePlaySceneEating2), "eating_2.csb", kHomeHigh, kSoundHigh, N::Shown, kNextRight,
     &GamePlaySceneSelection2::createScene, &GamePlaySceneDressUp2::createScene},
    {K::Eating, 3, SCENE(GamePlaySceneEating3), "eating_3.csb", kHomeHigh, kSoundHigh, N::Shown, kNextRight,
     &GamePlaySceneSelection3::createScene, &GamePlaySceneDressUp3::createScene},
    {K::Eating, 4, SCENE(GamePlaySceneEating4), "eating_4.csb", kHomeHigh, kSoundHigh, N::Shown, kNextRight,
     &GamePlaySceneSelection4::createScene, &GamePlaySceneDressUp4::createScene},

    {K::DressUp, 1, SCENE(GamePlaySceneDressUp), "dressUp.csb", kHomeHigh, kSoundHigh, N::None, kNoNext,
     &GamePlaySceneSelection::createScene, nullptr},
    {K::DressUp, 2, SCENE(GamePlaySceneDressUp2), "dressUp_2.csb", kHomeHigh, kSoundHigh, N::None, kNoNext,
     &GamePlaySceneSelection2::createScene, nullptr},
    {K::DressUp, 3, SCENE(GamePlaySceneDressUp3), "dressUp_3.csb", kHomeHigh, kSoundHigh, N::None, kNoNext,
     &GamePlaySceneSelection3::createScene, nullptr, kItem, kSmallItem},
    {K::DressUp, 4, SCENE(GamePlaySceneDressUp4), "dressUp_4.csb", kHomeHigh, kSoundHigh, N::None, kNoNext,
     &GamePlaySceneSelection4::createScene, nullptr},
};

#undef SCENE

}  // namespace

// The id is not range-checked, so only enumerators with a row in kParticleSets may be passed.
const ParticleSet& particleSet(ParticleSetId id) { return kParticleSets[static_cast<size_t>(id)]; }

// Like particleSet(), a plain index with no check; the kind must have its row in kKinds.
const KindRow& kindRow(SceneKind kind) { return kKinds[static_cast<size_t>(kind)]; }

// A view of the static table, not a copy, so it stays valid for the whole run and its order is the
// table's.
std::span<const SceneRow> sceneRows() { return kScenes; }

// Searches from the top and takes the first row where both kind and area agree, so a second row
// for the same pair would never be found. It always returns a real row, which lets callers use
// .create without a test.
const SceneRow& sceneRow(SceneKind kind, int area) {
    for (const SceneRow& row : kScenes)
        if (row.kind == kind && row.area == area) return row;
    // For example, asking for a hut selection in area 5 logs 'hut selection' and 5. The name comes
    // from kindRow(), so the kind itself must be valid even when the area is not.
    engine::logf(engine::LogPriority::Error, "main", "no scene class of kind '%s' in area %d", kindRow(kind).name,
                 area);
    // The fallback is the city selection, from which the player can choose an area again.
    return kScenes[0];
}

// The name must match the class name exactly, since SCENE turns the identifier itself into the
// string: "GamePlaySceneEating" does not find GamePlaySceneEating2. Renaming a class therefore
// changes the key it is found by. The argument must not be null, as strcmp reads it directly.
const SceneRow* findSceneRow(const char* className) {
    for (const SceneRow& row : kScenes)
        if (std::strcmp(row.className, className) == 0) return &row;
    // Unlike sceneRow(), an unknown name gets no fallback and no log line, so the caller has to
    // test for null.
    return nullptr;
}
