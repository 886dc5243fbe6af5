#pragma once
// Fracture care in area 3 (hippo, lion, monkey): one chain of fourteen steps
// on the chosen patient, each armed by the end of the one before:
//
//   thermometer (a 7.3 s measurement), redness remover on the eye, the
//   blood-pressure cuff, three taps on the device, stethoscope, a tap that
//   readies the injection, the injection, tissue, spray, nose cleaner and
//   redness remover on the nose, scanner, six glasses parts, gas mask
//
// then the end sequence (the next button pulses in, confetti, praise). The
// step mechanics are the shared ToolChain's, the blood-pressure device and the
// gas mask FractureChainScene's; this class declares the steps with their
// numbers and writes the sequences between them.
//
// Timing from the intro's start: the thermometer and its screen slide in after
// 1.5 s and the thermometer is armed at 2.0 s. The patient cries every 4.0 s
// from the intro until the scene is left, the end included (with the cries the
// area's patients share, see patientSounds); its idle loop is "breathHeavy".
//
// Taps the scene does not take: the glasses grid's hidden tick button (its
// grid never comes in here) and, of two glasses parts under one finger, the
// second: only one part is ever held.
//
// Per-patient values (zones on the body, where the thermometer and the mask
// settle and their scales, the nose picture, where the bandage hangs) are rows
// of a table indexed by "charS", which the frame has already brought into 1..3.
#include <memory>

#include "engine/base/Ref.h"
#include "game/fracture/FractureChainScene.h"

namespace engine {
class Timeline;
}  // namespace engine

/// Where things go on one patient (layout root space).
struct Fracture3Patient {
    const char* name;
    engine::Vec2 thermoZone;  // "thermoDummy"
    engine::Vec2 thermometerSpot;
    float thermometerScale;
    engine::Vec2 device;  // "bloodPressure"
    engine::Vec2 bpZone;  // "dummyBp"
    engine::Vec2 tummy;   // "dummyTummy"
    engine::Vec2 nose;    // "dummyNose"
    engine::Vec2 noseZoom;  // "zoomInNose"
    engine::Vec2 scanArea;  // "dummyScanner"
    engine::Vec2 maskSpot;
    float maskScale;
    const char* nosePicture;
    bool bandageOnLeg;  // under "centreBone" > "legBBone1", else under "centreBone"
    const char* injectionCry;
};

/// The row of patient `charS` (1 hippo, 2 lion, 3 monkey); any other number
/// logs one line and gives the hippo's.
const Fracture3Patient& fracture3Patient(int charS);

class GamePlaySceneFracture3 final : public FractureChainSceneOf<GamePlaySceneFracture3, 3> {
public:
    /// The steps by flag slot. The glasses parts use the part flags instead.
    enum Step {
        RedRemover = 4,
        Stethoscope = 8,
        Thermometer = 9,
        Tissue = 11,
        Spray = 12,
        NoseCleaner = 13,
        RedRemover2 = 14,
        Scanner = 15,
        Mask = 17,
        BpTool = 18,
        BpTaps = 19,
        InjectionTap = 20,
        Injection = 21,
        GlassesParts = 22,
    };
    // The player meets the steps in this order: thermometer, red remover, blood-pressure tool, its taps,
    // stethoscope, injection tap, injection, tissue, spray, nose cleaner, second red remover,
    // scanner, glasses parts, mask.

    static constexpr float kIntroLead = 1.5f;  // before the thermometer slides in
    static constexpr float kInjectionReady = 3.33f;  // from the injection tap to its arming
    static constexpr float kInjectionTime = 3.33f;   // from the injection's drop to its reward

    ~GamePlaySceneFracture3() override;

    const Fracture3Patient& patient() const { return fracture3Patient(handOver()); }
    engine::Timeline* stethoscopeTimeline() const { return stethoTimeline_.get(); }
    engine::Timeline* injectionTimeline() const { return injectionTimeline_.get(); }
    engine::Timeline* shotTimeline() const { return shotTimeline_.get(); }
    /// The bandage on the patient's rig (shown once the glasses are done).
    engine::Node* bandage() const;

protected:
    bool buildOwn() override;
    void introSequence() override;

private:
    struct Nodes;  // the layout's nodes the chain uses

    void findNodes();
    void settleNodes();
    void placePatient();
    void declareSteps();

    void measureTemperature();
    void tapInjection();
    void inject();
    void glassesDone();
    void maskOn();

    engine::RefPtr<engine::Timeline> stethoTimeline_;
    engine::RefPtr<engine::Timeline> injectionTimeline_;
    engine::RefPtr<engine::Timeline> injectionTimeline2_;
    engine::RefPtr<engine::Timeline> shotTimeline_;
    std::shared_ptr<Nodes> n_;  // shared: the type is complete only in the source
};
