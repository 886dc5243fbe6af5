/*
 * Runs a fixed chain of seventeen treatment steps on the chosen patient, from the weighing through
 * the eye, the glasses, the stomach and the chest to a spoon of syrup. buildOwn() looks up the
 * layout's nodes, puts them in their starting state and declares the steps, and introSequence()
 * arms the first. From then on a step's ending plays a timed action sequence, and its last call
 * arms the next step, so an interrupted sequence stops the chain. The node table and the patient's
 * timeline are shared by the endings, which rely on what earlier steps left visible, paused or in
 * place.
 */
#include "game/treatment/GamePlaySceneTreatment3.h"

#include <string>

#include "engine/action/Actions.h"
#include "engine/particle/ParticleSystem.h"
#include "engine/scene/Sprite.h"
#include "engine/timeline/LayoutLoader.h"
#include "engine/timeline/Timeline.h"
#include "framework/Steps.h"

namespace {

using engine::Vec2;
using steps::call;
using steps::moveNodeTo;
using steps::moveTo;
using steps::opacityNow;
using steps::run;
using steps::scaleTo;
using steps::startMove;
using steps::visibleNow;
using steps::wait;

// The rows stand in the order of the patient number, 1 to 3, which is also the order of the
// patient rigs below. The values are positional, so a reordered member of Treatment3Patient means
// reordering each row. The lone float is the scale the eye machine takes on the eye: 0.64 for the
// hippo, 0.32 for the other two.
constexpr Treatment3Patient kPatients[] = {
    {"hippo", {362, 397}, {592, 364}, {266, 219}, {612, 338}, {299, 430}, 0.64f, {477, 414}, {206, 214}},
    {"lion", {411, 416}, {541, 275}, {371, 342}, {545, 272}, {374, 420}, 0.32f, {528, 443}, {314, 350}},
    {"monkey", {491, 398}, {461, 244}, {452, 328}, {445, 251}, {452, 399}, 0.32f, {600, 424}, {402, 343}},
};

// Slot 0 belongs to the doctor even though buildOwn() leaves him out. Dropping the entry would
// move the patients from indices 1..3 to 0..2, and they would no longer match their patient
// numbers.
constexpr std::array<const char*, 4> kRigs{"char_doctor.csb", "char_hippo_R.csb", "char_lion_R.csb",
                                           "char_monkey_R.csb"};
constexpr const char* kStethoscopeFile = "stethoScope_3.csb";

// Homes of the tools (where they rest while armed and go back on a release).
constexpr Vec2 kEyeDropsHome{363, 118};
constexpr Vec2 kEyeMachineHome{688, 143};
constexpr Vec2 kTubeHome{296, 121};
constexpr Vec2 kRedRemoverHome{622, 140};
constexpr Vec2 kInjectionHome{304, 128};
constexpr Vec2 kClothHome{643, 122};
constexpr Vec2 kScannerHome{666, 106};
constexpr Vec2 kPickerHome{625, 131};
constexpr Vec2 kStomachTubeHome{670, 122};
constexpr Vec2 kStethoToolHome{323, 40};
constexpr Vec2 kSyrupHome{755, 152};
constexpr Vec2 kSpoonHome{547, 119};
// Glasses parts, in the space of "gridParts".
constexpr Vec2 kPartHomes[] = {{65.57f, 375.65f}, {59.97f, 161.97f}, {64.17f, 311.42f}, {67.86f, 244.01f},
                               {61.37f, 87.94f}};

// Where panels and props come in and go.
constexpr Vec2 kWeightMachineIn{481, 126};
// The weighing machine leaves in two moves: first straight down from y 126 to y -600, then, after
// the cue, on to the away point below.
constexpr Vec2 kWeightMachineDown{481, -600};
constexpr Vec2 kWeightMachineAway{688, -257};
constexpr Vec2 kEyeMachineAway{688, -257};
constexpr Vec2 kEyeDropsAway{296, -279};
constexpr Vec2 kTubeAway{296, -279};
constexpr Vec2 kRedRemoverAway{622, -260};
constexpr Vec2 kClothAway{643, -278};
constexpr Vec2 kInjectionAway{304, -272};
// Both glasses panels come in to this one spot, so the parts panel has to be gone before the
// choice panel arrives. They leave to the left, which is why their away points have a negative x,
// while the tools leave downwards to a negative y.
constexpr Vec2 kGridIn{65, 310};
constexpr Vec2 kGridPartsAway{-365, 328};
constexpr Vec2 kGridGlassesAway{-343, 300};
constexpr Vec2 kStomachIn{256, 229};
constexpr Vec2 kStomachAway{256, -411};
constexpr Vec2 kScannerAway{666, -294};
constexpr Vec2 kPickerAway{625, -169};
constexpr Vec2 kStomachTubeAway{670, -278};
constexpr Vec2 kStethoIn{589, 77};
constexpr Vec2 kStethoAway{589, -323};
constexpr Vec2 kStethoToolAway{332, -293};
constexpr Vec2 kSyrupAway{755, -248};
constexpr Vec2 kSpoonAway{547, -181};

constexpr float kComeIn = 0.5f;       // every panel or tool that slides in
// Equal to the last value of the weighing button's arming pulse, so the button returns to the size
// it had been pulsing around before the tap.
constexpr float kWeighedScale = 0.6f;
constexpr float kPressedScale = 0.45f;
// The glasses close-up is not slid in like the other panels: it grows to this scale where it
// stands and is later shrunk to 0 to close it.
constexpr float kZoomScale = 0.9f;
// The eye machine is scaled to the patient's own value while it sits on the eye and has to be
// brought back to this size before it goes home.
constexpr float kEyeMachineRestScale = 0.4f;
constexpr int kEyeOpenFrame = 200;    // the patient's pose while something works on its eye
constexpr int kCandyLimit = 2;        // the picker repeats while fewer than 3 drops came before: 4 in all

const StepPulse kSmallPulse{0.3f, 1.1f, 1.0f};

}  // namespace

