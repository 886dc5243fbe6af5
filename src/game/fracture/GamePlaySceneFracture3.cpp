/*
 * Runs one patient through a chain of care steps, from the thermometer to the gas mask, where the
 * end of one step brings in the next tool and arms it. The build step finds the layout's nodes,
 * puts them in their starting state, fits the zones to the chosen patient and declares the steps;
 * the intro then arms the first one. From there control passes through the steps' onDone
 * callbacks, which play timed sequences ending in arm(). The callbacks share one Nodes block by
 * reference, so it has to be filled before the steps are declared and must stay in place while
 * they can run.
 */
#include "game/fracture/GamePlaySceneFracture3.h"

#include <array>
#include <string>
#include <vector>

#include "engine/particle/ParticleSystem.h"
#include "engine/platform/Random.h"
#include "engine/scene/Sprite.h"
#include "engine/timeline/LayoutLoader.h"
#include "engine/timeline/Timeline.h"

namespace {

using engine::Vec2;
using namespace steps;

// One row per patient, filled by position, so the values must keep the order of the struct's
// fields. The rows stand in the same order as the patient rigs in kRigs. The lone bool says where
// the bandage hangs: true for hippo and lion (on the leg bone), false for monkey.
constexpr Fracture3Patient kPatients[] = {
    {"hippo", {304, 408}, {305, 452}, 0.43f, {436, 76}, {460, 204}, {592, 364}, {223, 350}, {250, 320},
     {545, 335}, {186, 254}, 0.9f, "scenes/fracture3/nose/0.png", true, "rabbitEff1.mp3"},
    {"lion", {304, 408}, {371, 465}, 0.28f, {418, 110}, {460, 204}, {538, 242}, {368, 400}, {334, 375},
     {479, 232}, {371, 311}, 0.48f, "scenes/fracture3/nose/1.png", true, "dogW1.mp3"},
    {"monkey", {460, 421}, {453, 423}, 0.23f, {344, 84}, {460, 204}, {461, 253}, {452, 384}, {429, 391},
     {479, 232}, {454, 296}, 0.45f, "scenes/fracture3/nose/2.png", false, "Cat-meow1.mp3"},
};

// The doctor comes first, then the patients in the order of kPatients, so a patient's number from
// 1 to 3 is also the index of its rig here.
constexpr std::array<const char*, 4> kRigs{"char_doctor.csb", "char_hippo_R_0.csb", "char_lion_R_0.csb",
                                           "char_monkey_R_0.csb"};
constexpr const char* kIdle = "breathHeavy";

// Homes of the tools (where they rest while armed and go back on a release).
constexpr Vec2 kThermometerHome{320, 40};
// Measured in the bowl's space, because the remover is a child of the bowl. The same holds for
// kRedRemoverAway: the remover drops by 400 inside the bowl (124 to -276) while the bowl itself
// drops by 400 (66 to -334).
constexpr Vec2 kRedRemoverHome{119, 124};  // in the bowl
constexpr Vec2 kBpToolHome{642, 53};
constexpr Vec2 kStethoToolHome{323, 99};
constexpr Vec2 kInjectionHome{438, 9};
constexpr Vec2 kTissueHome{536, 105};
constexpr Vec2 kSprayHome{740, 98};
constexpr Vec2 kNoseCleanerHome{505, 51};
constexpr Vec2 kRedRemover2Home{259, 65};
constexpr Vec2 kScannerHome{655, 66};
constexpr Vec2 kMaskHome{456, 13};
// Glasses parts, in the space of "gridParts".
constexpr Vec2 kPartHomes[] = {{65.92f, 340.67f}, {65.92f, 212.36f}, {65.92f, 84.05f},
                               {60.97f, 355.95f}, {60.97f, 230.1f},  {68.82f, 121.52f}};
// One entry per part, in step with kPartHomes. Each value is the index of the first part of its
// group: parts 0 to 2 carry 0, parts 3 and 4 carry 3, part 5 carries 5. Moving a part to another
// group means changing both tables together.
constexpr int kPartRevealAt[] = {0, 0, 0, 3, 3, 5};

// Where panels and props come in and go.
constexpr Vec2 kThermoScreenIn{631, 77};
constexpr Vec2 kThermoScreenAway{631, -323};
constexpr Vec2 kThermometerAway{320, -360};
constexpr Vec2 kBowlIn{508, 66};
constexpr Vec2 kBowlAway{508, -334};
constexpr Vec2 kRedRemoverAway{119, -276};
constexpr Vec2 kStethoIn{589, 15};
constexpr Vec2 kStethoAway{589, -385};
constexpr Vec2 kStethoToolAway{332, -293};
constexpr Vec2 kTissueBoxIn{533, 78};
constexpr Vec2 kTissueBoxAway{533, -322};
constexpr Vec2 kTissueAway{349, -250};
constexpr Vec2 kSprayAway{740, -302};
constexpr Vec2 kNoseCleanerAway{505, -349};
constexpr Vec2 kRedRemover2Away{259, -335};
constexpr Vec2 kStomachIn{191, 109};
constexpr Vec2 kStomachAway{191, -291};
constexpr Vec2 kScannerAway{655, -334};
constexpr Vec2 kGridAway{-365, 328};
constexpr Vec2 kMaskAway{456, -487};

// Full size of the nose close-up: the end of the tissue step scales it up to this, and the end of
// the second redness remover scales it back to 0.
constexpr float kNoseZoom = 0.7f;
constexpr int kShotFrame = 300;  // the injection animation's rest frame
constexpr int kBpTick = 3;
constexpr int kInjectionTick = 2;

const StepPulse kThermometerPulse{0.4f, 0.5f, 0.43f};
const StepPulse kStethoPulse{0.4f, 0.48f, 0.4f};
const StepPulse kSprayPulse{0.4f, 0.77f, 0.7f};
const StepPulse kRedRemover2Pulse{0.4f, 0.68f, 0.6f};
// Not an arming or release pulse like those above. The spray's onContact reads its duration, up
// and down for each insect, so the insects quiver quickly while the spray touches the nose.
const StepPulse kInsectPulse{0.1f, 1.85f, 1.75f};

// Nodes the build step looks up and leaves as the layout has them.
constexpr SpareNode kSpares[] = {
    {"", "touchLoc"},      {"", "scissor"},        {"", "dummyRibbon"},  {"", "riboon_cut"},
    {"", "picker"},        {"picker", "wood"},     {"", "basket"},       {"basket", "wood_0"},
    {"", "dummyBees"},     {"", "honeyTool"},      {"", "bees"},         {"", "earCleaner"},
    {"", "zoomInEar"},     {"", "dummyEar"},       {"zoomInEar", "dustEar"}, {"", "dummyEye"},
    {"", "eyeDrops"},      {"", "eyeMachine"},     {"eyeMachine", "machineBtn"}, {"", "tube"},
    {"", "cloth"},         {"", "dGlasses"},       {"", "spoon"},        {"", "syrup"},
    {"", "dummyMouth"},    {"spoon", "syrupSppoon"}, {"zoomInGlasses", "glasses"},
};
// Their particles, stopped by the build step.
constexpr SpareNode kSpareParticles[] = {
    {"", "scissorParticle"}, {"dustEar", "earParticle"}, {"eyeDrops", "dropParticle"},
    {"eyeMachine", "machineParticle"}, {"tube", "tubeParticle"}, {"cloth", "clothParticle"},
    {"syrup", "syrupParticle"},
};

}  // namespace

