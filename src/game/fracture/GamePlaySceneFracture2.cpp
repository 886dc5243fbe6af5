/*
 * Runs a touch-driven mouth treatment as a chain of eighteen tool steps, from lighting the mouth
 * with a torch to giving the injection. buildOwn collects the layout's nodes in n_, puts them in
 * their starting state and then declares the steps, which copy node pointers out of n_, so that
 * order must hold. introSequence arms the torch; from there a step's onDone callback plays the
 * closing animation and arms what follows. The hole tap, the second cream and the hole remover are
 * gone through twice, with holes_ recording the pass. The last step ends in the celebration and
 * the reward sequence.
 */
#include "game/fracture/GamePlaySceneFracture2.h"

#include <string>

#include "engine/action/Actions.h"
#include "engine/particle/ParticleSystem.h"
#include "engine/scene/Sprite.h"
#include "engine/timeline/LayoutLoader.h"
#include "engine/timeline/Timeline.h"
#include "framework/Steps.h"
#include "game/kit/Area2Patients.h"
#include "game/kit/RoomParts.h"

namespace {

using engine::Vec2;
using F2 = GamePlaySceneFracture2;
using steps::call;
using steps::moveTo;
using steps::run;
using steps::visibleNow;
using steps::wait;

// The two points serve different ends: settleNodes moves the spoon's drop target to mouthZone,
// while spoonFed glides the dropped spoon to mouthPoint. The llama's spoon is thus accepted around
// (389, 367) but comes to rest at (342, 365).
constexpr Fracture2Patient kPatients[] = {
    {.name = "unicorn", .mouthZone = {389, 367}, .mouthPoint = {320, 370}, .injectionCry = "rabbitEff1.mp3"},
    {.name = "llama", .mouthZone = {389, 367}, .mouthPoint = {342, 365}, .injectionCry = "dogW1.mp3"},
    {.name = "panda", .mouthZone = {527, 221}, .mouthPoint = {467, 245}, .injectionCry = "Cat-meow1.mp3"},
};
// The splinter targets lie at the same points for every patient.
constexpr std::array<Vec2, F2::kSplinters> kSplinterZones{{{375, 341}, {495, 454}, {633, 333}}};

constexpr const char* kDoctorRig = "char_doctor.csb";
constexpr const char* kTickBookFile = "tickBookT.csb";
constexpr const char* kInjectionFile = "injection.csb";
constexpr const char* kWorkingFile = "injection_0.csb";
// settleNodes parks the working timeline on this frame while its node is hidden; injected() later
// shows the node and plays a named animation from the same timeline.
constexpr int kWorkingRestFrame = 300;
constexpr int kEndTick = 2;
constexpr int kBasketZ = 11;  // "bowlUpper" over the bowl's tools

// Homes of the tools (where they rest while armed and go back on a release).
constexpr Vec2 kTorchHome{168, 95};
// Used by the intro alone. The torch step has kTorchHome, three units further right, as its home,
// so moving the torch's place means changing both.
constexpr Vec2 kTorchIn{165, 95};
constexpr Vec2 kPickerHome{125, 67};
constexpr Vec2 kMagnifierHome{197, 88};
constexpr Vec2 kTongueCleanerHome{171, 74};
constexpr Vec2 kCrackRemoverHome{205, 104};
constexpr Vec2 kCreamHome{177, 93};
// The two removers share this home but leave to different points, kRedRemoverAway and
// kHoleRemoverAway.
constexpr Vec2 kRemoverHome{192, 83};  // the red remover and the hole remover
constexpr Vec2 kBracesHome{159, 73};
constexpr Vec2 kBracesToolHome{148, 59};
// A sticker let go slides here, to a negative x, instead of back to the grid.
constexpr Vec2 kStickerPark{-200, 59};
constexpr Vec2 kSyrupHome{290, 127};
constexpr Vec2 kSpoonHome{113, 75};
constexpr Vec2 kInjectionHome{122, 52};

// Where tools, props and views come in and go.
constexpr Vec2 kTorchAway{168, -395};
constexpr Vec2 kBasketAway{549, -362};
constexpr Vec2 kPickerAway{125, -300};
constexpr Vec2 kMagnifierOnTeeth{584, 215};
constexpr Vec2 kMagnifierAway{197, -112};
constexpr Vec2 kTongueCleanerAway{171, -126};
constexpr Vec2 kCrackRemoverAway{205, -96};
constexpr Vec2 kCreamAway{177, -107};
constexpr Vec2 kRedRemoverAway{192, -217};
constexpr Vec2 kCream2Away{177, -207};
constexpr Vec2 kHoleRemoverAway{192, -117};
constexpr Vec2 kBracesOnTeeth{495, 363};
constexpr Vec2 kBracesToolAway{148, -141};
constexpr Vec2 kStickersIn{43, 300};
constexpr Vec2 kStickersAway{-343, 300};
constexpr Vec2 kSyrupAway{290, -73};
constexpr Vec2 kSpoonAway{113, -225};

// Seconds a tool or prop takes to slide in. Many sequences also hold a separate wait(0.5f) before
// they arm the step, so a longer slide calls for a look at those waits too.
constexpr float kComeIn = 0.5f;
// Full size of the mouth view. The intro grows the view to this scale and stickersTicked returns
// to it before shrinking the view to 0.
constexpr float kMouthScale = 0.7f;
// Both close-ups are children of the mouth view, so their scales multiply: with the mouth at 0.7,
// an open close-up is drawn at 0.7 * 0.68 = 0.476 of its own size. A scale of 0 means closed.
constexpr float kCloseUpScale = 0.68f;
constexpr float kMagnifierAwayScale = 0.3f;
constexpr float kBracesOnTeethScale = 0.7f;
// The rest angles here are the second value of a step's ContactPose, the turn of the tool when it
// is not working; the first value is its angle at work.
constexpr float kTongueCleanerRest = 60;
constexpr float kHoleRemoverRest = 50;
constexpr float kBracesToolRest = 67;
constexpr float kBracesToolWork = 0;  // as the layout holds it
constexpr float kSyrupRest = 100;
constexpr double kSpotIncrement = 0.031;

// The tongue cleaner uses this pulse as well, so a change here alters both steps.
constexpr StepPulse kTorchPulse{0.5f, 0.7f, 0.6f};
constexpr StepPulse kPickerPulse{0.4f, 0.7f, 0.6f};
constexpr StepPulse kLensPulse{0.5f, 0.4f, 0.3f};  // magnifier and braces
constexpr StepPulse kGermPulse{0.4f, 0.6f, 0.5f};
constexpr StepPulse kCrackPulse{0.5f, 0.9f, 0.8f};
constexpr StepPulse kCreamPulse{0.5f, 0.6f, 0.5f};  // both creams, the syrup and the spoon
// Shared by the red remover and the hole remover.
constexpr StepPulse kRemoverPulse{0.5f, 0.8f, 0.7f};
constexpr StepPulse kBracesToolPulse{0.5f, 0.55f, 0.5f};
// Given to pulsedStep for the injection, whose arming is cleared again in declareLastSteps.
constexpr StepPulse kInjectionPulse{0.5f, 1.1f, 1.0f};

// The hint hand's offsets from a step's target.
constexpr Vec2 kHintHigh{-10, -30};
constexpr Vec2 kHintLow{-10, -60};
constexpr Vec2 kHintSplinter{-10, -80};
constexpr Vec2 kHintSpoon{-10, -100};
constexpr Vec2 kHintMouth{-10, -50};

/// A rub (the shared rubStep) with `particle` working and `overlays`
/// following the progress.
ToolStep rubStep(const char* name, engine::Node* tool, engine::Node* target, Vec2 home, StepPulse pulse, Vec2 hint,
                 const char* sound, engine::ParticleSystem* particle, std::vector<StepOverlay> overlays) {
    // The leading :: picks the shared function at global scope. This wrapper has the same name and
    // differs from it by its two extra arguments, so callers choose between them by argument
    // count.
    ToolStep s = ::rubStep(name, tool, target, home, pulse, hint, sound);
    // The list gets one entry even when the particle lookup gave null, so it can hold a null
    // pointer but is not empty.
    s.particles = {particle};
    // The flag in an overlay gives its direction: false for a layer that is rubbed away, such as
    // dustTongue, and true for one that builds up, such as creamLayer.
    s.overlays = std::move(overlays);
    return s;
}

/// How the build step leaves a node it only looks up and resets.
enum class Reset { Keep, Hide, Show, Stop, ScaleZero, OverBowl };
// One row of kResets. settleNodes looks the name up under the parent and applies the reset; a row
// whose node is not found is skipped, so a misspelt name changes nothing and gives no error.
struct NodeReset {
    const char* parent;  // null: the layout root
    const char* name;
    Reset reset;
};

// The nodes of the layout the chain does not use, and the states the build
// step gives the ones it does (those it keeps a handle on are found again by
// findNodes).
constexpr NodeReset kResets[] = {
    {nullptr, "dumy", Reset::Keep},
    {nullptr, "touchLoc", Reset::Keep},
    {nullptr, "scissor", Reset::Keep},
    {nullptr, "dummyRibbon", Reset::Keep},
    {nullptr, "scissorParticle", Reset::Stop},
    {nullptr, "riboon_cut", Reset::Hide},
    {nullptr, "dummyBees", Reset::Hide},
    {nullptr, "spray", Reset::Keep},
    {nullptr, "honeyTool", Reset::Keep},
    {nullptr, "bees", Reset::Hide},
    {"spray", "sprayParticle", Reset::Stop},
    {nullptr, "bowl", Reset::Keep},
    {"bowl", "bowlUpper", Reset::OverBowl},
    {nullptr, "dummyScanner", Reset::Keep},
    {nullptr, "scanner", Reset::Keep},
    {nullptr, "zoomInStomach", Reset::Keep},
    {"scanner", "scannerParticle", Reset::Stop},
    {nullptr, "earCleaner", Reset::Keep},
    {nullptr, "zoomInEar", Reset::Keep},
    {nullptr, "dummyEar", Reset::Keep},
    {"zoomInEar", "dustEar", Reset::Keep},
    {"dustEar", "earParticle", Reset::Stop},
    {nullptr, "dummyBp", Reset::Keep},
    {nullptr, "bpTool", Reset::Keep},
    {"magnifier", "germParticle", Reset::Stop},
    {"zoomInMouth", "tongue", Reset::Show},
    {"zoomInMouth", "dustTongue", Reset::Show},
    {"tongueCleaner", "tngParticle", Reset::Stop},
    {"crackRemover", "crackParticle", Reset::Stop},
    {"zoomInMouth", "zoominR", Reset::ScaleZero},
    {"cream", "creamParticle", Reset::Stop},
    {"redRemover", "redParticle", Reset::Stop},
    {"zoomInMouth", "zoominR2", Reset::ScaleZero},
    {"cream2", "creamParticle2", Reset::Stop},
    {"holeRemover", "holeParticle", Reset::Stop},
    {"brTool", "brParticle", Reset::Stop},
    {"gridSteakers", "tickBtn", Reset::Hide},
    {nullptr, "dSteaker", Reset::Hide},
    {"syrup", "syrupParticle", Reset::Stop},
};

}  // namespace