// Gives out a reference to a row of the constant table, which lives as long as the program, so
// callers may keep it.
const Treatment3Patient& treatment3Patient(int charS) {
    return patientRowOf(kPatients, charS, "GamePlaySceneTreatment3");
}

// The layout's nodes the chain works on; the scene graph owns them all.
struct GamePlaySceneTreatment3::Nodes {
    // weigh() tests btnM for null before it touches the button, so a layout without it still gets
    // through the weighing sequence.
    engine::Node *weightMachine = nullptr, *btnM = nullptr, *table = nullptr;
    std::array<engine::Node*, 3> readings{};
    engine::Node *dummyEye = nullptr, *dummyTummy = nullptr, *dummyMouth = nullptr, *dummyScanner = nullptr,
                 *dummyCandy = nullptr;

    engine::Node *eyeDrops = nullptr, *eyeMachine = nullptr, *machineBtn = nullptr, *lensNo = nullptr;
    engine::Node *tube = nullptr, *redRemover = nullptr, *cloth = nullptr;
    // Kept as a Sprite because injectEye() swaps its texture twice while the tool is on the eye.
    engine::Sprite* injection = nullptr;
    engine::ParticleSystem *dropParticle = nullptr, *machineParticle = nullptr, *tubeParticle = nullptr,
                           *redParticle = nullptr, *clothParticle = nullptr;

    // On the chosen patient's rig.
    engine::ParticleSystem* tears = nullptr;
    // The eye's blinking part is switched through its opacity, 0 while the machine or the
    // injection is on the eye and 255 afterwards; its visible flag stays set.
    engine::Node *eyeBlink = nullptr, *eyeRedness = nullptr, *eyeShadow = nullptr;
    std::array<engine::Node*, 3> eyeDots{};
    engine::Sprite* rigGlasses = nullptr;

    // The close-up holds two versions of the glasses: five separate parts, revealed while the
    // child assembles them, and one whole sprite that replaces them when the last part is in.
    engine::Node* zoomInGlasses = nullptr;
    engine::Sprite* zoomGlasses = nullptr;
    std::array<engine::Node*, 5> zoomParts{};
    engine::Node* gridParts = nullptr;
    std::array<engine::Node*, 5> partsInGrid{};
    engine::Node* gridGlasses = nullptr;
    std::array<engine::Node*, 6> icons{};
    engine::Node* tickBtn = nullptr;
    engine::Node* glassesCopy = nullptr;

    // The stomach close-up carries the germs, the candies and the red spot, so moving this one
    // panel in or out takes them all along.
    engine::Node *scanner = nullptr, *zoomInStomach = nullptr, *redS = nullptr;
    engine::ParticleSystem *scannerParticle = nullptr, *germParticle = nullptr;
    std::array<engine::Node*, 4> germs{}, candies{};
    engine::Node *picker = nullptr, *stomachTube = nullptr;
    engine::ParticleSystem* dropParticleS = nullptr;

    engine::Node *stetho = nullptr, *stethoTool = nullptr, *syrup = nullptr, *spoon = nullptr,
                 *syrupInSpoon = nullptr;
    engine::ParticleSystem* syrupParticle = nullptr;
};

GamePlaySceneTreatment3::~GamePlaySceneTreatment3() = default;

// ------------------------------------------------------------------ build step

bool GamePlaySceneTreatment3::buildOwn() {
    // The order matters. The node table must exist before findNodes() fills it, the characters
    // must be built before findNodes() searches the patient's rig, and the steps come last because
    // they copy the node pointers into their descriptions: a pointer looked up later would not
    // reach them.
    n_ = std::make_shared<Nodes>();
    attachChain();
    buildCharacters(kRigs, false);  // the doctor is not in this room
    findNodes();
    settleNodes();
    declareSteps();
    return true;
}