// Gives a reference into the constant table, so callers may keep it as long as they like; the rows
// are shared and never change.
const Fracture3Patient& fracture3Patient(int charS) {
    return patientRowOf(kPatients, charS, "GamePlaySceneFracture3");
}

// The layout's nodes the chain works on; the scene graph owns them all.
struct GamePlaySceneFracture3::Nodes {
    // The pointers start as null and stay so when a lookup finds nothing. Code that calls a method
    // directly on one of these nodes tests it first; keep that habit when adding a use.
    engine::Node *dumy = nullptr, *btns = nullptr;
    engine::Node *thermometer = nullptr, *thermoBar = nullptr, *thermoScreen = nullptr, *thermoDummy = nullptr;
    engine::Sprite* temperature = nullptr;
    engine::Node *bowl = nullptr, *bowlUpper = nullptr, *redRemover = nullptr;
    engine::Node *bpTool = nullptr, *dummyBp = nullptr, *device = nullptr;
    engine::Node *stetho = nullptr, *stethoTool = nullptr, *dummyTummy = nullptr;
    // Two separate nodes stand for the injection: "injection" is the one tapped and dragged,
    // "shot" is the animation at work that takes its place after the drop. The three zones match
    // the three patients, and a game uses one of them.
    engine::Node *injection = nullptr, *arrow = nullptr, *shot = nullptr;
    std::array<engine::Node*, 3> injectionZones{};
    engine::Node *dummyNose = nullptr, *tissueBox = nullptr, *tissue = nullptr, *zoomInNose = nullptr,
                 *dustNose = nullptr, *rednessNose = nullptr;
    // Kept as a Sprite because placePatient swaps its texture for the patient's own nose picture.
    engine::Sprite* nose = nullptr;
    std::array<engine::Node*, 3> insects{};
    engine::Node *spray = nullptr, *noseCleaner = nullptr, *redRemover2 = nullptr;
    engine::ParticleSystem *sprayParticle = nullptr, *redParticle2 = nullptr;
    engine::Node *dummyScanner = nullptr, *scanner = nullptr, *zoomInStomach = nullptr;
    engine::ParticleSystem *scannerParticle = nullptr, *germParticle = nullptr;
    std::array<engine::Node*, 4> germs{};
    Glasses glasses;
    engine::Node *gridGlasses = nullptr, *tickBtn = nullptr;
    std::array<engine::Node*, 6> choices{};
    engine::Node* mask = nullptr;
    engine::ParticleSystem* maskParticle = nullptr;