const Fracture2Patient& fracture2Patient(int charS) { return patientRowOf(kPatients, charS, "fracture 2"); }

// Plain pointers into the layout and the patient's rig. The struct does not own the nodes, and a
// lookup that fails leaves a null, which is why much of the code tests a handle before using it.
// Arrays that describe the same thing are parallel: index k means the same splinter, brace spot or
// sticker in each of them.
struct GamePlaySceneFracture2::Nodes {
    engine::Node *mouth, *torch, *torchSpot;
    // splinterZones are the touch targets in the layout root, mouthSplinters the splinters drawn
    // inside the mouth view. The picker is sent to the first and pulls the second with the same
    // index.
    std::array<engine::Node*, kSplinters> splinterZones, mouthSplinters;
    engine::Node *magnifier, *teeth;
    std::array<engine::Node*, kGerms> germs;
    engine::ParticleSystem* germParticle;
    // dustEar belongs to the ear view. This scene reads its position as a starting point for
    // particles and does nothing else with the handle.
    engine::Node *tongue, *dustTongue, *tongueCleaner, *dustEar;
    engine::ParticleSystem* tongueParticle;
    engine::Node *crack, *crackZone, *crackRemover;
    engine::ParticleSystem* crackParticle;
    engine::Node *redView, *cream, *redness, *creamLayer, *creamZone, *redRemover;
    engine::ParticleSystem *creamParticle, *redParticle;
    // hole is the one drawn in the close-up and is reused for both passes; the two in holes below
    // are the ones tapped in the mouth.
    engine::Node *holeView, *cream2, *hole, *creamLayer2, *creamZone2, *holeRemover;
    std::array<engine::Node*, 2> holes;
    engine::ParticleSystem *creamParticle2, *holeParticle;
    engine::Node *bracesOn, *braces, *bracesTool, *bracesCollider;
    engine::ParticleSystem* bracesParticle;
    // pieces are the parts of the braces drawn on the teeth, spots the places the braces tool has
    // to rub; the step receives them as marks and targets.
    std::array<engine::Node*, kBraceSpots> pieces, spots;
    engine::Node *stickerGrid, *tick, *sticker;
    std::array<engine::Node*, kStickers> icons, stickerZones;
    std::array<engine::Sprite*, kStickers> stickersOn;
    // One zone for each patient, indexed by patient number less one.
    std::array<engine::Node*, 3> injectionZones;
    engine::Node *spoon, *syrup, *mouthZone, *spoonSyrup;
    engine::ParticleSystem* syrupParticle;
    engine::Node *injection, *arrow, *working;
    std::array<engine::Node*, 6> rigParts;  // the rig's wood1..3, honey, redness and ribbon, hidden
};