void GamePlaySceneTreatment3::findNodes() {
    Nodes& n = *n_;
    engine::Node* root = layoutRoot();
    // Typed lookups under short names: the particle helpers and setTexture() need the derived
    // type, not a plain Node.
    auto particle = childAs<engine::ParticleSystem>;
    auto sprite = childAs<engine::Sprite>;

    n.weightMachine = child(root, "weightMachine");
    n.btnM = child(n.weightMachine, "btnM");
    // The layout counts from 1 and the array from 0, so reading 1 lands in slot 0. The patient's
    // number minus one therefore picks the patient's reading in weigh().
    for (int i = 0; i < 3; ++i) n.readings[size_t(i)] = child(n.weightMachine, numbered("reading", i + 1));
    n.table = child(root, "table");
    n.dummyEye = child(root, "dummyEye");
    n.dummyTummy = child(root, "dummyTummy");
    n.dummyMouth = child(root, "dummyMouth");
    n.dummyScanner = child(root, "dummyScanner");
    n.dummyCandy = child(root, "dummyCandy");

    n.eyeDrops = child(root, "eyeDrops");
    n.dropParticle = particle(n.eyeDrops, "dropParticle");
    n.eyeMachine = child(root, "eyeMachine");
    n.machineBtn = child(n.eyeMachine, "machineBtn");
    n.lensNo = child(n.eyeMachine, "lensNo");
    n.machineParticle = particle(n.eyeMachine, "machineParticle");
    n.tube = child(root, "tube");
    n.tubeParticle = particle(n.tube, "tubeParticle");
    n.redRemover = child(root, "redRemover");
    n.redParticle = particle(n.redRemover, "redParticle");
    n.injection = sprite(root, "injection2");
    n.cloth = child(root, "cloth");
    n.clothParticle = particle(n.cloth, "clothParticle");

    // Only the chosen patient's rig: the others carry nodes of the same names.
    engine::Node* face = child(child(patientNode(), "centreBone"), "faceBone");
    n.tears = particle(face, "tearsParticle");
    n.eyeBlink = child(face, "eyeBlinkBone");
    engine::Node* lens = child(face, "lensBone");
    n.eyeRedness = child(lens, "eyeRedness");
    for (int i = 0; i < 3; ++i) n.eyeDots[size_t(i)] = child(lens, numbered("eyeDot", i + 1));
    n.eyeShadow = child(face, "eyeShadow");
    n.rigGlasses = sprite(child(face, "glassesBone"), "glasses");

    n.zoomInGlasses = child(root, "zoomInGlasses");
    n.zoomGlasses = sprite(n.zoomInGlasses, "glasses");
    for (int i = 0; i < 5; ++i) n.zoomParts[size_t(i)] = child(n.zoomInGlasses, numbered("part", i + 1));
    n.gridParts = child(root, "gridParts");
    for (int i = 0; i < 5; ++i) n.partsInGrid[size_t(i)] = child(n.gridParts, numbered("partG", i + 1));
    n.gridGlasses = child(root, "gridGlasses");
    // Unlike the other numbered nodes, the icons are named from zero, "0" to "5", so the name
    // equals the index and no 1 is added.
    for (int i = 0; i < 6; ++i) n.icons[size_t(i)] = child(n.gridGlasses, std::to_string(i));
    n.tickBtn = child(n.gridGlasses, "tickBtn");
    n.glassesCopy = child(root, "dGlasses");

    n.scanner = child(root, "scanner");
    n.scannerParticle = particle(n.scanner, "scannerParticle");
    n.zoomInStomach = child(root, "zoomInStomach");
    for (int i = 0; i < 4; ++i) {
        n.germs[size_t(i)] = child(n.zoomInStomach, numbered("germ", i + 1));
        n.candies[size_t(i)] = child(n.zoomInStomach, numbered("candy", i + 1));
    }
    n.redS = child(n.zoomInStomach, "redS");
    n.germParticle = particle(n.zoomInStomach, "germParticle");
    n.picker = child(root, "picker2");
    n.stomachTube = child(root, "tubeS");
    n.dropParticleS = particle(n.stomachTube, "dropParticleS");

    n.stetho = child(root, "stetho");
    n.stethoTool = child(root, "stethoTool");
    n.syrup = child(root, "syrup");
    n.syrupParticle = particle(n.syrup, "syrupParticle");
    n.spoon = child(root, "spoon");
    n.syrupInSpoon = child(n.spoon, "syrupSppoon");
}

// Sets each state the sequences count on explicitly, including nodes that are to be visible, so
// the start does not depend on how the layout was saved. It needs the pointers from findNodes()
// and the patient's row.
void GamePlaySceneTreatment3::settleNodes() {
    Nodes& n = *n_;
    for (engine::Node* r : n.readings) visibleNow(r, false);
    visibleNow(n.table, false);
    visibleNow(n.lensNo, false);
    for (engine::ParticleSystem* p : {n.dropParticle, n.machineParticle, n.tubeParticle, n.redParticle,
                                      n.clothParticle, n.scannerParticle, n.germParticle, n.dropParticleS,
                                      n.syrupParticle})
        steps::stopSystem(p);
    // Stopped and hidden as well; examineEye() has to undo both, restarting the system and showing
    // the node, to make it appear.
    visibleNow(n.machineParticle, false);
    // The tears are the one particle system that runs from the start. They go on through the first
    // eye steps until injectEye() stops them at its second texture.
    steps::resetSystem(n.tears);
    visibleNow(n.eyeBlink, true);
    visibleNow(n.eyeRedness, true);
    for (engine::Node* d : n.eyeDots) visibleNow(d, true);
    visibleNow(n.eyeShadow, true);
    visibleNow(n.rigGlasses, false);
    for (engine::Node* p : n.zoomParts) visibleNow(p, false);
    for (engine::Node* p : n.partsInGrid) visibleNow(p, true);
    for (engine::Node* icon : n.icons) visibleNow(icon, true);
    visibleNow(n.tickBtn, false);
    // Hidden by opacity and not by the visible flag, because the scanner step lists these eight
    // nodes and the red spot as overlays to be revealed gradually. With the visible flag off,
    // raising the opacity would show nothing.
    for (auto* group : {&n.germs, &n.candies})
        for (engine::Node* g : *group) opacityNow(g, 0);
    opacityNow(n.redS, 0);
    visibleNow(n.dummyCandy, false);
    // Stays hidden until the last germ is gone; germsDone() shows it just before it slides in.
    visibleNow(n.picker, false);
    visibleNow(n.stomachTube, true);

    // One set of dummy nodes serves all three patients as drop and rub zones, so they have to be
    // moved onto this patient's body before any step tests a touch against them.
    const Treatment3Patient& p = patient();
    steps::positionNow(n.dummyEye, p.eye);
    steps::positionNow(n.dummyTummy, p.tummy);
    steps::positionNow(n.dummyMouth, p.mouth);
    steps::positionNow(n.dummyScanner, p.scanArea);

    // The timeline must exist before the stethoscope step is reached, since that step's callbacks
    // use it without a null test.
    stethoTimeline_ = engine::createTimeline(kStethoscopeFile);
    steps::start(n.stetho, stethoTimeline_.get());
}