    // On the chosen patient's rig.
    engine::ParticleSystem* tears = nullptr;
    // Filled by placePatient rather than findNodes, since these belong to the rig and not to the
    // layout.
    engine::Node *eyeBlink = nullptr, *eyeRedness = nullptr, *eyeShadow = nullptr, *rigGlasses = nullptr,
                 *bandage = nullptr;
    std::array<engine::Node*, 3> eyeDots{};
};

// The step callbacks and sequences hold plain references into *n_, so none of them may run once
// this object is gone.
GamePlaySceneFracture3::~GamePlaySceneFracture3() = default;

// Null before the build step has run, and also when the patient's rig has no such node, so callers
// must test the result.
engine::Node* GamePlaySceneFracture3::bandage() const { return n_ ? n_->bandage : nullptr; }

// ------------------------------------------------------------------ build step

bool GamePlaySceneFracture3::buildOwn() {
    // The order below matters. The block must exist before the lookups fill it, and the characters
    // must be built before placePatient searches the patient's rig. The steps come last because
    // they copy node pointers such as n.eyeRedness into their settings at declaration: a pointer
    // filled in later would reach them as null.
    n_ = std::make_shared<Nodes>();
    attachFractureChain();
    findNodes();
    settleNodes();
    buildCharacters(kRigs, true, kIdle);
    placePatient();
    declareSteps();
    // Reported even when some lookups found nothing; a missing node does not stop the build.
    return true;
}

// Only looks nodes up; their state is set in settleNodes. Many are searched under a particular
// parent, so moving a node in the layout means changing its lookup here.
void GamePlaySceneFracture3::findNodes() {
    Nodes& n = *n_;
    engine::Node* root = layoutRoot();
    auto particle = childAs<engine::ParticleSystem>;
    auto sprite = childAs<engine::Sprite>;

    n.dumy = child(root, "dumy");
    n.btns = child(root, "btns");
    n.stetho = child(root, "stetho");
    n.injection = child(root, "injection");
    n.arrow = child(n.injection, "arrow");
    child(n.injection, "syringe");
    n.shot = child(root, "FileNode_1");
    // Names count from 1 and the array from 0, so zone 1 lands at index 0. The injection step
    // relies on this when it picks its zone with handOver() - 1. The germs and insects are shifted
    // in the same way.
    for (int i = 0; i < 3; ++i) n.injectionZones[size_t(i)] = child(root, numbered("dummyInj", i + 1));
    n.device = child(root, "bloodPressure");

    n.bowl = child(root, "bowl");
    n.bowlUpper = child(n.bowl, "bowlUpper");
    n.redRemover = child(n.bowl, "redRemover");
    n.dummyScanner = child(root, "dummyScanner");
    n.scanner = child(root, "scanner");
    n.zoomInStomach = child(root, "zoomInStomach");
    n.germParticle = particle(n.zoomInStomach, "germParticle");
    n.scannerParticle = particle(n.scanner, "scannerParticle");
    for (int i = 0; i < 4; ++i) n.germs[size_t(i)] = child(n.zoomInStomach, numbered("germ", i + 1));
    n.dummyBp = child(root, "dummyBp");
    n.bpTool = child(root, "bpTool");

    n.glasses = findGlasses();
    n.gridGlasses = child(root, "gridGlasses");
    n.tickBtn = child(n.gridGlasses, "tickBtn");
    // Unlike the numbered nodes above, the choices are named from "0" to "5", so name and index
    // agree.
    for (int k = 0; k < 6; ++k) n.choices[size_t(k)] = child(n.gridGlasses, std::to_string(k));
    n.stethoTool = child(root, "stethoTool");
    n.dummyTummy = child(root, "dummyTummy");

    n.thermometer = child(root, "thermometer");
    n.thermoBar = child(n.thermometer, "thermoBar");
    n.thermoScreen = child(root, "thermoScreen");
    n.temperature = sprite(n.thermoScreen, "temprature");
    n.thermoDummy = child(root, "thermoDummy");
    n.dummyNose = child(root, "dummyNose");
    n.tissueBox = child(root, "tissueBox");
    n.tissue = child(root, "tissue");
    n.zoomInNose = child(root, "zoomInNose");
    n.dustNose = child(n.zoomInNose, "dustNose");
    n.nose = sprite(n.zoomInNose, "nose");
    n.rednessNose = child(n.zoomInNose, "rednessNose");
    n.spray = child(root, "spray");
    n.sprayParticle = particle(n.spray, "sprayParticle");
    n.redRemover2 = child(root, "redRemover2");
    n.noseCleaner = child(root, "noseCleaner");
    n.redParticle2 = particle(n.redRemover2, "redParticle2");
    for (int i = 0; i < 3; ++i) n.insects[size_t(i)] = child(n.zoomInNose, numbered("insect", i + 1));
    n.mask = child(root, "mask");
    n.maskParticle = particle(n.mask, "maskParticle");

    lookUpSpares(kSpares, kSpareParticles);
}