// Frees the handles and leaves the nodes alone. It stands below the definition of Nodes so that
// delete sees the complete type.
GamePlaySceneFracture2::~GamePlaySceneFracture2() { delete n_; }

// Before the picker step is declared stepIfAdded gives null, and the answer is then false.
bool GamePlaySceneFracture2::isCarrying() const {
    const ToolStep* s = stepIfAdded(Picker);
    return s && s->phase == PickupPhase::Carrying;
}

// The hole whose turn it is. It starts as blackHole1, and holeDone changes the step's tool to
// blackHole2 after the first pass; null before the step is declared.
engine::Node* GamePlaySceneFracture2::currentHole() const {
    const ToolStep* s = stepIfAdded(HoleTap);
    return s ? s->tool : nullptr;
}

// ------------------------------------------------------------------ build step

bool GamePlaySceneFracture2::buildOwn() {
    attachChain();
    tickBook_.build(layoutRoot(), kTickBookFile);
    const Treatment2Patient& rig1 = treatment2Patient(1);
    const Treatment2Patient& rig2 = treatment2Patient(2);
    const Treatment2Patient& rig3 = treatment2Patient(3);
    // Must come before findNodes, which searches the patient's rig for bones. The doctor and the
    // rigs of patients 1 to 3 are built, whichever patient is being treated.
    buildCharacters({kDoctorRig, rig1.rig, rig2.rig, rig3.rig});
    // Must come before declareFirstSteps, which copies picker_.picker and picker_.basket into the
    // picker step.
    picker_.build(layoutRoot(), kPickerHome);
    // Fills n_, which settleNodes and the three declare methods dereference without a check.
    findNodes();
    settleNodes();
    declareFirstSteps();
    declareMouthSteps();
    declareLastSteps();
    return true;
}

// Looks the nodes up once, so the rest of the scene works from handles. Parents such as the mouth
// view and the magnifier have to be found before the children that are searched for under them.
void GamePlaySceneFracture2::findNodes() {
    // The empty braces set the pointers to null, so a handle that is not assigned below reads as
    // missing and not as garbage.
    n_ = new Nodes{};
    Nodes& n = *n_;
    engine::Node* root = layoutRoot();
    auto find = [root](const std::string& name) { return child(root, name); };
    auto particle = childAs<engine::ParticleSystem>;

    n.mouth = find("zoomInMouth");
    n.torch = find("torch");
    n.torchSpot = find("torch_0");
    // Layout names count from one and arrays from zero: k = 0 pairs dummyWood1 with wood1.
    for (int k = 0; k < kSplinters; ++k) {
        n.splinterZones[size_t(k)] = find(numbered("dummyWood", k + 1));
        n.mouthSplinters[size_t(k)] = child(n.mouth, numbered("wood", k + 1));
    }
    n.magnifier = find("magnifier");
    n.teeth = find("dummyTeeth");
    for (int k = 0; k < kGerms; ++k) n.germs[size_t(k)] = child(n.magnifier, numbered("germ", k + 1));
    n.germParticle = particle(n.magnifier, "germParticle");
    n.tongue = child(n.mouth, "tongue");
    n.dustTongue = child(n.mouth, "dustTongue");
    n.tongueCleaner = find("tongueCleaner");
    n.tongueParticle = particle(n.tongueCleaner, "tngParticle");
    n.dustEar = child(find("zoomInEar"), "dustEar");
    n.crack = child(n.mouth, "crack");
    n.crackZone = find("dummyCrack");
    n.crackRemover = find("crackRemover");
    n.crackParticle = particle(n.crackRemover, "crackParticle");
    n.redView = child(n.mouth, "zoominR");
    n.cream = find("cream");
    // The redness and its cream lie inside the close-up, so they grow and shrink with redView; the
    // tools and the drop zones are separate nodes of the root.
    n.redness = child(n.redView, "redness2");
    n.creamLayer = child(n.redView, "creamLayer");
    n.creamZone = find("dummyCream");
    n.creamParticle = particle(n.cream, "creamParticle");
    n.redRemover = find("redRemover");
    n.redParticle = particle(n.redRemover, "redParticle");
    n.holeView = child(n.mouth, "zoominR2");
    n.cream2 = find("cream2");
    n.hole = child(n.holeView, "blackHole");
    n.creamLayer2 = child(n.holeView, "creamLayer2");
    n.creamZone2 = find("dummyCream2");
    n.creamParticle2 = particle(n.cream2, "creamParticle2");
    n.holeRemover = find("holeRemover");
    n.holes = {child(n.mouth, "blackHole1"), child(n.mouth, "blackHole2")};
    n.holeParticle = particle(n.holeRemover, "holeParticle");
    n.bracesOn = child(n.mouth, "braces_0");
    n.braces = find("braces");
    n.bracesTool = find("brTool");
    n.bracesCollider = child(n.bracesTool, "bracesCollider");
    n.bracesParticle = particle(n.bracesTool, "brParticle");
    // These names count from zero: i = 2 pairs child "2" of braces_0 with the root's node "2_0".
    for (int i = 0; i < kBraceSpots; ++i) {
        n.pieces[size_t(i)] = child(n.bracesOn, std::to_string(i));
        n.spots[size_t(i)] = find(std::to_string(i) + "_0");
    }
    n.stickerGrid = find("gridSteakers");
    n.tick = child(n.stickerGrid, "tickBtn");
    n.sticker = find("dSteaker");
    // Sticker sprites and zones are numbered from one but the grid icons from zero, so k = 0 ties
    // icon "0" to steakerM1 and dummySteaker1. The injection zones are filled in the same loop;
    // their array has three entries, so kStickers must not grow past three without splitting it.
    for (int k = 0; k < kStickers; ++k) {
        n.stickersOn[size_t(k)] = childAs<engine::Sprite>(n.mouth, numbered("steakerM", k + 1));
        n.stickerZones[size_t(k)] = find(numbered("dummySteaker", k + 1));
        n.icons[size_t(k)] = child(n.stickerGrid, std::to_string(k));
        n.injectionZones[size_t(k)] = find(numbered("dummyInj", k + 1));
    }
    n.spoon = find("spoon");
    n.syrup = find("syrup");
    n.mouthZone = find("dummyMouth");
    n.spoonSyrup = child(n.spoon, "syrupSppoon");
    n.syrupParticle = particle(n.syrup, "syrupParticle");
    n.injection = find("injection");
    n.arrow = child(n.injection, "arrow");
    n.working = find("FileNode_1");

    // The bone names differ by patient and come from the treatment 2 table, whose rigs this scene
    // reuses. The patient number must therefore be settled before the build step.
    const Treatment2Patient& rig = treatment2Patient(handOver());
    engine::Node* me = patientNode();
    // The splinters fill the slots from 0, and the honey, redness and ribbon have the fixed slots
    // 3, 4 and 5. More than three splinters would run into those.
    for (int k = 0; k < kSplinters; ++k)
        n.rigParts[size_t(k)] = child(findBelow(me, rig.splinterBones[size_t(k)]), numbered("wood", k + 1));
    engine::Node* honeyBone = findBelow(me, rig.honeyBone);
    n.rigParts[3] = child(honeyBone, "honey");
    n.rigParts[4] = child(honeyBone, "redness");
    n.rigParts[5] = child(findBelow(me, rig.ribbonBone), "ribbon");
}