// Describes the steps but arms none; introSequence() arms the first. The callbacks capture the
// scene and fetch the node table again when they run, because the local reference is gone by then.
// The named fields must keep the order in which the step description declares them, or the code
// does not compile.
void GamePlaySceneTreatment3::declareSteps() {
    Nodes& n = *n_;

    addStep(Weighing, {.name = "weighing",
                       .kind = StepKind::TimedTap,
                       .tool = n.btnM,
                       .toolSpace = PointSpace::Parent,
                       .arming = StepPulse{0.4f, 0.7f, 0.6f},
                       // One tap, one weighing: a second tap would run a second
                       // copy of the sequence on the machine.
                       .disarmOnTap = true,
                       .onDone = [this] { weigh(); }});

    // Its ending goes home without an away move: the eye drops stay on the table beside the eye
    // machine and are taken away in examineEye(), when the next pair of tools comes in.
    addStep(EyeDrops, {.name = "eye drops",
                       .kind = StepKind::Rub,
                       .tool = n.eyeDrops,
                       .target = n.dummyEye,
                       .home = kEyeDropsHome,
                       .arming = StepPulse{0.5f, 0.67f, 0.57f},
                       .release = StepPulse{0.5f, 0.67f, 0.57f},
                       .hintOffset = Vec2{-10, -60},
                       .loopSound = "sounds/drop.mp3",
                       .pose = ContactPose{180, 0},
                       .particles = {n.dropParticle},
                       .onDone = [this] {
                           finishAtHome(step(EyeDrops), true, true,
                                        {wait(0.5f), wait(1.0f), call([this] { arm(EyeMachine); })});
                       }});

    addStep(EyeMachine, {.name = "eye machine",
                         .kind = StepKind::Drop,
                         .tool = n.eyeMachine,
                         .target = n.dummyEye,
                         .home = kEyeMachineHome,
                         .arming = StepPulse{0.5f, 0.5f, 0.4f},
                         .release = StepPulse{0.5f, 0.67f, 0.57f},
                         .hintOffset = Vec2{-10, -60},
                         .onDone = [this] { eyeMachineOnEye(); }});

    // Works on the same node as the step before: the machine is first dropped on the eye and then
    // tapped there. It must be armed after eyeMachineOnEye() has brought the machine to its spot,
    // not before.
    addStep(EyeExamination, {.name = "eye examination",
                             .kind = StepKind::TimedTap,
                             .tool = n.eyeMachine,
                             .disarmOnTap = true,
                             .onDone = [this] { examineEye(); }});

    // The false in each overlay marks a node that starts visible and is to be rubbed away, here
    // the three dots on the eye. The scanner uses true for nodes that start at opacity 0 and are
    // to appear.
    addStep(Tube, {.name = "tube",
                   .kind = StepKind::Rub,
                   .tool = n.tube,
                   .target = n.dummyEye,
                   .home = kTubeHome,
                   .arming = kSmallPulse,
                   .release = kSmallPulse,
                   .hintOffset = Vec2{-10, -60},
                   .loopSound = "sounds/drop.mp3",
                   .pose = ContactPose{-90, 0},
                   .overlays = {{n.eyeDots[0], false}, {n.eyeDots[1], false}, {n.eyeDots[2], false}},
                   .particles = {n.tubeParticle},
                   .onDone = [this] {
                       finishAtHome(step(Tube), true, true,
                                    {wait(0.5f), wait(1.0f), call([this] { arm(RednessRemover); })});
                   }});

    addStep(RednessRemover, {.name = "redness remover",
                             .kind = StepKind::Rub,
                             .tool = n.redRemover,
                             .target = n.dummyEye,
                             .home = kRedRemoverHome,
                             .arming = StepPulse{0.5f, 0.5f, 0.4f},
                             .release = StepPulse{0.4f, 0.5f, 0.4f},
                             .hintOffset = Vec2{-10, -60},
                             .loopSound = "sounds/rub.mp3",
                             .overlays = {{n.eyeRedness, false}},
                             .particles = {n.redParticle},
                             .onDone = [this] {
                                 Nodes& n = *n_;
                                 // The list runs on the remover itself, so a plain moveTo moves
                                 // the remover while moveNodeTo moves some other node. The tube
                                 // leaves here too, because its own ending left it on the table.
                                 // The cloth comes in together with the injection although it is
                                 // used one step later.
                                 finishAtHome(step(RednessRemover), true, true,
                                              {wait(1.0f), moveTo(0.8f, kRedRemoverAway), wait(0.1f),
                                               moveNodeTo(n.tube, kComeIn, kTubeAway),
                                               moveNodeTo(n.cloth, kComeIn, kClothHome),
                                               moveNodeTo(n.injection, kComeIn, kInjectionHome), wait(0.5f),
                                               call([this] { arm(Injection); })});
                             }});

    addStep(Injection, {.name = "injection",
                        .kind = StepKind::Drop,
                        .tool = n.injection,
                        .target = n.dummyEye,
                        .home = kInjectionHome,
                        .arming = StepPulse{0.4f, 0.75f, 0.7f},
                        .release = StepPulse{0.4f, 0.75f, 0.7f},
                        .hintOffset = Vec2{-10, -60},
                        .onDone = [this] { injectEye(); }});

    addStep(Cloth, {.name = "cloth",
                    .kind = StepKind::Rub,
                    .tool = n.cloth,
                    .target = n.dummyEye,
                    .home = kClothHome,
                    .arming = kSmallPulse,
                    .release = kSmallPulse,
                    .hintOffset = Vec2{-10, -110},
                    .loopSound = "sounds/rub.mp3",
                    .overlays = {{n.eyeShadow, false}},
                    .particles = {n.clothParticle},
                    .onDone = [this] {
                        Nodes& n = *n_;
                        // The injection has rested at its home since its own step ended and leaves
                        // now with the cloth. The zoomed glasses grow before the parts panel
                        // slides in, so the place to drop a part is there before the parts can be
                        // dragged.
                        finishAtHome(step(Cloth), false, true,
                                     {wait(1.0f), moveTo(0.5f, kClothAway),
                                      moveNodeTo(n.injection, kComeIn, kInjectionAway), wait(0.5f),
                                      steps::scaleNodeTo(n.zoomInGlasses, kComeIn, kZoomScale), wait(0.5f), moveNodeTo(n.gridParts, kComeIn, kGridIn),
                                      call([this] { arm(GlassesParts); })});
                    }});

    std::vector<StepPart> parts;
    // Three arrays are joined by index: the part in the panel, its counterpart in the close-up and
    // the place the dragged part returns to. Index 0 joins "partG1", "part1" and the home (65.57,
    // 375.65). Reordering one array alone would let a part fill the wrong place.
    for (size_t i = 0; i < 5; ++i) parts.push_back({n.partsInGrid[i], n.zoomParts[i], kPartHomes[i]});
    addStep(GlassesParts, {.name = "glasses parts",
                           .kind = StepKind::Parts,
                           .target = n.zoomInGlasses,
                           .test = DropTest::FingerInZone,
                           .zoneSpace = PointSpace::Layer,
                           .hintOffset = Vec2{-10, -60},
                           .parts = parts,
                           .onDone = [this] { glassesPartsDone(); }});

    // The dragged node is a separate copy of the glasses and the icons are its sources. The two
    // displays are the close-up's glasses and the pair on the patient's face; the second stays
    // hidden until glassesChosen() shows it.
    addStep(GlassesChoice, {.name = "glasses choice",
                            .kind = StepKind::Choice,
                            .tool = n.glassesCopy,
                            .target = n.zoomInGlasses,
                            .test = DropTest::FingerInZone,
                            .zoneSpace = PointSpace::Parent,
                            .targets = std::vector<engine::Node*>(n.icons.begin(), n.icons.end()),
                            .tick = n.tickBtn,
                            .displays = {n.zoomGlasses, n.rigGlasses},
                            .onDone = [this] { glassesChosen(); }});

    // Nine nodes in all: four germs, four candies and the red spot. The later steps need them
    // revealed, as the germs are tapped, the candies picked and the red spot rubbed away.
    std::vector<StepOverlay> revealed;
    for (engine::Node* g : n.germs) revealed.push_back({g, true});
    for (engine::Node* c : n.candies) revealed.push_back({c, true});
    revealed.push_back({n.redS, true});
    addStep(Scanner, {.name = "scanner",
                      .kind = StepKind::Rub,
                      .tool = n.scanner,
                      .target = n.dummyScanner,
                      .home = kScannerHome,
                      .arming = kSmallPulse,
                      .release = kSmallPulse,
                      .hintOffset = Vec2{-10, -40},
                      .increment = 0.004,
                      .loopSound = "sounds/x-ray.mp3",
                      .overlays = revealed,
                      .particles = {n.scannerParticle},
                      .onDone = [this] { scannerDone(); }});

    addStep(Germs, {.name = "germs",
                    .kind = StepKind::TapCounter,
                    .arming = kSmallPulse,
                    .particles = {n.germParticle},
                    .targets = std::vector<engine::Node*>(n.germs.begin(), n.germs.end()),
                    .tapSound = "success_0.mp3",
                    .onDone = [this] { germsDone(); }});

    addStep(CandyPicker, {.name = "candy picker",
                          .kind = StepKind::CountedDrop,
                          .tool = n.picker,
                          .target = n.dummyCandy,
                          .home = kPickerHome,
                          .arming = StepPulse{0.4f, 1.1f, 1.0f},
                          .release = StepPulse{0.5f, 1.1f, 1.0f},
                          .hintOffset = Vec2{-20, -40},
                          .limit = kCandyLimit,
                          .onDrop = [this](int before) { candyDropped(before); },
                          .onDone = [this] { candiesDone(); }});

    // Rubs over the same hidden zone that took the candies, so the zone's place in the layout
    // affects both steps.
    addStep(StomachTube, {.name = "stomach tube",
                          .kind = StepKind::Rub,
                          .tool = n.stomachTube,
                          .target = n.dummyCandy,
                          .home = kStomachTubeHome,
                          .arming = StepPulse{0.4f, 0.67f, 0.57f},
                          .release = StepPulse{0.5f, 0.67f, 0.57f},
                          .hintOffset = Vec2{-5, -40},
                          .loopSound = "sounds/drop.mp3",
                          .overlays = {{n.redS, false}},
                          .particles = {n.dropParticleS},
                          .onDone = [this] {
                              Nodes& n = *n_;
                              finishAtHome(step(StomachTube), false, true,
                                           {wait(1.0f), moveTo(0.2f, kStomachTubeAway),
                                            moveNodeTo(n.zoomInStomach, kComeIn, kStomachAway), wait(1.0f),
                                            moveNodeTo(n.stetho, kComeIn, kStethoIn),
                                            moveNodeTo(n.stethoTool, kComeIn, kStethoToolHome),
                                            call([this] { arm(Stethoscope); })});
                          }});

    // The dragged tool and the node with the beating picture are different nodes. Contact loops
    // "beat" and a release pauses it on its current frame, so the end has to rewind it to frame 0,
    // or the picture would leave frozen in the middle of a beat.
    addStep(Stethoscope, {.name = "stethoscope",
                          .kind = StepKind::Rub,
                          .tool = n.stethoTool,
                          .target = n.dummyTummy,
                          .home = kStethoToolHome,
                          .arming = StepPulse{0.4f, 0.48f, 0.4f},
                          .release = StepPulse{0.4f, 0.48f, 0.4f},
                          .hintOffset = Vec2{-10, -110},
                          .increment = 0.009,
                          .loopSound = "stethoscope.mp3",
                          .onContact = [this] { stethoTimeline_->play("beat", true); },
                          .onRelease = [this] { stethoTimeline_->pause(); },
                          .onDone = [this] {
                              Nodes& n = *n_;
                              stethoTimeline_->gotoFrameAndPause(0);
                              finishAtHome(step(Stethoscope), false, false,
                                           {wait(1.3f), moveTo(0.5f, kStethoToolAway),
                                            moveNodeTo(n.stetho, kComeIn, kStethoAway),
                                            moveNodeTo(n.syrup, kComeIn, kSyrupHome),
                                            moveNodeTo(n.spoon, kComeIn, kSpoonHome), wait(0.5f),
                                            call([this] { arm(Syrup); })});
                          }});

    // The target is the spoon, which is the tool of the next step. It has to be lying at its home
    // while the syrup is poured, so the stethoscope's ending brings both in before this step is
    // armed.
    addStep(Syrup, {.name = "syrup",
                    .kind = StepKind::Rub,
                    .tool = n.syrup,
                    .target = n.spoon,
                    .home = kSyrupHome,
                    .arming = StepPulse{0.5f, 0.6f, 0.5f},
                    .release = StepPulse{0.5f, 0.6f, 0.5f},
                    .hintOffset = Vec2{-10, -100},
                    .loopSound = "sounds/pouring-sound.mp3",
                    .pose = ContactPose{0, 100},
                    .overlays = {{n.syrupInSpoon, true}},
                    .particles = {n.syrupParticle},
                    .onDone = [this] {
                        finishAtHome(step(Syrup), false, true,
                                     {wait(1.0f), moveTo(0.2f, kSyrupAway), wait(0.5f), call([this] { arm(Spoon); })});
                    }});

    addStep(Spoon, {.name = "spoon",
                    .kind = StepKind::Drop,
                    .tool = n.spoon,
                    .target = n.dummyMouth,
                    .home = kSpoonHome,
                    .arming = StepPulse{0.5f, 0.6f, 0.5f},
                    .release = StepPulse{0.5f, 0.6f, 0.5f},
                    .hintOffset = Vec2{-10, -50},
                    .onDone = [this] { feedSpoon(); }});

    // These lists give the order in which touches are offered to the steps, not the order of play:
    // the stomach tube comes last here although it is used before the stethoscope. A new step
    // needs an entry here besides its addStep() call.
    beganOrder_ = order({Weighing, EyeDrops, EyeMachine, EyeExamination, Tube, RednessRemover, Injection, Cloth,
                         GlassesParts, GlassesChoice, Scanner, Germs, CandyPicker, Stethoscope, Syrup, Spoon,
                         StomachTube});
    // Fourteen of the seventeen steps: the weighing, the eye examination and the germs are taps,
    // so they have nothing to drag or release.
    movedOrder_ = order({EyeDrops, EyeMachine, Tube, RednessRemover, Injection, Cloth, GlassesParts, GlassesChoice,
                         Scanner, Stethoscope, Syrup, Spoon, CandyPicker, StomachTube});
    endedOrder_ = movedOrder_;
}