// Puts the layout in the state the first step expects. It runs before the patient's rig is
// searched, so it must not touch the rig's nodes, which are still null here.
void GamePlaySceneFracture3::settleNodes() {
    Nodes& n = *n_;
    settleToolPanel(n.btns);
    stethoTimeline_ = engine::createTimeline("stethoScope_4.csb");
    injectionTimeline_ = engine::createTimeline("injection.csb");
    injectionTimeline2_ = engine::createTimeline("injection.csb");
    shotTimeline_ = engine::createTimeline("injection_0.csb");
    // A timeline moves the node it is run on, so this has to happen before the stethoscope step
    // plays "beat".
    if (n.stetho) n.stetho->runAction(stethoTimeline_.get());
    if (n.injection) {
        n.injection->runAction(injectionTimeline_.get());
        n.injection->runAction(injectionTimeline2_.get());
    }
    if (n.shot) {
        n.shot->runAction(shotTimeline_.get());
        // Held at its rest frame and hidden until inject() shows it and plays the animation that
        // belongs to the patient.
        shotTimeline_->gotoFrameAndPause(kShotFrame);
        n.shot->setVisible(false);
    }
    // Hidden from view, yet still in use: one of these is the drop target of the injection step.
    for (engine::Node* zone : n.injectionZones) visibleNow(zone, false);
    buildBloodPressure(n.device, n.dumy);

    // The emitters start silent. Those listed under a step's particles belong to its rub; the
    // others are handed to the scanner and mask helpers.
    stopParticles({n.germParticle, n.scannerParticle, n.sprayParticle, n.redParticle2, n.maskParticle});
    // The rim is drawn above the remover (11 over 10), so the tool looks as if it stands inside
    // the bowl. Picking it up swaps the two numbers, and putting it back restores them.
    zNow(n.bowlUpper, 11);
    zNow(n.redRemover, 10);
    // Present but fully transparent: the scanner fades them in, which is why they are not hidden
    // with setVisible.
    for (engine::Node* g : n.germs) opacityNow(g, 0);
    visibleNow(n.tickBtn, false);
    settleGlasses(n.glasses);
    for (engine::Node* choice : n.choices) visibleNow(choice, true);
    // Stays hidden until the player picks it from the box; the tissue step's onPick shows it.
    visibleNow(n.tissue, false);
    for (engine::Node* insect : n.insects) visibleNow(insect, true);
}

// Fits the scene to the chosen patient: the starting look of the face comes first, then the
// layout's zones and close-ups are moved to the points in the patient's row.
void GamePlaySceneFracture3::placePatient() {
    Nodes& n = *n_;
    // Only the chosen patient's rig: the others carry nodes of the same names.
    engine::Node* centre = child(patientNode(), "centreBone");
    engine::Node* face = child(centre, "faceBone");
    n.tears = childAs<engine::ParticleSystem>(face, "tearsParticle");
    n.eyeBlink = child(face, "eyeBlinkBone");
    n.eyeRedness = child(face, "eyeRedness");
    engine::Node* lens = child(face, "lensBone");
    for (int i = 0; i < 3; ++i) n.eyeDots[size_t(i)] = child(lens, numbered("eyeDot", i + 1));
    n.eyeShadow = child(face, "eyeShadow");
    n.rigGlasses = child(child(face, "glassesBone"), "glasses");
    // The tears run from here on, through all the earlier steps, until the finished tissue rub
    // stops them.
    if (n.tears) n.tears->resetSystem();
    visibleNow(n.eyeBlink, true);
    // Visible from the start, since the first redness remover has to rub it away.
    visibleNow(n.eyeRedness, true);
    for (engine::Node* d : n.eyeDots) visibleNow(d, false);
    visibleNow(n.eyeShadow, false);
    visibleNow(n.rigGlasses, false);

    const Fracture3Patient& p = patient();
    // The zones belong to the layout and are the same nodes for each patient; moving them here,
    // before the steps are declared, is what lets one set of steps serve three faces.
    positionNow(n.thermoDummy, p.thermoZone);
    positionNow(n.device, p.device);
    positionNow(n.dummyBp, p.bpZone);
    positionNow(n.dummyTummy, p.tummy);
    positionNow(n.dummyNose, p.nose);
    positionNow(n.zoomInNose, p.noseZoom);
    positionNow(n.dummyScanner, p.scanArea);
    if (n.nose) n.nose->setTexture(p.nosePicture);
    // The bandage hangs under a different bone depending on the rig: hippo and lion have it under
    // legBBone1, monkey directly under centreBone. It stays hidden until the glasses are done.
    n.bandage = child(p.bandageOnLeg ? child(centre, "legBBone1") : centre, "bandage");
    visibleNow(n.bandage, false);
}