// Brings the layout to its starting state: first the table of plain resets, then the settings that
// need a handle, a position or a timeline. It needs findNodes to have run.
void GamePlaySceneFracture2::settleNodes() {
    Nodes& n = *n_;
    engine::Node* root = layoutRoot();
    for (const NodeReset& r : kResets) {
        engine::Node* node = child(r.parent ? child(root, r.parent) : root, r.name);
        // A node the layout does not hold is passed over, so the remaining rows still take effect.
        if (!node) continue;
        switch (r.reset) {
            case Reset::Keep:
                break;
            case Reset::Hide:
                node->setVisible(false);
                break;
            case Reset::Show:
                node->setVisible(true);
                break;
            case Reset::Stop:
                // The cast gives null for a node that is not a particle system, so a Stop row
                // belongs on particle nodes.
                steps::stopSystem(dynamic_cast<engine::ParticleSystem*>(node));
                break;
            case Reset::ScaleZero:
                node->setScale(0);
                break;
            case Reset::OverBowl:
                // Lifts the front of the bowl above the tools, so that they appear to sit in it.
                node->setLocalZOrder(kBasketZ);
                break;
        }
    }

    // The device files of the panel, the stethoscope, the cuff and the injection run on their nodes.
    auto runTimeline = [root](const char* node, const char* file) {
        // The timeline is handed back even when the node is absent, so the member it is stored in
        // does not depend on the lookup. The RefPtr keeps it alive for later play calls.
        engine::RefPtr<engine::Timeline> t = engine::createTimeline(file);
        if (engine::Node* on = child(root, node)) on->runAction(t.get());
        return t;
    };
    deviceTimelines_ = {runTimeline("btns", "treatmentBtn.csb"), runTimeline("steth", "stethoScope.csb"),
                        runTimeline("bloodPressure", "bloodPressure_0.csb")};
    injectionTimeline_ = runTimeline("injection", kInjectionFile);
    secondInjectionTimeline_ = runTimeline("injection", kInjectionFile);
    workingTimeline_ = runTimeline("FileNode_1", kWorkingFile);
    // Holds the animation on a fixed frame until injected() plays the one for this patient.
    workingTimeline_->gotoFrameAndPause(kWorkingRestFrame);
    visibleNow(n.working, false);
    engine::Node* panel = child(root, "btns");
    // The panel's buttons are numbered from zero, btn_0 to btn_3; the particle system inside them
    // is stopped.
    for (int i = 0; i < 4; ++i) steps::stopSystem(childAs<engine::ParticleSystem>(child(panel, numbered("btn_", i)), "part"));

    for (int k = 0; k < kSplinters; ++k) {
        if (engine::Node* zone = n.splinterZones[size_t(k)]) {
            zone->setPosition(kSplinterZones[size_t(k)]);
            // The zone is made transparent and its visible flag is left alone, as it still has to
            // serve as the picker's target.
            zone->setOpacity(0);
        }
        visibleNow(n.mouthSplinters[size_t(k)], true);
    }
    // At scale 0 the germs cannot be seen while the magnifier is being dragged, although they are
    // its children and move with it.
    for (engine::Node* germ : n.germs)
        if (germ) germ->setScale(0);
    // The pieces stay hidden even after the braces step shows their parent, braces_0; they appear
    // when the braces tool is first picked up.
    for (int i = 0; i < kBraceSpots; ++i) {
        visibleNow(n.pieces[size_t(i)], false);
        visibleNow(n.spots[size_t(i)], false);
    }
    for (int k = 0; k < kStickers; ++k) {
        visibleNow(n.stickersOn[size_t(k)], false);
        visibleNow(n.stickerZones[size_t(k)], false);
        visibleNow(n.icons[size_t(k)], true);
        visibleNow(n.injectionZones[size_t(k)], false);
    }
    // Clears the wood, honey, redness and ribbon from the rig, which this treatment shares with
    // another one.
    for (engine::Node* part : n.rigParts) visibleNow(part, false);
    // The heads sit at different places, so the spoon's target is moved for the patient: to (527,
    // 221) for the panda, to (389, 367) for the other two.
    if (n.mouthZone) n.mouthZone->setPosition(patient().mouthZone);
}

// --------------------------------------------------------------- the steps

