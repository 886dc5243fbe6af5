#pragma once
// The treatment of area 3 (hippo, lion, monkey): one chain of seventeen tool
// steps on the chosen patient, each armed by the end of the one before:
//
//   weighing, eye drops, eye machine, eye examination, tube, redness remover,
//   injection, cloth, glasses parts, glasses choice, scanner, germ taps,
//   candy picker, stomach tube, stethoscope, syrup into the spoon, spoon to
//   the mouth
//
// then the end sequence (the next button pulses in, confetti, praise). The
// step mechanics are the shared ToolChain's and the frame of a chain scene
// (characters, step numbers, touch orders) is ToolChainScene's; this class
// declares the steps with their numbers and writes the sequences between them.
// Every touch walks the steps in fixed orders (set in declareSteps).
//
// Timing from the intro's start: the weighing machine slides in after 1.5 s
// and its button is armed at 2.0 s. A weighing takes 6.0 s to show the
// reading and arms the eye drops 11.2 s after the tap; the eye examination
// keeps the touch gate closed and reopens it 9.9 s after the tap, when the
// tube is armed.
//
// Taps the scene does not take: the weighing button answers one tap only (the
// tap disarms it, so a second tap cannot start a second weighing on the same
// machine), and the tick button of the glasses choice answers only while it is
// shown, that is once glasses have been chosen.
//
// The patient cries every 4.0 s from the intro until the scene is left, the
// end included (with the cries the area's patients share, see patientSounds).
//
// Per-patient values (the drop zones on the body, where the eye machine, the
// injection and the spoon go, the eye machine's scale there, the weighing's
// reading) are rows of a table indexed by "charS", which the frame has already
// brought into 1..3.
#include <memory>
#include <vector>

#include "engine/base/Ref.h"
#include "game/kit/ToolChainScene.h"

namespace engine {
class FiniteTimeAction;
class Timeline;
}  // namespace engine

/// Where things go on one patient (layout root space).
struct Treatment3Patient {
    const char* name;
    engine::Vec2 eye;       // "dummyEye"
    engine::Vec2 tummy;     // "dummyTummy"
    engine::Vec2 mouth;     // "dummyMouth"
    engine::Vec2 scanArea;  // "dummyScanner"
    engine::Vec2 eyeMachineSpot;
    float eyeMachineScale;
    engine::Vec2 injectionSpot;
    engine::Vec2 spoonSpot;
};

/// The row of patient `charS` (1 hippo, 2 lion, 3 monkey); any other number
/// logs one line and gives the hippo's.
const Treatment3Patient& treatment3Patient(int charS);

class GamePlaySceneTreatment3 final : public ToolChainSceneOf<GamePlaySceneTreatment3, 3> {
public:
    /// The steps, in the order of the chain; each one's flag slot is its number.
    enum Step {
        Weighing,
        EyeDrops,
        EyeMachine,
        EyeExamination,
        Tube,
        RednessRemover,
        Injection,
        Cloth,
        GlassesParts,
        GlassesChoice,
        Scanner,
        Germs,
        CandyPicker,
        StomachTube,
        Stethoscope,
        Syrup,
        Spoon,
        kStepCount
    };

    static constexpr float kIntroLead = 1.5f;         // before the weighing machine slides in
    static constexpr float kWeighingTime = 6.0f;      // from the tap to the reading
    static constexpr float kExaminationTime = 6.0f;   // from the tap to the lens number

    ~GamePlaySceneTreatment3() override;

    /// The chosen patient's row.
    const Treatment3Patient& patient() const { return treatment3Patient(handOver()); }
    engine::Timeline* stethoscopeTimeline() const { return stethoTimeline_.get(); }

protected:
    bool buildOwn() override;
    void introSequence() override;

private:
    struct Nodes;  // the layout's nodes the chain uses

    void findNodes();
    void settleNodes();
    void declareSteps();

    // What each step does once it is triggered or done.
    void weigh();
    void eyeMachineOnEye();
    void examineEye();
    void injectEye();
    void glassesPartsDone();
    void glassesChosen();
    void scannerDone();
    void germsDone();
    void candyDropped(int before);
    void candiesDone();
    void feedSpoon();

    /// The finished tool goes home in 0.2 s and, 0.5 s later, the cue (with
    /// the patient's timeline resumed first when `resume`, and happyAni when
    /// `happy`); then `rest` of the sequence.
    void finishAtHome(ToolStep& step, bool resume, bool happy, std::vector<engine::FiniteTimeAction*> rest);

    engine::RefPtr<engine::Timeline> stethoTimeline_;
    std::shared_ptr<Nodes> n_;  // shared: the type is complete only in the source
};