// Only declares the steps and arms none of them. The order of the calls is for reading; the course
// of the game is set by the arm() calls in the callbacks and by the slots given to the shared
// helpers.
void GamePlaySceneFracture3::declareSteps() {
    Nodes& n = *n_;

    // A single drop on the zone is enough; what follows is a timed show in measureTemperature,
    // which arms the redness remover at its end.
    addStep(Thermometer, {.name = "thermometer",
                          .kind = StepKind::Drop,
                          .tool = n.thermometer,
                          .target = n.thermoDummy,
                          .home = kThermometerHome,
                          .arming = kThermometerPulse,
                          .release = kThermometerPulse,
                          .hintOffset = Vec2{-20, -60},
                          .onDone = [this] { measureTemperature(); }});

    // Works on the same zone as the thermometer. The tool is a child of the bowl, so its position
    // is in the bowl's space and not the scene's: it follows the finger in parent space, and the
    // finger rather than the tool is tested against the zone.
    addStep(RedRemover, {.name = "redness remover",
                         .kind = StepKind::Rub,
                         .tool = n.redRemover,
                         .target = n.thermoDummy,
                         .toolSpace = PointSpace::Parent,
                         .test = DropTest::FingerInZone,
                         .followSpace = PointSpace::Parent,
                         .home = kRedRemoverHome,
                         .arming = kSmallPulse,
                         .release = kSmallPulse,
                         .hintOffset = Vec2{-20, -60},
                         .loopSound = "sounds/rub.mp3",
                         .overlays = {{n.eyeRedness, false}},
                         .onPick = [&n] {
                             // In front of the bowl's rim while in the hand.
                             zNow(n.redRemover, 11);
                             zNow(n.bowlUpper, 10);
                         },
                         .onHome = [&n] {
                             // Undoes the swap made on picking, so the tool stands behind the rim
                             // again.
                             zNow(n.bowlUpper, 11);
                             zNow(n.redRemover, 10);
                         },
                         .onDone = [this, &n] {
                             // The draw order is restored after the tool has arrived; doing it at
                             // once would let it slip behind the rim on the way. Counted from the
                             // end of the rub: reward at 0.4 s, bowl and remover leave at 1.7 s,
                             // the next tool comes at 2.2 s and is armed at 2.7 s. The sequence
                             // runs on the remover itself, so stopping that node's actions would
                             // break the chain here.
                             run(n.redRemover,
                                 {moveTo(0.2f, kRedRemoverHome), wait(0.2f), call([this, &n] {
                                      stepReward(true);
                                      zNow(n.redRemover, 10);
                                      zNow(n.bowlUpper, 11);
                                  }),
                                  wait(1.3f), call([&n] {
                                      startMove(n.bowl, kBowlAway);
                                      startMove(n.redRemover, kRedRemoverAway);
                                  }),
                                  wait(0.5f), call([&n] { startMove(n.bpTool, kBpToolHome); }), wait(0.5f),
                                  call([this] { arm(BpTool); })});
                         }});

    // Covers two slots, the tool and the taps after it. The closing sequence is given as a
    // function, so its actions are created when they are needed and not while the steps are being
    // declared.
    addBloodPressure(BpTool, BpTaps, n.bpTool, n.dummyBp, kBpToolHome, true, [this, &n] {
        return Parts{call([this] {
                         tickBook().pop(kBpTick);
                         setBusy(false);
                         // Must come before the praise sounds, or it would cut them off as well.
                         stopAllEffect();
                         // Two of the praise sounds, drawn in this order.
                         long ex = engine::Random::getInstance()->lrand48() % 6;
                         // lrand48 is never negative, so the remainders give ex_0 to ex_5 and
                         // success_0 to success_2. Sound files must exist for each of these
                         // numbers.
                         long success = engine::Random::getInstance()->lrand48() % 3;
                         playEffect("ex_" + std::to_string(ex) + ".mp3", false);
                         playEffect("success_" + std::to_string(success) + ".mp3", false);
                         chain_.burstExplosion();
                     }),
                     wait(1.0f), call([&n] {
                         startMove(n.stethoTool, kStethoToolHome);
                         startMove(n.stetho, kStethoIn);
                     }),
                     call([this] {
                         // The next step is armed before touches are let in again, so the first
                         // touch already finds a step to go to.
                         arm(Stethoscope);
                         enableSceneTouch();
                     })};
    });

    // The heartbeat follows the contact: it loops while the tool is on the tummy and is paused on
    // release, and the end of the rub puts it back on frame 0.
    addStep(Stethoscope, {.name = "stethoscope",
                          .kind = StepKind::Rub,
                          .tool = n.stethoTool,
                          .target = n.dummyTummy,
                          .home = kStethoToolHome,
                          .arming = kStethoPulse,
                          .release = kStethoPulse,
                          .hintOffset = Vec2{-10, -110},
                          .increment = 0.009,
                          .loopSound = "stethoscope.mp3",
                          .onContact = [this] { stethoTimeline_->play("beat", true); },
                          .onRelease = [this] { stethoTimeline_->pause(); },
                          .onDone = [this, &n] {
                              stethoTimeline_->gotoFrameAndPause(0);
                              opacityNow(n.eyeShadow, 0);
                              // After the reward the waits add up to 2.3 s: the stethoscope leaves
                              // at 1.3 s, the layout's own "inComing_1" plays at 1.8 s, and at 2.3
                              // s the injection loops "ready_0" and answers a tap.
                              finishOnTool(step(Stethoscope), kStethoToolHome, [this] { stepReward(false); },
                                           {wait(1.3f), call([&n] {
                                                startMove(n.stethoTool, kStethoToolAway);
                                                startMove(n.stetho, kStethoAway);
                                            }),
                                            wait(0.5f), call([this] {
                                                layoutTimeline()->play("inComing_1", false);
                                                playEffect("jump_0.mp3", false);
                                            }),
                                            wait(0.5f), call([this] {
                                                injectionTimeline_->play("ready_0", true);
                                                arm(InjectionTap);
                                            })});
                          }});

    // The injection node serves two slots: this tap comes first, and the drag below is armed only
    // after the tap's animation has had its time.
    addStep(InjectionTap, {.name = "injection tap",
                           .kind = StepKind::TimedTap,
                           .tool = n.injection,
                           .onDone = [this] { tapInjection(); }});

    // The zone is chosen once, at declaration: patient 1 gets index 0, patient 3 gets index 2. The
    // patient number must already be within 1 to 3, since 0 would index far outside the array. No
    // arming pulse is set; the looping "ready_1" animation draws the eye instead.
    addStep(Injection, {.name = "injection",
                        .kind = StepKind::Drop,
                        .tool = n.injection,
                        .target = n.injectionZones[size_t(handOver() - 1)],
                        .home = kInjectionHome,
                        .release = StepPulse{0.5f, 1.1f, 1.0f},
                        .hintOffset = Vec2{-10, -50},
                        .onPick = [&n] { visibleNow(n.arrow, false); },
                        .onDone = [this] { inject(); }});

    // The used tissue goes off screen rather than home. From the end of the rub: reward at 0.4 s,
    // the box leaves at 1.2 s, the nose close-up opens and three tools slide in at 1.5 s, and the
    // spray is armed at 2.0 s. The other two tools wait in view until their own step is armed.
    addStep(Tissue, {.name = "tissue",
                     .kind = StepKind::Rub,
                     .tool = n.tissue,
                     .target = n.dummyNose,
                     .home = kTissueHome,
                     .arming = kSmallPulse,
                     .release = kSmallPulse,
                     .hintOffset = Vec2{-10, -110},
                     .loopSound = "sounds/rub.mp3",
                     .onPick = [&n] { visibleNow(n.tissue, true); },
                     .onDone = [this, &n] {
                         if (n.tears) n.tears->stopSystem();
                         run(n.tissue, {moveTo(0.2f, kTissueAway), wait(0.2f), call([this] { stepReward(true); }),
                                        wait(0.8f), call([&n] { startMove(n.tissueBox, kTissueBoxAway); }), wait(0.3f),
                                        call([&n] {
                                            startScale(n.zoomInNose, kNoseZoom, 0.5f);
                                            startMove(n.spray, kSprayHome);
                                            startMove(n.noseCleaner, kNoseCleanerHome);
                                            startMove(n.redRemover2, kRedRemover2Home);
                                        }),
                                        wait(0.5f), call([this] { arm(Spray); })});
                     }});

    addStep(Spray, {.name = "spray",
                    .kind = StepKind::Rub,
                    .tool = n.spray,
                    .target = n.dummyNose,
                    .home = kSprayHome,
                    .arming = kSprayPulse,
                    .release = kSprayPulse,
                    .hintOffset = Vec2{-10, -110},
                    .loopSound = "sounds/spray.mp3",
                    .particles = {n.sprayParticle},
                    .onContact = [this, &n] {
                        // Starts the quiver on contact, and onRelease stops it, so the insects
                        // move only while they are being sprayed.
                        for (engine::Node* insect : n.insects)
                            if (insect) scaleUpDown(insect, kInsectPulse.duration, kInsectPulse.up, kInsectPulse.down);
                    },
                    .onRelease = [&n] {
                        for (engine::Node* insect : n.insects)
                            if (insect) insect->stopAllActions();
                    },
                    .onDone = [this, &n] {
                        // The quiver is stopped before the shrinking starts; otherwise two actions
                        // would set the scale of the same insect at once and it might not end at
                        // 0.
                        for (engine::Node* insect : n.insects)
                            if (insect) {
                                insect->stopAllActions();
                                insect->runAction(engine::ScaleTo::create(0.8f, 0));
                            }
                        finishOnTool(step(Spray), kSprayHome, [this] { stepReward(true); },
                                     {wait(0.5f), call([this] { arm(NoseCleaner); })});
                    }});

    addStep(NoseCleaner, {.name = "nose cleaner",
                          .kind = StepKind::Rub,
                          .tool = n.noseCleaner,
                          .target = n.dummyNose,
                          .home = kNoseCleanerHome,
                          .arming = kSmallPulse,
                          .release = kSmallPulse,
                          .hintOffset = Vec2{-10, -110},
                          .loopSound = "sounds/rub.mp3",
                          .overlays = {{n.dustNose, false}},
                          .onDone = [this, &n] {
                              // The rub fades the dust (the overlay's false means it goes away,
                              // true that it appears); hiding it makes sure no trace is left.
                              visibleNow(n.dustNose, false);
                              finishOnTool(step(NoseCleaner), kNoseCleanerHome, [this] { stepReward(true); },
                                           {wait(0.5f), call([this] { arm(RedRemover2); })});
                          }});

    // Last of the three tools at the nose, so its end also clears the close-up away. After its
    // reward the tools leave at 1.0 s, the close-up shrinks at 1.5 s, the stomach and the scanner
    // come in at 2.5 s, and the scanner is armed at 3.0 s.
    addStep(RedRemover2, {.name = "nose redness remover",
                          .kind = StepKind::Rub,
                          .tool = n.redRemover2,
                          .target = n.dummyNose,
                          .home = kRedRemover2Home,
                          .arming = kRedRemover2Pulse,
                          .release = kRedRemover2Pulse,
                          .hintOffset = Vec2{-10, -110},
                          .loopSound = "sounds/welder.mp3",
                          .overlays = {{n.rednessNose, false}},
                          .particles = {n.redParticle2},
                          .onDone = [this, &n] {
                              visibleNow(n.rednessNose, false);
                              finishOnTool(step(RedRemover2), kRedRemover2Home, [this] { stepReward(true); },
                                           {wait(1.0f), call([&n] {
                                                startMove(n.spray, kSprayAway);
                                                startMove(n.noseCleaner, kNoseCleanerAway);
                                                startMove(n.redRemover2, kRedRemover2Away);
                                            }),
                                            wait(0.5f), call([&n] { startScale(n.zoomInNose, 0, 0.5f); }), wait(0.5f),
                                            wait(0.5f), call([&n] {
                                                startMove(n.zoomInStomach, kStomachIn);
                                                startMove(n.scanner, kScannerHome);
                                            }),
                                            wait(0.5f), call([this] { arm(Scanner); })});
                          }});

    // Marked true because the scanner makes the germs appear, the opposite of the dust and redness
    // overlays. The list takes the node pointers as they are now, so the lookups must be finished.
    std::vector<StepOverlay> germs;
    for (engine::Node* g : n.germs) germs.push_back({g, true});
    // Also carries the chain over to the glasses: it is given their close-up, their panel and the
    // GlassesParts slot, which is why no callback here arms that slot.
    addScanner(Scanner, {.tool = n.scanner,
                          .zone = n.dummyScanner,
                          .home = kScannerHome,
                          .away = kScannerAway,
                          .particle = n.scannerParticle,
                          .revealed = germs,
                          .stomach = n.zoomInStomach,
                          .stomachAway = kStomachAway,
                          .glassesZoom = n.glasses.zoom,
                          .partsPanel = n.glasses.grid,
                          .partsSlot = GlassesParts});

    addGlassesParts(GlassesParts, n.glasses, kPartHomes, kPartRevealAt, [this] { glassesDone(); });

    // Shares the nose zone with the tissue and the nose tools. It is declared here but armed by
    // glassesDone, once the mask has slid in.
    addGasMask(Mask, n.mask, n.dummyNose, kMaskHome, [this] { maskOn(); });

    // The orders in which the steps are offered a touch. The two tap slots, BpTaps and
    // InjectionTap, stand only in this first list, since a tap needs no move or release. A new
    // dragged step has to be entered in all three lists, a new tap only here.
    beganOrder_ = order({Thermometer, RedRemover, BpTool, BpTaps, Stethoscope, InjectionTap, Injection, Tissue, Spray,
                         NoseCleaner, RedRemover2, Scanner, Mask, GlassesParts});
    movedOrder_ = order({GlassesParts, Thermometer, RedRemover, BpTool, Stethoscope, Injection, Tissue, Spray,
                         NoseCleaner, RedRemover2, Scanner, Mask});
    endedOrder_ = order({GlassesParts, Stethoscope, Thermometer, RedRemover, BpTool, Injection, Tissue, Spray,
                         NoseCleaner, RedRemover2, Scanner, Mask});
}