void GamePlaySceneFracture2::declareFirstSteps() {
    Nodes& n = *n_;

    // 1. The torch lights the mouth.
    ToolStep torch = pulsedStep("torch", StepKind::Drop, n.torch, n.torchSpot, kTorchHome, kTorchPulse, kHintHigh);
    torch.onDone = [this] {
        // Taken from n_ again because the callback captures only this. The outer n is a local
        // reference that is gone by the time the torch is dropped.
        Nodes& n = *n_;
        // Where the torch's place is at the moment of the drop.
        Vec2 spot = n.torchSpot ? n.torchSpot->getPosition() : kTorchHome;
        float angle = n.torchSpot ? n.torchSpot->getRotation() : 0;
        // The dragged torch glides onto the spot and takes its angle, then is swapped for torch_0,
        // which stays lit until stickersTicked hides it. The hidden torch is moved out of the way
        // before the picker slides in and its step is armed.
        run(n.torch, {moveTo(0.4f, spot), steps::rotateTo(0.4f, angle), wait(0.1f),
                      call([this] { visibleNow(n_->torch, false); }), call([this] { visibleNow(n_->torchSpot, true); }),
                      call([this] { chain_.completionCue(); }), wait(0.5f), moveTo(0.2f, kTorchAway),
                      steps::moveNodeTo(picker_.picker, kComeIn, kPickerHome), wait(1.0f), call([this] { arm(Picker); })});
    };
    addStep(Torch, std::move(torch));

    // 2. The picker pulls the three splinters, in order, and drops each into the basket.
    ToolStep picker =
        pulsedStep("picker", StepKind::CountedDrop, picker_.picker, picker_.basket, kPickerHome, kPickerPulse, kHintSplinter);
    picker.dropSound = "";
    picker.limit = kSplinters - 2;
    // The order of this list is the order in which the splinters are offered.
    picker.pickups = {n.splinterZones.begin(), n.splinterZones.end()};
    picker.carryHint = kBasketHint;
    // i counts along pickups, so it also selects the matching splinter in the mouth; reordering
    // one array without the other would pull the wrong one.
    picker.onTake = [this](int i) { picker_.pull(*this, step(Picker), n_->mouthSplinters[size_t(i)]); };
    picker.onDrop = [this](int) { picker_.drop(*this, step(Picker)); };
    picker.onRelease = [this] { picker_.release(*this, step(Picker)); };
    picker.onDone = [this] { splintersDone(); };
    addStep(Picker, std::move(picker));

    // 3. The magnifier goes over the teeth; 4. its four germs are tapped away.
    ToolStep magnifier =
        pulsedStep("magnifier", StepKind::Drop, n.magnifier, n.teeth, kMagnifierHome, kLensPulse, kHintHigh);
    magnifier.onDone = [this] {
        // The lens is brought to full size and turned upright over the teeth before the germs are
        // armed, since they are its children and take on its scale and angle.
        run(n_->magnifier,
            {moveTo(0.4f, kMagnifierOnTeeth), steps::scaleTo(0.3f, 1.0f), steps::rotateTo(0.3f, 0), call([this] {
                 visibleNow(n_->tongue, true);
                 visibleNow(n_->dustTongue, true);
             }),
             wait(0.2f), call([this] { arm(Germs); })});
    };
    addStep(Magnifier, std::move(magnifier));

    addStep(Germs, ToolStep{.name = "germs",
                            .kind = StepKind::TapCounter,
                            .arming = kGermPulse,
                            .particles = {n.germParticle},
                            .targets = {n.germs.begin(), n.germs.end()},
                            .onDone = [this] {
                                // The lens carries the whole closing sequence: it shrinks to 0.3
                                // on its way home and leaves, and the tongue cleaner slides in
                                // before its step is armed.
                                engine::Node* lens = n_->magnifier;
                                run(lens, {wait(0.6f), call([this] { cueAndHappy(); }), wait(1.5f),
                                           steps::moveNodeTo(lens, kComeIn, kMagnifierHome),
                                           steps::scaleNodeTo(lens, 0.2f, kMagnifierAwayScale), wait(0.8f),
                                           steps::moveNodeTo(lens, kComeIn, kMagnifierAway),
                                           steps::moveNodeTo(n_->tongueCleaner, kComeIn, kTongueCleanerHome),
                                           wait(0.5f), call([this] {
                                               arm(TongueCleaner);
                                               enableSceneTouch();
                                           })});
                            }});
}