// ----------------------------------------------------------------------- intro

void GamePlaySceneTreatment3::introSequence() {
    // The weighing is armed half a second after the machine's slide. The cry loop below does not
    // wait for any of this, since run() just queues the sequence.
    run(this, {wait(kIntroLead), moveNodeTo(n_->weightMachine, kComeIn, kWeightMachineIn), wait(0.5f),
               call([this] { arm(Weighing); })});
    rewards_.startCryLoop();
}

// ------------------------------------------------------------------- the steps

void GamePlaySceneTreatment3::finishAtHome(ToolStep& s, bool resume, bool happy,
                                           std::vector<engine::FiniteTimeAction*> rest) {
    // The callback makes the closing signals and `rest` continues the chain. `resume` is set by
    // the eye steps, after which the patient's paused timeline has to go on; `happy` is false for
    // the stethoscope alone, which gets the cue without the happy animation. The call that arms
    // the next step belongs at the end of `rest`.
    finishOnTool(s, s.home,
                 [this, resume, happy] {
                     if (resume) patientTimeline()->resume();
                     chain_.completionCue();
                     if (happy) happyAni();
                 },
                 std::move(rest));
}

void GamePlaySceneTreatment3::weigh() {
    Nodes& n = *n_;
    playEffect("pick.mp3", false);
    if (n.btnM) {
        // Any action still running on the button must stop first, otherwise it would overwrite the
        // pressed scale in the next frame.
        n.btnM->stopAllActions();
        n.btnM->setScale(kPressedScale);
    }
    playEffect("x-ray.mp3", true);
    // Relies on a patient number of 1 to 3: patient 1 reads slot 0 and patient 3 slot 2. A 0 would
    // wrap to a huge index when converted to size_t.
    engine::Node* reading = n.readings[size_t(handOver() - 1)];
    // Capturing n by reference is valid after this method has returned, because it refers to the
    // table held by n_ and not to a local object. Counted from the reading, the cue comes after
    // 1.5 + 0.4 + 0.5 = 2.4 s and the table appears after another 2.3 s, at 4.7 s.
    run(n.weightMachine, {wait(kWeighingTime), call([this, &n, reading] {
                              if (n.btnM) n.btnM->setScale(kWeighedScale);
                              stopAllEffect();
                              visibleNow(reading, true);
                          }),
                          wait(1.5f), moveTo(0.4f, kWeightMachineDown), wait(0.5f),
                          call([this] { chain_.completionCue(); }), wait(1.0f), moveTo(0.8f, kWeightMachineAway),
                          wait(0.5f), call([&n] {
                              visibleNow(n.table, true);
                              // Started from a call and not listed as a step of the sequence, so
                              // the eye drops and the eye machine slide in at the same time.
                              startMove(n.eyeDrops, kEyeDropsHome, kComeIn);
                          }),
                          moveNodeTo(n.eyeMachine, kComeIn, kEyeMachineHome), wait(0.5f),
                          call([this] { arm(EyeDrops); })});
}