// ----------------------------------------------------------------------- intro

void GamePlaySceneFracture3::introSequence() {
    Nodes& n = *n_;
    // The thermometer and its screen start sliding in together after the lead; the step is armed
    // 0.5 s later, so the tool is not offered at its off-screen place.
    runAction(engine::Sequence::create({wait(kIntroLead), call([&n] { startMove(n.thermometer, kThermometerHome); }),
                                        call([&n] { startMove(n.thermoScreen, kThermoScreenIn); }), wait(0.5f),
                                        call([this] { arm(Thermometer); })}));
    // Starts at once, beside the sequence and not after its lead, so the patient already cries
    // while the scene is still opening.
    rewards_.startCryLoop();
}

// ------------------------------------------------------------------- the steps

void GamePlaySceneFracture3::measureTemperature() {
    Nodes& n = *n_;
    const Fracture3Patient& p = patient();
    engine::Sprite* screen = n.temperature;
    // Captures the sprite pointer by value, and the sequence below copies this lambda, because the
    // actions run long after this function has returned. Capturing n by reference is fine, as it
    // refers to the block held by n_ and not to a local.
    auto reading = [screen](int i) {
        if (screen) screen->setTexture("scenes/fracture3/temp/" + std::to_string(i) + ".png");
    };
    // Set upright in one jump for the reading; before it goes home the sequence turns it to 90.
    if (n.thermometer) n.thermometer->setRotation(0);
    // The parts run one after another. The readings change at 0.9, 2.2, 3.5 and 4.8 s, while the
    // bar grows from 0.9 to 4.9 s, so the last picture and the full bar come almost together. The
    // reward follows at 6.1 s, and at 7.3 s the bowl comes in and its remover is armed. Changing
    // one of the 1.3 s waits calls for changing the bar's 4.0 s too.
    run(n.thermometer,
        {moveTo(0.4f, p.thermometerSpot), scaleTo(0.4f, p.thermometerScale), wait(0.1f), call([this, &n, reading] {
             if (n.thermoBar) n.thermoBar->runAction(engine::ScaleTo::create(4.0f, 0.81f, 0.91f));
             playEffect("sounds/x-ray.mp3", true);
             visibleNow(n.temperature, true);
             reading(0);
         }),
         wait(1.3f), call([reading] { reading(1); }), wait(1.3f), call([reading] { reading(2); }), wait(1.3f),
         call([this, reading] {
             reading(3);
             // Needed to end the looping measuring sound started with the first reading; it
             // silences the other effects as well.
             stopAllEffect();
         }),
         wait(1.0f), rotateTo(0.1f, 90), moveTo(0.2f, kThermometerHome), call([this] { stepReward(true); }),
         wait(0.8f), call([&n] { startMove(n.thermoScreen, kThermoScreenAway, 0.4f); }), moveTo(0.2f, kThermometerAway),
         wait(0.2f), call([&n] { startMove(n.bowl, kBowlIn); }), call([this] { arm(RedRemover); })});
}