void GamePlaySceneFracture2::declareMouthSteps() {
    Nodes& n = *n_;
    // The particles of the tongue and crack steps start where the ear's dirt lies in its view.
    auto atDustEar = [this](engine::ParticleSystem* p) {
        // Builds a callback that holds its own copy of the particle pointer. The position is read
        // when the callback runs, so it follows wherever the dirt lies at that moment, and a
        // missing node turns the call into a no-op.
        return [this, p] {
            if (p && n_->dustEar) p->setPosition(n_->dustEar->getPosition());
        };
    };

    // 5. The tongue cleaner.
    ToolStep tongue = rubStep("tongue cleaner", n.tongueCleaner, n.teeth, kTongueCleanerHome, kTorchPulse, kHintHigh,
                              "sounds/water.mp3", n.tongueParticle, {{n.dustTongue, false}});
    // Upright at work and turned by 60 at rest; setting pickRotation to 0 makes the tool upright
    // from the moment it is picked up.
    tongue.pose = ContactPose{0, kTongueCleanerRest};
    tongue.pickRotation = 0;
    tongue.beforeParticles = atDustEar(n.tongueParticle);
    tongue.onPick = [this] { steps::resetSystem(n_->tongueParticle); };
    tongue.onDone = [this] {
        chain_.burstExplosion();
        // The tongue is hidden once the cleaner has left, which clears the view for the crack
        // step.
        finishRub(TongueCleaner, kTongueCleanerHome,
                  {wait(0.8f), moveTo(0.2f, kTongueCleanerAway), call([this] { visibleNow(n_->tongue, false); }), wait(1.0f),
                   steps::moveNodeTo(n_->crackRemover, kComeIn, kCrackRemoverHome), wait(0.5f),
                   call([this] { arm(CrackRemover); })});
    };
    addStep(TongueCleaner, std::move(tongue));

    // 6. The crack remover.
    ToolStep crack = rubStep("crack remover", n.crackRemover, n.crackZone, kCrackRemoverHome, kCrackPulse, kHintHigh,
                             "sounds/welder.mp3", n.crackParticle, {{n.crack, false}});
    crack.beforeParticles = atDustEar(n.crackParticle);
    crack.onPick = [this] { steps::resetSystem(n_->crackParticle); };
    crack.onDone = [this] {
        chain_.burstExplosion();
        // This ending also opens the redness close-up, from scale 0 to 0.68, so that the cream has
        // something to be rubbed on when its step is armed.
        finishRub(CrackRemover, kCrackRemoverHome,
                  {wait(0.8f), moveTo(0.4f, kCrackRemoverAway), wait(0.8f),
                   steps::scaleNodeTo(n_->redView, 0.5f, kCloseUpScale),
                   steps::moveNodeTo(n_->cream, kComeIn, kCreamHome), wait(0.5f), call([this] { arm(Cream); })});
    };
    addStep(CrackRemover, std::move(crack));

    // 7. The cream on the redness; 8. the red remover takes both off.
    ToolStep cream = rubStep("cream", n.cream, n.creamZone, kCreamHome, kCreamPulse, kHintLow, "sounds/drop.mp3",
                             n.creamParticle, {{n.creamLayer, true}});
    cream.onDone = [this] {
        chain_.burstExplosion();
        finishRub(Cream, kCreamHome,
                  {wait(0.8f), moveTo(0.2f, kCreamAway), steps::moveNodeTo(n_->redRemover, kComeIn, kRemoverHome),
                   wait(0.5f), call([this] { arm(RedRemover); })});
    };
    addStep(Cream, std::move(cream));

    // Two overlays run off one rub: the redness and the cream laid over it fade together.
    ToolStep red = rubStep("red remover", n.redRemover, n.creamZone, kRemoverHome, kRemoverPulse, kHintLow,
                           "sounds/welder.mp3", n.redParticle, {{n.redness, false}, {n.creamLayer, false}});
    // Plays its own ending instead of finishRub, because the close-up has to shut before the hole
    // behind it can be tapped.
    red.onDone = [this] {
        run(n_->redRemover,
            {moveTo(0.2f, kRemoverHome), wait(0.2f), call([this] { cueAndHappy(); }), wait(0.8f),
             steps::scaleNodeTo(n_->redView, 0.5f, 0), moveTo(0.2f, kRedRemoverAway), wait(0.8f), call([this] {
                 // The hole step is declared without a hint offset, so the hand is placed here by
                 // position; holeOpened hides it again.
                 chain_.hint().showAt(kFirstHoleHint);
                 arm(HoleTap);
             })});
    };
    addStep(RedRemover, std::move(red));

    // 9. to 11., once a hole: the hole tapped opens its close-up, the second
    // cream goes on, the hole remover takes hole and cream off.
    addStep(HoleTap, ToolStep{.name = "hole",
                              .kind = StepKind::TimedTap,
                              .tool = n.holes[0],
                              .toolSpace = PointSpace::Parent,
                              .onDone = [this] { holeOpened(); }});

    ToolStep cream2 = rubStep("second cream", n.cream2, n.creamZone2, kCreamHome, kCreamPulse, kHintLow,
                              "sounds/drop.mp3", n.creamParticle2, {{n.creamLayer2, true}});
    cream2.onDone = [this] {
        chain_.burstExplosion();
        finishRub(Cream2, kCreamHome,
                  {wait(1.0f), moveTo(0.2f, kCream2Away), steps::moveNodeTo(n_->holeRemover, kComeIn, kRemoverHome),
                   wait(0.5f), call([this] { arm(HoleRemover); })});
    };
    addStep(Cream2, std::move(cream2));

    ToolStep holeRemover = rubStep("hole remover", n.holeRemover, n.creamZone2, kRemoverHome, kRemoverPulse, kHintLow,
                                   "sounds/welder.mp3", n.holeParticle, {{n.hole, false}, {n.creamLayer2, false}});
    holeRemover.pose = ContactPose{0, kHoleRemoverRest};
    holeRemover.pickRotation = 0;
    // Whether another hole follows or the braces come next is decided in holeDone, so the same
    // ending serves both passes.
    holeRemover.onDone = [this] {
        run(n_->holeRemover, {moveTo(0.2f, kRemoverHome), wait(0.2f), call([this] { cueAndHappy(); }), wait(0.8f),
                              call([this] { holeDone(); })});
    };
    addStep(HoleRemover, std::move(holeRemover));
}

