#pragma once
// The treatment of area 4: the cow ("charS" 1), the pig (2) or the sheep (3)
// goes through one tool chain of seventeen steps, each armed by the end of the
// one before:
//
//      1 splinters (picker, three splinters to the basket)   10 foot cleaner
//      2 cotton (three scratches)                            11 cloth
//      3 dot tube                                            12 bottle (three pours into the pan)
//      4 plaster choice (grid of six, ended by its tick)     13 stove button
//      5 stethoscope                                         14 stirring spoon
//      6 thermometer (a timed reading)                       15 syrup into the spoon
//      7 scanner                                             16 spoon to the mouth
//      8 tube                                                17 mask (a timed breath)
//      9 redness remover
//
// then the end sequence that grows the next button (to GamePlaySceneFracture4).
// The step mechanics (picks, drags, rubs, releases, the completion cue) are
// the shared tool chain's and the frame of a chain scene (characters, step
// numbers, touch orders) is ToolChainScene's; this class declares the steps,
// writes the scene's own sequences and holds the per-patient table.
//
// Touches are tested in fixed orders, every armed step on every touch (see
// the .cpp); touch-began and touch-moved test the scene's own rules (the
// picker, the stirring, the plaster grid) among the steps. The plaster grid's
// tick answers only while it is shown, and is tested against the shown button
// in its own panel's space.
//
// Timing: the intro arms the picker 2.5 s after it starts; the patient cries
// every 4.0 s from the intro until the scene is left (the end does not stop it).
#include <array>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "game/kit/ToolChainScene.h"

namespace engine {
class Node;
class ParticleSystem;
class Sprite;
class Timeline;
}  // namespace engine

/// Where the chain meets one patient: the build step places the drop zones,
/// the thermometer, spoon and mask sequences go to the spots.
struct Treatment4Patient {
    const char* rig;                          // the character's rig file
    std::array<engine::Vec2, 3> woodZones;    // "dummyWood1".."dummyWood3"
    engine::Vec2 dotZone;                     // "dummyDotB"
    engine::Vec2 tummyZone;                   // "dummyTummy"
    engine::Vec2 thermoZone;                  // "thermoDummy"
    engine::Vec2 thermoSpot;
    float thermoScale;
    engine::Vec2 scannerZone;                 // "dummyScanner"
    engine::Vec2 mouthZone;                   // "dummyMouth"
    engine::Vec2 spoonSpot;
    engine::Vec2 maskSpot;
    float maskScale;
    const char* foot;                         // the foot shown in "zoomInFoot"
};

/// The row of patient 1 to 3 (anything else gives patient 1's, as the frame
/// never hands over another).
const Treatment4Patient& treatment4Patient(int patient);

class GamePlaySceneTreatment4 final : public ToolChainSceneOf<GamePlaySceneTreatment4, 4> {
public:
    ~GamePlaySceneTreatment4() override;

    /// The steps, numbered as above; each number is also the step's flag slot.
    enum Step {
        Splinters = 1, Cotton, DotTube, Plaster, Stethoscope, Thermometer, Scanner, Tube, RedRemover,
        FootCleaner, Cloth, Bottle, Stove, Stirring, Syrup, Spoon, Mask,
    };
    static constexpr int kSteps = 17;
    static constexpr int kSplinters = 3;
    static constexpr int kScratches = 3;
    static constexpr int kPours = 3;
    static constexpr int kPlasters = 6;

    // ---- what a test looks at ----
    int patient() const { return rewards_.patient(); }
    /// Splinters in the basket, scratches cleaned, pours made.
    int splinters() const { return countOf(Splinters); }
    int scratches() const { return scratches_; }
    int pours() const { return pours_; }
    /// Whether the picker holds a splinter.
    bool pickerLoaded() const { return pickerLoaded_; }
    engine::Timeline* stethoTimeline() const { return stethoTimeline_.get(); }

protected:
    bool buildOwn() override;
    void introSequence() override;
    bool touchBeganOwn(const TouchPoint& point) override;
    void touchMovedOwn(const TouchPoint& point) override;

private:
    const Treatment4Patient& patientRow() const { return treatment4Patient(handOver()); }
    void findNodes();
    void setUpNodes();
    void addSteps();

    // The scene's own rules, where the chain's do not fit.
    void movePicker(const TouchPoint& point);
    void pointPickerHint();
    void dropSplinter();
    void moveStirring(const TouchPoint& point);
    void tapPlaster(const TouchPoint& point);