void GamePlaySceneTreatment3::eyeMachineOnEye() {
    Nodes& n = *n_;
    // Freezes the patient with its eye open. Neither this method nor examineEye() resumes the
    // timeline; the ending of the tube step does.
    patientTimeline()->gotoFrameAndPause(kEyeOpenFrame);
    opacityNow(n.eyeBlink, 0);
    const Treatment3Patient& p = patient();
    // The machine reaches the eye in 0.4 s, takes the patient's scale in 0.3 s and rests for 0.7
    // s, so the cue comes at 1.4 s and the tap is armed at 1.9 s. The hint is placed from the
    // machine's position at that moment, which is why it is read inside the call and not when the
    // sequence is built.
    run(n.eyeMachine, {moveTo(0.4f, p.eyeMachineSpot), scaleTo(0.3f, p.eyeMachineScale), wait(0.7f),
                       call([this, &n] {
                           opacityNow(n.eyeBlink, 255);
                           chain_.completionCue();
                       }),
                       wait(0.5f), call([this, &n] {
                           chain_.hint().showAt(n.eyeMachine->getPosition() + Vec2{-10, -20});
                           arm(EyeExamination);
                       })});
}

void GamePlaySceneTreatment3::examineEye() {
    Nodes& n = *n_;
    // Touches stay off for the whole examination and the change of tools, and come back in the
    // same call that arms the tube. An early exit from the sequence would leave the scene deaf.
    disableSceneTouch();
    // Has to come before the new sequence is run on this node, since stopping its actions
    // afterwards would end that sequence too.
    steps::stopAll(n.eyeMachine);
    chain_.hint().hide();
    playEffect("x-ray.mp3", true);
    steps::resetSystem(n.machineParticle);
    visibleNow(n.machineParticle, true);
    // One round takes 1.5 s: 0.5 s to grow to a height of 1.2, a pause of 0.5 s and 0.5 s to
    // shrink to 0.84, with the width kept at 1.12. It repeats without end, so it must be stopped
    // by hand when the examination time is over.
    steps::start(n.machineBtn, steps::forever(steps::seq(
                                   {scaleTo(0.5f, 1.12f, 1.2f), wait(0.5f), scaleTo(0.5f, 1.12f, 0.84f)})));
    // The machine shrinks before it moves home, so it does not cross the screen at the size it had
    // on the eye. The cue comes 0.2 + 0.4 + 0.5 = 1.1 s after the examination ends, and the drops
    // start to leave 2.3 s later.
    run(n.eyeMachine, {wait(kExaminationTime), call([this, &n] {
                           steps::stopAll(n.machineBtn);
                           visibleNow(n.lensNo, true);
                           stopAllEffect();
                           steps::stopSystem(n.machineParticle);
                           visibleNow(n.machineParticle, false);
                       }),
                       scaleTo(0.2f, kEyeMachineRestScale), moveTo(0.4f, kEyeMachineHome), wait(0.5f),
                       call([this] { chain_.completionCue(); }), wait(1.0f), moveTo(0.8f, kEyeMachineAway),
                       wait(0.5f), moveNodeTo(n.eyeDrops, kComeIn, kEyeDropsAway),
                       moveNodeTo(n.tube, kComeIn, kTubeHome), moveNodeTo(n.redRemover, kComeIn, kRedRemoverHome),
                       wait(0.5f), call([this] {
                           arm(Tube);
                           enableSceneTouch();
                       })});
}