void GamePlaySceneFracture2::declareLastSteps() {
    Nodes& n = *n_;
    // Read once at build time; it fixes which injection zone the last step accepts.
    const int p = handOver();

    // 12. The braces go on the teeth; 13. the braces tool fixes them spot by spot.
    ToolStep braces = pulsedStep("braces", StepKind::Drop, n.braces, n.teeth, kBracesHome, kLensPulse, kHintLow);
    // The dragged braces are moved and scaled to lie over the teeth, then swapped for braces_0 in
    // the mouth view. The swap comes after the glide so that the change is hard to see.
    braces.onDone = [this] {
        run(n_->braces, {moveTo(0.4f, kBracesOnTeeth), steps::scaleTo(0.3f, kBracesOnTeethScale), call([this] {
                             visibleNow(n_->braces, false);
                             visibleNow(n_->bracesOn, true);
                         }),
                         wait(0.2f), call([this] { cueAndHappy(); }), wait(0.5f),
                         steps::moveNodeTo(n_->bracesTool, kComeIn, kBracesToolHome), wait(0.5f),
                         call([this] { arm(BracesTool); })});
    };
    addStep(Braces, std::move(braces));

    // It has no target node and no hint offset, since the work is spread over the list of spots
    // set below.
    ToolStep tool = pulsedStep("braces tool", StepKind::SpotRub, n.bracesTool, nullptr, kBracesToolHome,
                               kBracesToolPulse, std::nullopt);
    tool.increment = kSpotIncrement;
    tool.loopSound = "sounds/welder.mp3";
    tool.particles = {n.bracesParticle};
    // Contact is tested with a small child node of the tool, not with the whole tool, so the tip
    // has to reach the spot.
    tool.collider = n.bracesCollider;
    // Spot i and piece i belong together, so targets and marks must keep the same order and
    // length.
    tool.targets = {n.spots.begin(), n.spots.end()};
    tool.marks = {n.pieces.begin(), n.pieces.end()};
    // It rests turned away; picked again after a release it works as it did at
    // its first pick, so its collider stays under the finger.
    tool.pose = ContactPose{kBracesToolWork, kBracesToolRest};
    tool.pickRotation = kBracesToolWork;
    tool.onPick = [this] {
        for (engine::Node* piece : n_->pieces) visibleNow(piece, true);
    };
    tool.onDone = [this] {
        chain_.burstExplosion();
        finishRub(BracesTool, kBracesToolHome,
                  {wait(1.0f), moveTo(0.2f, kBracesToolAway), steps::moveNodeTo(n_->stickerGrid, kComeIn, kStickersIn),
                   wait(0.5f), call([this] { arm(Stickers); })});
    };
    addStep(BracesTool, std::move(tool));

    // 14. Stickers chosen from the grid and stuck on, then the tick.
    ToolStep stickers{.name = "stickers", .kind = StepKind::Choice, .tool = n.sticker, .tick = n.tick};
    stickers.targets = {n.icons.begin(), n.icons.end()};
    // Pairs the place where a sticker can be dropped with the sprite that stands for it in the
    // mouth once it is stuck on.
    for (int k = 0; k < kStickers; ++k) stickers.zones.push_back({n.stickerZones[size_t(k)], n.stickersOn[size_t(k)]});
    // The outlines of the places show while a sticker is carried; onRelease hides them again and
    // parks the sticker.
    stickers.onPick = [this] {
        for (engine::Node* zone : n_->stickerZones) visibleNow(zone, true);
    };
    stickers.onRelease = [this] {
        for (engine::Node* zone : n_->stickerZones) visibleNow(zone, false);
        n_->sticker->runAction(moveTo(0.2f, kStickerPark));
    };
    stickers.onDone = [this] { stickersTicked(); };
    addStep(Stickers, std::move(stickers));

    // 15. Syrup poured into the spoon; 16. the spoon fed to the patient.
    ToolStep syrup = rubStep("syrup", n.syrup, n.spoon, kSyrupHome, kCreamPulse, kHintSpoon, "sounds/pouring-sound.mp3",
                             n.syrupParticle, {{n.spoonSyrup, true}});
    syrup.pose = ContactPose{0, kSyrupRest};
    syrup.onDone = [this] {
        finishRub(Syrup, kSyrupHome, {wait(1.0f), moveTo(0.2f, kSyrupAway), wait(0.5f), call([this] { arm(Spoon); })});
    };
    addStep(Syrup, std::move(syrup));

    // The target was moved to this patient's mouth in settleNodes.
    ToolStep spoon = pulsedStep("spoon", StepKind::Drop, n.spoon, n.mouthZone, kSpoonHome, kCreamPulse, kHintMouth);
    spoon.onDone = [this] { spoonFed(); };
    addStep(Spoon, std::move(spoon));

    // 17. The injection tapped gets ready; 18. dropped on the patient, it works.
    addStep(InjectionTap,
            ToolStep{.name = "injection tap", .kind = StepKind::TimedTap, .tool = n.injection, .onDone = [this] {
                         injectionTapped();
                     }});
    // Uses the same node as the tap step, first as something to tap and then as something to drag.
    // Patient 2 gets index 1, which is dummyInj2, so the other two zones are not accepted.
    ToolStep injection = pulsedStep("injection", StepKind::Drop, n.injection, n.injectionZones[size_t(p - 1)],
                                    kInjectionHome, kInjectionPulse, kHintMouth);
    injection.arming.reset();  // it is armed ready, not pulsing
    injection.onPick = [this] { visibleNow(n_->arrow, false); };
    injection.onDone = [this] { injected(); };
    addStep(Injection, std::move(injection));

    // Steps that answer to a plain tap, namely Germs, HoleTap and InjectionTap, are listed here
    // and left out of the two lists below, which hold the fifteen steps with something to drag. A
    // new dragged step belongs in all three.
    beganOrder_ = order({Torch, Picker, Magnifier, Germs, TongueCleaner, CrackRemover, Cream, RedRemover, HoleTap,
                         Cream2, HoleRemover, Braces, BracesTool, Stickers, Syrup, Spoon, InjectionTap, Injection});
    movedOrder_ = order({Torch, Picker, Magnifier, TongueCleaner, CrackRemover, Cream, RedRemover, Cream2, HoleRemover,
                         Braces, BracesTool, Stickers, Syrup, Spoon, Injection});
    endedOrder_ = order({Torch, Picker, Magnifier, TongueCleaner, CrackRemover, Cream, RedRemover, Cream2, HoleRemover,
                         Braces, BracesTool, Stickers, Syrup, Spoon, Injection});
    chain_.setFollowHook([this] { steps::stopSystem(frameParticle("click")); });
}

// -------------------------------------------------------------- sequences

void GamePlaySceneFracture2::finishRub(Step s, Vec2 spot, std::vector<engine::FiniteTimeAction*> rest) {
    // Shared ending of the rub steps. Actions in rest that name no node, such as moveTo, act on
    // the step's own tool, while moveNodeTo and scaleNodeTo reach other nodes.
    finishOnTool(
        step(s), spot, [this] { cueAndHappy(); }, std::move(rest));
}

// Clears the basket and the picker away while the magnifier slides in. These are independent
// actions, so the magnifier is armed at once, while they are still running.
void GamePlaySceneFracture2::splintersDone() {
    Nodes& n = *n_;
    if (picker_.basket) picker_.basket->runAction(moveTo(0.2f, kBasketAway));
    if (picker_.picker) picker_.picker->runAction(moveTo(0.2f, kPickerAway));
    if (n.magnifier) n.magnifier->runAction(moveTo(kComeIn, kMagnifierHome));
    arm(Magnifier);
}

void GamePlaySceneFracture2::holeOpened() {
    Nodes& n = *n_;
    playEffect("pick.mp3", false);
    chain_.hint().hide();
    // The close-up serves both holes, and the first pass leaves the cream and the hole rubbed off.
    // Both opacities are put back before the view opens: cream clear, hole fully drawn.
    if (n.creamLayer2) n.creamLayer2->setOpacity(0);
    if (n.hole) n.hole->setOpacity(255);
    // Runs on the scene itself, as this step has no dragged tool to carry the sequence.
    run(this, {wait(0.1f), steps::scaleNodeTo(n.holeView, 0.5f, kCloseUpScale), wait(0.6f),
               steps::moveNodeTo(n.cream2, kComeIn, kCreamHome), wait(0.5f), call([this] { arm(Cream2); })});
}