    // Completion sequences, one per step.
    void splintersDone();
    void scratchDone();
    void dotTubeDone();
    void plasterDone();
    void stethoscopeDone();
    void thermometerDropped();
    void scannerDone();
    void tubeDone();
    void redRemoverDone();
    void footCleanerDone();
    void clothDone();
    void pourDone();
    void stoveTapped();
    void stirringDone();
    void syrupDone();
    void spoonDropped();
    void maskDropped();

    int scratches_ = 0;
    int pours_ = 0;
    bool pickerLoaded_ = false;

    engine::RefPtr<engine::Timeline> stethoTimeline_;

    // The chosen patient's rig.
    std::array<engine::Node*, kSplinters> woods_{};
    std::array<engine::Node*, kScratches> scratchNodes_{};
    engine::Node* dot_ = nullptr;
    engine::Sprite* plasterShown_ = nullptr;  // "dotB_0"

    // Zones.
    std::array<engine::Node*, kSplinters> woodZones_{};
    engine::Node* dotZone_ = nullptr;
    engine::Node* tummyZone_ = nullptr;
    engine::Node* scannerZone_ = nullptr;
    engine::Node* mouthZone_ = nullptr;
    engine::Node* thermoZone_ = nullptr;
    engine::Node* creamZone_ = nullptr;
    engine::Node* footZone_ = nullptr;
    engine::Node* stoveZone_ = nullptr;

    // Tools and props.
    engine::Node* picker_ = nullptr;
    engine::Node* pickerWood_ = nullptr;
    engine::Node* basket_ = nullptr;
    engine::Node* basketWood_ = nullptr;
    engine::Node* cotton_ = nullptr;
    engine::Node* dotTube_ = nullptr;
    engine::Node* plasterGrid_ = nullptr;
    std::array<engine::Node*, kPlasters> plasters_{};
    engine::Node* tick_ = nullptr;         // "tickBtn2", the shown tick
    engine::Node* glassesTick_ = nullptr;  // "tickBtn" of "gridGlasses"
    engine::Node* stetho_ = nullptr;
    engine::Node* stethoTool_ = nullptr;
    engine::Node* thermometer_ = nullptr;
    engine::Node* thermoBar_ = nullptr;
    engine::Node* thermoScreen_ = nullptr;
    engine::Sprite* temperature_ = nullptr;
    engine::Node* scanner_ = nullptr;
    engine::Node* stomach_ = nullptr;
    std::array<engine::Node*, 4> germs_{};
    std::array<engine::Node*, 4> creams_{};
    engine::Node* tube_ = nullptr;
    engine::Node* redRemover_ = nullptr;
    engine::Node* footCleaner_ = nullptr;
    engine::Node* footZoom_ = nullptr;
    engine::Node* dustFoot_ = nullptr;
    engine::Node* footRed_ = nullptr;
    engine::Node* bowl_ = nullptr;
    engine::Node* bowlUpper_ = nullptr;
    engine::Node* cloth_ = nullptr;
    engine::Sprite* bottle_ = nullptr;
    engine::Node* stoveZoom_ = nullptr;
    engine::Node* stoveButton_ = nullptr;
    std::array<engine::Node*, 4> liquids_{};
    engine::Node* stirringSpoon_ = nullptr;
    engine::Node* syrup_ = nullptr;
    engine::Node* spoon_ = nullptr;
    engine::Node* spoonSyrup_ = nullptr;
    engine::Node* mask_ = nullptr;

    engine::ParticleSystem* dropParticle_ = nullptr;
    engine::ParticleSystem* scannerParticle_ = nullptr;
    engine::ParticleSystem* tubeParticle_ = nullptr;
    engine::ParticleSystem* redParticle_ = nullptr;
    engine::ParticleSystem* footParticle_ = nullptr;
    engine::ParticleSystem* footDustParticle_ = nullptr;
    engine::ParticleSystem* clothParticle_ = nullptr;
    engine::ParticleSystem* bottleParticle_ = nullptr;
    engine::ParticleSystem* fireParticle_ = nullptr;
    engine::ParticleSystem* steamParticle_ = nullptr;
    engine::ParticleSystem* syrupParticle_ = nullptr;
    engine::ParticleSystem* maskParticle_ = nullptr;
};