void GamePlaySceneTreatment3::injectEye() {
    Nodes& n = *n_;
    patientTimeline()->gotoFrameAndPause(kEyeOpenFrame);
    opacityNow(n.eyeBlink, 0);
    engine::Sprite* injection = n.injection;
    // Does the work of finishAtHome() itself, because the textures must change while the tool is
    // on the eye. The first change comes at 0.4 + 0.7 = 1.1 s, the second at 1.9 s, and at 3.1 s
    // the tool is home and the patient's timeline resumes. The cloth is armed at 3.6 s; it is
    // already on the table.
    run(injection, {moveTo(0.4f, patient().injectionSpot), wait(0.7f),
                    call([injection] { injection->setTexture("scenes/treatment2/inj/1.png"); }), wait(0.8f),
                    call([injection, &n] {
                        injection->setTexture("scenes/treatment2/inj/2.png");
                        steps::stopSystem(n.tears);
                    }),
                    wait(0.8f), moveTo(0.4f, kInjectionHome), call([this, &n] {
                        opacityNow(n.eyeBlink, 255);
                        chain_.completionCue();
                        patientTimeline()->resume();
                        happyAni();
                    }),
                    wait(0.5f), call([this] { arm(Cloth); })});
}

void GamePlaySceneTreatment3::glassesPartsDone() {
    Nodes& n = *n_;
    // The whole glasses appear in the same call that hides the five parts, so the close-up is not
    // seen empty between them.
    visibleNow(n.zoomGlasses, true);
    for (engine::Node* p : n.zoomParts) visibleNow(p, false);
    run(this, {moveNodeTo(n.gridParts, kComeIn, kGridPartsAway), call([this] { cueAndHappy(); }), wait(0.5f),
               moveNodeTo(n.gridGlasses, kComeIn, kGridIn), wait(0.5f), call([this] { arm(GlassesChoice); })});
}