// Ends a pass over one hole. On the first call holes_ is not 2, so it becomes 2, blackHole1 is
// shrunk away and the tap is armed again for blackHole2. On the second call holes_ is 2, so it
// becomes 3 and the braces are brought in.
void GamePlaySceneFracture2::holeDone() {
    Nodes& n = *n_;
    // Held by reference, because changing the tool below has to reach the stored step; currentHole
    // reads it from there.
    ToolStep& tap = step(HoleTap);
    if (holes_ == 2) {
        holes_ = 3;
        if (tap.tool) tap.tool->setScale(0);
        if (n.holes[1]) n.holes[1]->setScale(0);
        if (n.holeRemover) n.holeRemover->runAction(moveTo(0.2f, kHoleRemoverAway));
        if (n.holeView) n.holeView->runAction(steps::scaleTo(0.5f, 0));
        if (n.braces) n.braces->runAction(moveTo(kComeIn, kBracesHome));
        arm(Braces);
        return;
    }
    holes_ = 2;
    if (tap.tool) tap.tool->setScale(0);
    // Must follow the line that shrinks the old hole, or the new one would vanish, and must come
    // before arm, so that the tap is armed for the new hole.
    tap.tool = n.holes[1];
    if (n.holeView) n.holeView->runAction(steps::scaleTo(0.5f, 0));
    if (n.holeRemover) n.holeRemover->runAction(moveTo(0.2f, kHoleRemoverAway));
    chain_.hint().showAt(kSecondHoleHint);
    arm(HoleTap);
}

void GamePlaySceneFracture2::stickersTicked() {
    Nodes& n = *n_;
    if (n.tick) n.tick->setScale(0);
    if (n.stickerGrid) n.stickerGrid->runAction(moveTo(0.2f, kStickersAway));
    // This takes 0.5 seconds, the same time the sequence below waits before its own scaling to 0,
    // so the two do not pull at the mouth's scale at once. Lengthening one means lengthening the
    // other.
    if (n.mouth) n.mouth->runAction(steps::scaleTo(0.5f, kMouthScale));
    for (engine::Node* zone : n.stickerZones) visibleNow(zone, false);
    // The mouth closes before the syrup and the spoon come in, since feeding takes place on the
    // patient and not in the close-up.
    run(n.mouth, {call([this] { cueAndHappy(); }), wait(0.5f), call([this] { visibleNow(n_->torchSpot, false); }),
                  steps::scaleTo(0.5f, 0), wait(0.8f), steps::moveNodeTo(n.syrup, kComeIn, kSyrupHome),
                  steps::moveNodeTo(n.spoon, kComeIn, kSpoonHome), wait(0.5f), call([this] { arm(Syrup); })});
}

void GamePlaySceneFracture2::spoonFed() {
    // The callbacks below keep this raw pointer and test it for null, so a patient without a
    // timeline is still fed, just without the animation.
    engine::Timeline* me = patientTimeline();
    // The moves and waits add up to 0.4 + 1.5 + 0.2 + 0.2 + 0.8 + 0.2 + 0.8 = 4.1 seconds before
    // inComing_1 plays, and another 0.5 before the injection can be tapped. The eating animation
    // has 1.5 seconds before the patient goes back to the looping ani1.
    run(n_->spoon, {moveTo(0.4f, patient().mouthPoint), call([me] {
                        if (me) me->play("eat", false);
                    }),
                    wait(1.5f), call([this] { visibleNow(n_->spoonSyrup, false); }), call([me] {
                        if (me) me->play("ani1", true);
                    }),
                    wait(0.2f), call([this] { cueAndHappy(); }), moveTo(0.2f, kSpoonHome), wait(0.8f),
                    moveTo(0.2f, kSpoonAway), wait(0.8f), call([this] {
                        layoutTimeline()->play("inComing_1", false);
                        playEffect("jump_0.mp3", false);
                    }),
                    wait(0.5f), call([this] {
                        injectionTimeline_->play("ready_0", true);
                        // Set on the chain directly, while the other steps go through arm(). The
                        // looping ready_0 animation is started just before it.
                        chain_.setArmed(InjectionTap, true);
                    })});
}

void GamePlaySceneFracture2::injectionTapped() {
    injectionTimeline_->play("working_0", false);
    playEffect("pick.mp3", false);
    // The drag is armed after the wait, when ready_1 takes over from working_0, so the injection
    // cannot be carried off in the middle of that animation.
    run(this, {wait(kInjectionWait), call([this] {
                   injectionTimeline_->play("ready_1", true);
                   arm(Injection);
               })});
}

void GamePlaySceneFracture2::injected() {
    Nodes& n = *n_;
    // The dragged injection gives way to a separate node that plays the working animation.
    visibleNow(n.injection, false);
    visibleNow(n.working, true);
    // Animation names count patients from zero: patient 1 plays "working0_0" and patient 3
    // "working2_0".
    workingTimeline_->play(numbered("working", handOver() - 1) + "_0", false);
    playEffect(patient().injectionCry, false);
    // The two parts follow each other with no wait between them, so the celebration and the end
    // sequence start together once the injection is over.
    run(this, {wait(kInjectionWait), call([this] { endPartOne(); }), call([this] { endPartTwo(); })});
}

void GamePlaySceneFracture2::endPartOne() {
    rewards_.Celebration(&tickBook_, kEndTick);
    // Puts the patient back into the looping ani1.
    if (engine::Timeline* me = patientTimeline()) me->play("ani1", true);
}

void GamePlaySceneFracture2::endPartTwo() {
    setBusy(false);
    rewards_.endSequenceWithGrowth();
}

// ----------------------------------------------------------------------- intro

void GamePlaySceneFracture2::introSequence() {
    // Touch is enabled before the opening animation, but the torch can be used only after its step
    // is armed at the end of the sequence.
    enableSceneTouch();
    setBusy(false);
    // The mouth view opens first and the torch slides in after it. Arming comes last, so that the
    // torch's pulse starts when it is in place.
    run(this, {wait(kIntroLead), steps::scaleNodeTo(n_->mouth, 0.5f, kMouthScale), wait(0.5f),
               steps::moveNodeTo(n_->torch, kComeIn, kTorchIn), wait(0.5f), call([this] { arm(Torch); })});
    // run only starts the sequence and returns, so the crying begins right away and not after the
    // torch has come in.
    rewards_.startCryLoop();
}