void GamePlaySceneFracture3::tapInjection() {
    // Plays the preparing animation once, then loops the second ready state. The drag is armed
    // only after kInjectionReady, so the injection cannot be pulled away in the middle of the
    // animation.
    injectionTimeline_->play("working_0", false);
    playEffect("pick.mp3", false);
    runAction(engine::Sequence::create({wait(kInjectionReady), call([this] {
                                            injectionTimeline_->play("ready_1", true);
                                            arm(Injection);
                                        })}));
}

void GamePlaySceneFracture3::inject() {
    Nodes& n = *n_;
    // Swaps the dragged injection for the one at work, which plays the patient's own animation:
    // "working0_0" for patient 1 up to "working2_0" for patient 3.
    visibleNow(n.injection, false);
    visibleNow(n.shot, true);
    shotTimeline_->play("working" + std::to_string(handOver() - 1) + "_0", false);
    playEffect(patient().injectionCry, false);
    runAction(engine::Sequence::create(
        {wait(kInjectionTime), call([this] {
             tickBook().pop(kInjectionTick);
             if (engine::Timeline* t = patientTimeline()) t->play("ani1", true);
             // Ends the cry and whatever else still sounds before the celebration starts; the
             // other way round it would cut the celebration short.
             stopAllEffect();
             rewards_.celebrationSounds();
             chain_.burstExplosion();
         }),
         call([this] { setBusy(false); }), wait(0.8f), call([&n] {
             startMove(n.tissueBox, kTissueBoxIn);
             // The tissue is still invisible, but it has to travel with its box so that the player
             // finds it there when picking.
             startMove(n.tissue, kTissueHome);
         }),
         wait(0.5f), call([this] { arm(Tissue); })}));
}

