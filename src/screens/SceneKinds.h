#pragma once
// What tells one game scene class from another inside the shared scene frame:
// one row per class (layout file, frame particle set, button places, where
// home and next lead, which hand-over value the build step reads). The frame
// code reads these rows; no scene class repeats the frame. The rows and the
// lookups below are defined by the registry (registry/SceneRegistry.cpp), which
// knows every class; the frame knows none.
#include <cstddef>
#include <span>

#include "engine/base/Geometry.h"

namespace engine {
class Scene;
}

/// Makes the scene a frame button leads to (a scene class's createScene).
using SceneFactory = engine::Scene* (*)();

enum class SceneKind { AreaSelection, HutSelection, Reception, Treatment, Fracture, Playing, Eating, DressUp };

/// The three sets of frame particles.
enum class ParticleSetId { SteamBlower, Confetti, DressUp };

/// How the stage entry leaves the next button.
enum class NextButtonState {
    None,             // not made at all (dress-up)
    Hidden,           // invisible: takes no taps
    ScaleZero,        // visible at scale 0: an empty box, takes no taps until grown
    HiddenScaleZero,  // both, until the kind's end sequence shows and grows it
    Shown,            // visible at scale 1
};

/// The hand-over value the build step reads into the frame, and the values it
/// accepts. A stored value outside the range (an old or damaged store) is taken
/// as the first value of the range (1, or 0 where 0 is allowed), so nothing
/// indexes past a per-patient table.
enum class HandOverRead {
    None,
    Level,            // "level", default 0, kept as stored (0 treatment, else fracture care)
    Patient,          // "charS", 1..3 (default 0 is out of range, so 1)
    PatientOrDoctor,  // "charS", 0..3 (0: no choice yet; out of range: 0)
};

/// Scales of the flying item picture of the item flight.
struct FlightScales {
    float start = 0.3f;
    float end = 0.6f;
};

/// One frame particle: the name the scenes use and its file.
struct FrameParticleFile {
    const char* name;
    const char* file;
};

/// Where the stage entry parks one frame particle (z-order 6, stopped).
struct ParticleParking {
    const char* name;
    engine::Vec2 place;
};

struct ParticleSet {
    std::span<const FrameParticleFile> files;  // in build order
    std::span<const ParticleParking> parking;  // in the order they are added
};

/// The particle set `id`.
const ParticleSet& particleSet(ParticleSetId id);

/// What is the same for every class of one kind.
struct KindRow {
    SceneKind kind;
    const char* name;  // "treatment", for log lines
    ParticleSetId particles;
    HandOverRead handOver;
    bool captureShown;          // the capture button is visible at kCaptureShownPlace
    bool nextAsksInterstitial;  // the next button asks for an interstitial ad
    int exitLayerZ;             // z-order of the exit layer in this layer
};

/// One scene class.
struct SceneRow {
    SceneKind kind;
    int area;               // 1..4; 0 for the area selection
    const char* className;  // "GamePlaySceneTreatment3"
    SceneFactory create;    // the class's own createScene
    const char* layout;     // "treatment_3.csb"
    engine::Vec2 home;
    engine::Vec2 sound;
    NextButtonState next;
    engine::Vec2 nextPlace;
    SceneFactory homeTarget;                // never null
    SceneFactory nextTarget;                // null: the kind has no next
    FlightScales flight{};                  // item flight scales of every category...
    FlightScales flightCategory4 = flight;  // ...but category 4
};

inline constexpr engine::Vec2 kCaptureShownPlace{220, 560};
inline constexpr engine::Vec2 kCaptureHiddenPlace{-60, -480};

/// The row of `kind`.
const KindRow& kindRow(SceneKind kind);
/// Every scene class, area selection first, then kind by kind, areas 1 to 4.
std::span<const SceneRow> sceneRows();
/// The row of the class of `kind` in `area` (the area selection: area 0); a
/// pair that has no class logs one line and gives the area selection's row.
const SceneRow& sceneRow(SceneKind kind, int area);
/// The row whose class is `className`, or null.
const SceneRow* findSceneRow(const char* className);