void GamePlaySceneTreatment3::glassesChosen() {
    Nodes& n = *n_;
    startMove(n.gridGlasses, kGridGlassesAway, 0.2f);
    // The glasses on the face appear once the close-up has shrunk to nothing, 1.0 s after the
    // choice, so the two are not seen together. The choice panel leaves meanwhile in a move of its
    // own, which does not delay this sequence.
    run(n.zoomInGlasses, {call([this] { cueAndHappy(); }), wait(0.5f), scaleTo(0.5f, 0),
                          steps::showNode(n.rigGlasses), wait(0.8f),
                          moveNodeTo(n.zoomInStomach, kComeIn, kStomachIn),
                          moveNodeTo(n.scanner, kComeIn, kScannerHome), call([this] { arm(Scanner); })});
}

void GamePlaySceneTreatment3::scannerDone() {
    // The scanner leaves directly from where it was released, without going home first. The cue
    // comes at 0.4 s and the germs can be tapped from 1.7 s.
    run(n_->scanner, {moveTo(0.2f, kScannerAway), wait(0.2f), call([this] { cueAndHappy(); }), wait(1.3f),
                      call([this] { arm(Germs); })});
}

void GamePlaySceneTreatment3::germsDone() {
    Nodes& n = *n_;
    // The picker appears 1.4 + 0.8 = 2.2 s after the last germ. Its slide is only started, not
    // waited for, so it is armed while still on its way in.
    run(n.zoomInStomach, {call([this] { cueAndHappy(); }), wait(1.4f), wait(0.8f), call([&n] {
                              visibleNow(n.picker, true);
                              startMove(n.picker, kPickerHome, kComeIn);
                          }),
                          call([this] {
                              arm(CandyPicker);
                              enableSceneTouch();
                          })});
}

void GamePlaySceneTreatment3::candyDropped(int before) {
    // `before` is the number of drops already counted, so the first drop, with 0, plays "pick"
    // number 1 and the fourth, with 3, plays number 4.
    secondLayoutTimeline()->play(numbered("pick", before + 1), false);
    // The drop is counted 2.8 s later, after the time given to the picking animation, and the
    // count decides whether the picker repeats or the step ends. Stopping the picker's actions in
    // between would lose the count and leave the step waiting.
    run(n_->picker, {wait(2.0f), wait(0.8f), call([this] { chain_.countDrop(step(CandyPicker)); })});
}

// Called through the count in candyDropped(), so the last picking animation has had its 2.8 s.
// Everything here happens in one call: the picker vanishes at once and the stomach tube is armed
// as its slide begins.
void GamePlaySceneTreatment3::candiesDone() {
    Nodes& n = *n_;
    startMove(n.picker, kPickerAway, kComeIn);
    visibleNow(n.picker, false);
    chain_.completionCue();
    startMove(n.stomachTube, kStomachTubeHome, kComeIn);
    arm(StomachTube);
}

void GamePlaySceneTreatment3::feedSpoon() {
    Nodes& n = *n_;
    // The syrup vanishes 1.9 s in, after "eat" has had 1.5 s. "eat" plays once and replaces the
    // running animation, so "ani1" must be started again or the patient would stand still. No step
    // is armed at the end: at 4.1 s the control passes to the end sequence of the rewards.
    run(n.spoon, {moveTo(0.4f, patient().spoonSpot), call([this] { patientTimeline()->play("eat", false); }),
                  wait(1.5f), steps::hideNode(n.syrupInSpoon),
                  call([this] { patientTimeline()->play("ani1", true); }), wait(0.2f),
                  call([this] { chain_.completionCue(); }), moveTo(0.2f, kSpoonHome), wait(0.8f),
                  moveTo(0.2f, kSpoonAway), wait(0.8f), call([this] { rewards_.endSequenceWithPulse(); })});
}