void GamePlaySceneFracture3::glassesDone() {
    Nodes& n = *n_;
    // From the last part placed: the panel leaves at once, at 0.5 s the close-up shrinks and the
    // bandage appears, the reward comes at 1.9 s, the mask slides in at 2.4 s and is armed at 2.9
    // s.
    runAction(engine::Sequence::create({call([&n] { startMove(n.glasses.grid, kGridAway); }), wait(0.5f), call([&n] {
                                            startScale(n.glasses.zoom, 0, 0.5f);
                                            visibleNow(n.bandage, true);
                                        }),
                                        wait(1.4f), call([this] { stepReward(true); }), wait(0.5f),
                                        call([&n] { startMove(n.mask, kMaskHome); }), wait(0.5f),
                                        call([this] { arm(Mask); })}));
}

void GamePlaySceneFracture3::maskOn() {
    Nodes& n = *n_;
    const Fracture3Patient& p = patient();
    // Builds what follows the mask: reward, a pause of 0.8 s, the patient's joy and last the end
    // sequence. The end sequence must stay at the end of the list, or it would start over the joy
    // animation.
    Parts tail{call([this] { stepReward(false); }), wait(0.8f)};
    for (engine::FiniteTimeAction* a : patientJoy()) tail.push_back(a);
    tail.push_back(call([this] { rewards_.endSequenceWithPulse(); }));
    // The mask's place and size come from the patient's row, since the three faces differ; the
    // tail is handed over so that it plays as the close of the mask's own sequence.
    gasMask(n.mask, n.maskParticle, p.maskSpot, p.maskScale, kMaskAway, tail);
}
