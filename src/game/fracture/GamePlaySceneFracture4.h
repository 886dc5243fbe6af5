#pragma once
// Fracture care in area 4 (cow, pig, sheep): one chain of fourteen steps on
// the chosen patient, each armed by the end of the one before:
//
//   injection (three passes, one splinter each), gas mask, foot cleaner,
//   tube, cloth, soap, shower, shadow remover, magnifier, four germ taps,
//   scanner, five glasses parts, the blood-pressure cuff, three taps on the
//   device
//
// and the third tap's measurement ends the scene: the tick book's last tick,
// praise, confetti, the next button pulsing in, the patient's joy. The step
// mechanics are the shared ToolChain's, the device and the gas mask
// FractureChainScene's; this class declares the steps with their numbers and
// writes the sequences between them.
//
// Timing from the intro's start: the injection slides in after 1.5 s and is
// armed at 2.0 s; each injection pass takes 5.4 s from the drop, with the
// patient's rig held at frame 200 from the first drop to the third pass's end.
// The patient cries every 4.0 s until the scene is left; its idle loop is "ill".
//
// The cloth lies in the bowl: it is taken where it is drawn, follows the
// finger in the bowl's space, and meets the foot with both boxes in world
// space. Of two glasses parts under one finger only the first is held; hidden
// parts cannot be taken.
//
// Per-patient values (the three splinter zones and the injection points, the
// mask's place and scale, the zones on the head, eye, belly and mouth, where
// the head's dirt hangs) are rows of a table indexed by "charS", which the
// frame has already brought into 1..3.
#include <array>
#include <memory>

#include "game/fracture/FractureChainScene.h"

/// Where things go on one patient (layout root space).
struct Fracture4Patient {
    const char* name;
    std::array<engine::Vec2, 3> woodZones;  // "dummyWood1".."dummyWood3"
    std::array<engine::Vec2, 3> injectionPoints;
    engine::Vec2 maskSpot;
    float maskScale;
    engine::Vec2 mouth;       // "dummyMouth"
    engine::Vec2 head;        // "thermoDummy"
    engine::Vec2 eye;         // "dummyEye1"
    engine::Vec2 magnifier;   // "dummyMagnifier"
    engine::Vec2 scanArea;    // "dummyScanner"
    bool headUnderHair;       // "dustHead"/"foamHead" under "hairBone"
};

/// The row of patient `charS` (1 cow, 2 pig, 3 sheep); any other number logs
/// one line and gives the cow's.
const Fracture4Patient& fracture4Patient(int charS);

class GamePlaySceneFracture4 final : public FractureChainSceneOf<GamePlaySceneFracture4, 4> {
public:
    /// The steps by flag slot. The glasses parts use the part flags instead.
    enum Step {
        Tube = 3,
        Injection = 5,
        Cloth = 6,
        FootCleaner = 7,
        Mask = 11,
        Scanner = 15,
        Soap = 21,
        Shower = 22,
        ShadowRemover = 23,
        Magnifier = 24,
        Germs = 25,
        BpTool = 26,
        GlassesParts = 27,
        BpTaps = 28,
    };
    // The player meets the steps in this order: injection, mask, foot cleaner, tube, cloth, soap, shower,
    // shadow remover, magnifier, germs, scanner, glasses parts, blood-pressure tool, its taps.

    static constexpr float kIntroLead = 1.5f;    // before the injection slides in
    static constexpr int kInjectionPasses = 3;
    static constexpr int kHeldFrame = 200;       // the patient's pose while the splinters come out

    const Fracture4Patient& patient() const { return fracture4Patient(handOver()); }
    /// Injection passes done so far.
    int injectionPasses() const { return countOf(Injection); }

protected:
    bool buildOwn() override;
    void introSequence() override;

private:
    struct Nodes;  // the layout's nodes the chain uses

    void findNodes();
    void settleNodes();
    void placePatient();
    void declareSteps();

    void injectionPass(int before);
    void injectionsDone();
    /// The finished tool goes home in 0.4 s, 0.5 s later the step reward;
    /// 1.0 s later it leaves for `away` in 0.4 s, and 0.5 s later the step
    /// `next` comes to its home in 0.5 s and is armed at once.
    void handOn(ToolStep& step, engine::Vec2 away, int next);
    void germsDone();
    void theEnd();

    std::shared_ptr<Nodes> n_;  // shared: the type is complete only in the source
};
