/*
 * Plays one patient's treatment as a chain of fourteen steps, from three injections through
 * cleaning, washing and scanning to the blood-pressure taps. The build step finds the layout's
 * nodes, puts them in their starting state, fits them to the chosen patient and then declares the
 * steps; the intro arms the first one. After that, control passes through the steps' end
 * callbacks: each plays a timed sequence that rewards the player, sends the old tool away, and
 * brings in and arms the next. The callbacks share one Nodes object, which therefore has to live
 * as long as the scene can run them.
 */
#include "game/fracture/GamePlaySceneFracture4.h"

#include <string>
#include <vector>

#include "engine/particle/ParticleSystem.h"
#include "engine/scene/Sprite.h"
#include "engine/timeline/LayoutLoader.h"
#include "engine/timeline/Timeline.h"

namespace {

using engine::Vec2;
using namespace steps;

// Rows are filled by position, so the values must keep the order of the struct's fields. The two
// groups of three points belong together by index: the first group holds the zones the injection
// is dropped on, the second the spots where the syringe then settles.
constexpr Fracture4Patient kPatients[] = {
    {"cow",
     {{{358, 346}, {520, 343}, {655, 294}}},
     {{{459, 387}, {620, 383}, {751, 335}}},
     {313, 260}, 0.75f, {313, 298}, {374, 468}, {366, 383}, {546, 292}, {569, 319}, true},
    {"pig",
     {{{477, 266}, {639, 225}, {740, 346}}},
     {{{577, 302}, {749, 265}, {850, 388}}},
     {387, 178}, 0.9f, {376, 258}, {396, 398}, {446, 307}, {613, 296}, {632, 325}, false},
    {"sheep",
     {{{382, 321}, {540, 261}, {697, 287}}},
     {{{493, 362}, {650, 295}, {797, 324}}},
     {399, 218}, 0.72f, {405, 254}, {430, 471}, {463, 332}, {585, 266}, {591, 315}, false},
};

// Entry 0 is the doctor. Entries 1 to 3 follow the order of kPatients, so a patient added or moved
// in one table has to be added or moved in the other.
constexpr std::array<const char*, 4> kRigs{"char_doctor.csb", "char_cow_R.csb", "char_pig_R.csb", "char_sheep_R.csb"};

constexpr Vec2 kDevice{460, 90};
constexpr Vec2 kBpZone{528, 213};

// Homes of the tools (where they rest while armed and go back on a release).
constexpr Vec2 kTubeHome{118, 112};
constexpr Vec2 kInjectionHome{131, 109};
constexpr Vec2 kClothHome{119, 124};  // in the bowl
constexpr Vec2 kFootCleanerHome{134, 116};
constexpr Vec2 kMaskHome{122, 109};
constexpr Vec2 kSoapHome{143, 92};
constexpr Vec2 kShowerHome{160, 83};
constexpr Vec2 kShadowRemoverHome{147, 78};
constexpr Vec2 kMagnifierHome{156, 98};
constexpr Vec2 kScannerHome{146, 92};
constexpr Vec2 kBpToolHome{159, 99};
// Glasses parts, in the space of "gridParts" (five of the six take part).
constexpr Vec2 kPartHomes[] = {{65.57f, 340.65f}, {65.97f, 212.97f}, {64.17f, 84.42f}, {60, 355}, {61, 230}};
// One number per entry of kPartHomes, in the same order. The last two homes nearly cover the first
// two (60, 355 beside 65.57, 340.65), so those parts cannot share the grid with the first ones;
// their 3 against the others' 0 sets them apart.
constexpr int kPartRevealAt[] = {0, 0, 0, 3, 3};

// Where tools and panels go.
constexpr Vec2 kInjectionAway{131, -391};
// An away spot keeps the x of its tool's home and has a negative y, so the tool drops straight
// down out of the layout. The bowl also shifts sideways, from 132 to 169, and the grid leaves to
// the left instead.
constexpr Vec2 kMaskAway{122, -291};
constexpr Vec2 kFootCleanerAway{134, -184};
constexpr Vec2 kTubeAway{118, -388};
constexpr Vec2 kBowlIn{132, 115};
constexpr Vec2 kBowlAway{169, -285};
constexpr Vec2 kSoapAway{143, -408};
constexpr Vec2 kShowerAway{160, -417};
constexpr Vec2 kShadowRemoverAway{147, -422};
constexpr Vec2 kMagnifierAway{156, -402};
constexpr Vec2 kMagnifierOnPatient{50, -100};  // from "dummyMagnifier"
constexpr Vec2 kStomachIn{160, 220};
constexpr Vec2 kStomachAway{160, -180};
constexpr Vec2 kScannerAway{146, -308};
constexpr Vec2 kGridAway{-365, 328};

constexpr const char* kShotPicture = "scenes/fracture4/inj/";
constexpr int kBpTick = 3;

const StepPulse kInjectionPulse{0.4f, 0.75f, 0.7f};
const StepPulse kFootCleanerPulse{0.4f, 0.48f, 0.4f};
const StepPulse kClothPulse{0.4f, 0.77f, 0.7f};
const StepPulse kWashPulse{0.4f, 0.78f, 0.7f};
const StepPulse kShadowPulse{0.4f, 0.88f, 0.8f};
const StepPulse kMagnifierPulse{0.5f, 0.4f, 0.3f};
const StepPulse kGermPulse{0.4f, 0.8f, 0.7f};

// Builds the path from the folder and the number, so 1 gives "scenes/fracture4/inj/1.png". An
// injection uses 0 while it waits, 1 once it has settled on the patient and 2 while the wood
// shrinks. A null sprite is skipped.
void shotPicture(engine::Sprite* shot, int i) {
    if (shot) shot->setTexture(kShotPicture + std::to_string(i) + ".png");
}

// Nodes the build step looks up and leaves as the layout has them.
constexpr SpareNode kSpares[] = {
    {"", "touchLoc"},   {"", "scissor"},     {"", "dummyRibbon"},   {"", "riboon_cut"},  {"", "picker"},
    {"picker", "wood"}, {"", "basket"},      {"basket", "wood_0"},  {"", "dummyBees"},   {"", "spray"},
    {"", "honeyTool"},  {"", "bees"},        {"", "dummyCream"},    {"", "eyeDrops"},    {"", "eyeMachine"},
    {"eyeMachine", "machineBtn"}, {"", "redRemover"}, {"", "gridGlasses"}, {"gridGlasses", "tickBtn"},
    {"", "dGlasses"},   {"", "stethoTool"},  {"", "dummyTummy"},    {"", "spoon"},       {"", "syrup"},
    {"spoon", "syrupSppoon"}, {"", "thermometer"}, {"thermometer", "thermoBar"}, {"", "thermoScreen"},
    {"thermoScreen", "temprature"}, {"", "zoomInStove"}, {"zoomInStove", "stoveBtn"}, {"", "spoon2"},
    {"", "dummyStove"}, {"", "bottle"},      {"", "mask"},          {"zoomInGlasses", "glasses"},
    {"zoomInFoot", "dustFoot"}, {"", "stetho"}, {"", "injection"}, {"injection", "syringe"},
};
// Their particles, stopped by the build step.
constexpr SpareNode kSpareParticles[] = {
    {"", "scissorParticle"}, {"spray", "sprayParticle"}, {"eyeDrops", "dropParticle"},
    {"eyeMachine", "machineParticle"}, {"redRemover", "redParticle"}, {"syrup", "syrupParticle"},
    {"zoomInStove", "fireParticle"}, {"zoomInStove", "steamParticle"}, {"bottle", "bottleParticle"},
    {"mask", "maskParticle"},
};

}  // namespace

const Fracture4Patient& fracture4Patient(int charS) {
    return patientRowOf(kPatients, charS, "GamePlaySceneFracture4");
}

// The layout's nodes the chain works on; the scene graph owns them all.
struct GamePlaySceneFracture4::Nodes {
    // These are plain pointers that own nothing and start as null.
    engine::Node *dumy = nullptr, *btns = nullptr, *device = nullptr;
    engine::Sprite* injection = nullptr;
    // The invisible drop zones in the layout. The pictures that shrink away are the separate
    // "woods" on the patient's rig, matched to these by index.
    std::array<engine::Node*, 3> woodZones{};
    engine::Node *mask = nullptr, *dummyMouth = nullptr;
    engine::ParticleSystem* maskParticle = nullptr;
    // foot, footRed and footDust depend on the patient, so placePatient fills them and findNodes
    // does not.
    engine::Node *footCleaner = nullptr, *zoomInFoot = nullptr, *dummyFoot = nullptr, *foot = nullptr,
                 *footRed = nullptr, *footDust = nullptr;
    engine::ParticleSystem *footDustParticle = nullptr, *footParticle = nullptr;
    engine::Node *tube = nullptr, *bowl = nullptr, *bowlUpper = nullptr, *cloth = nullptr;
    engine::ParticleSystem *tubeParticle = nullptr, *clothParticle = nullptr;
    engine::Node *soap = nullptr, *shower = nullptr, *thermoDummy = nullptr;
    engine::ParticleSystem *bubbleParticle = nullptr, *showerParticle = nullptr;
    engine::Node *shadowRemover = nullptr, *dummyEye = nullptr;
    engine::ParticleSystem* shadowParticle = nullptr;
    engine::Node *magnifier = nullptr, *dummyMagnifier = nullptr;
    engine::ParticleSystem* germParticle = nullptr;
    std::array<engine::Node*, 4> germs{};
    engine::Node *scanner = nullptr, *dummyScanner = nullptr, *zoomInStomach = nullptr, *bones = nullptr;
    engine::ParticleSystem* scannerParticle = nullptr;
    Glasses glasses;
    engine::Node *bpTool = nullptr, *dummyBp = nullptr;

    // On the chosen patient's rig.
    std::array<engine::Node*, 3> woods{};
    engine::Node *shadow = nullptr, *dustHead = nullptr, *foamHead = nullptr;
};

// ------------------------------------------------------------------ build step

bool GamePlaySceneFracture4::buildOwn() {
    // The order is fixed by what each call reads. The lookups write into Nodes, so it is created
    // first. placePatient searches the rig that buildCharacters makes, and declareSteps copies
    // node pointers that placePatient has set, such as footDust, shadow and foamHead. Declared any
    // earlier, the steps would hold nulls.
    n_ = std::make_shared<Nodes>();
    attachFractureChain();
    findNodes();
    settleNodes();
    buildCharacters(kRigs, true);
    placePatient();
    declareSteps();
    return true;
}

// Looks nodes up by name, parents before the children searched under them. The names must match
// the layout letter for letter, odd spellings such as "shdaowParticle" and "bonesSkelton"
// included.
void GamePlaySceneFracture4::findNodes() {
    Nodes& n = *n_;
    engine::Node* root = layoutRoot();
    auto particle = childAs<engine::ParticleSystem>;

    n.dumy = child(root, "dumy");
    n.btns = child(root, "btns");
    n.device = child(root, "bloodPressure");
    n.injection = childAs<engine::Sprite>(root, "injection2");
    // The layout counts from 1 and the array from 0, so the zone numbered 1 lands in woodZones[0].
    for (int i = 0; i < 3; ++i) n.woodZones[size_t(i)] = child(root, numbered("dummyWood", i + 1));
    n.mask = child(root, "mask2");
    n.maskParticle = particle(n.mask, "maskParticle2");
    n.dummyMouth = child(root, "dummyMouth");
    n.footCleaner = child(root, "footCleaner");
    n.footParticle = particle(n.footCleaner, "footParticle");
    n.zoomInFoot = child(root, "zoomInFoot");
    n.footDustParticle = particle(n.zoomInFoot, "FootDustParticle");
    n.dummyFoot = child(root, "dummyFoot");
    n.tube = child(root, "tube");
    n.tubeParticle = particle(n.tube, "tubeParticle");
    n.bowl = child(root, "bowl");
    n.bowlUpper = child(n.bowl, "bowlUpper");
    n.cloth = child(n.bowl, "cloth");
    n.clothParticle = particle(n.cloth, "clothParticle");
    n.soap = child(root, "soap");
    n.shower = child(root, "shower");
    // The bubbles hang under the root and not under the soap, so they don't travel with the tool;
    // the soap step places them itself before they start.
    n.bubbleParticle = particle(root, "bubbleParticle");
    n.showerParticle = particle(n.shower, "showerParticle2");
    n.thermoDummy = child(root, "thermoDummy");
    n.shadowRemover = child(root, "shadowRemover");
    n.shadowParticle = particle(n.shadowRemover, "shdaowParticle");
    n.dummyEye = child(root, "dummyEye1");
    n.magnifier = child(root, "magnifier");
    n.dummyMagnifier = child(root, "dummyMagnifier");
    n.germParticle = particle(n.magnifier, "germParticle");
    for (int i = 0; i < 4; ++i) n.germs[size_t(i)] = child(n.magnifier, numbered("germ", i + 1));
    n.scanner = child(root, "scanner");
    n.scannerParticle = particle(n.scanner, "scannerParticle");
    n.dummyScanner = child(root, "dummyScanner");
    n.zoomInStomach = child(root, "zoomInStomach");
    n.bones = child(n.zoomInStomach, "bonesSkelton");
    n.glasses = findGlasses();
    n.bpTool = child(root, "bpTool");
    n.dummyBp = child(root, "dummyBp");

    lookUpSpares(kSpares, kSpareParticles);
}

void GamePlaySceneFracture4::settleNodes() {
    Nodes& n = *n_;
    settleToolPanel(n.btns);
    buildBloodPressure(n.device, n.dumy);
    stopParticles({n.maskParticle, n.footParticle, n.footDustParticle, n.tubeParticle, n.clothParticle,
                   n.bubbleParticle, n.showerParticle, n.shadowParticle, n.germParticle, n.scannerParticle});
    // The cloth rests inside the bowl, so the rim has to be drawn in front of it: 11 over 10. The
    // cloth step swaps the two while the cloth is in the hand.
    zNow(n.bowlUpper, 11);
    zNow(n.cloth, 10);
    // Transparent, not removed: the zones still serve as drop targets by their position.
    for (engine::Node* wood : n.woodZones) opacityNow(wood, 0);
    // At scale 0 the germs stay unseen when the magnifier slides in, although they are its
    // children. Showing them is left to the Germs step.
    for (engine::Node* germ : n.germs)
        if (germ) germ->setScale(0);
    settleGlasses(n.glasses);
}

// Fits the shared layout to the chosen patient: picks that patient's nodes, sets the starting look
// of what the steps will later fade or shrink, and moves the target zones to the row's positions.
void GamePlaySceneFracture4::placePatient() {
    Nodes& n = *n_;
    const Fracture4Patient& p = patient();
    int charS = handOver();

    // Only the patient's own foot and dusty foot in the close-up.
    for (int i = 1; i <= 3; ++i) {
        // With charS 2, the nodes numbered 2 stay visible and are kept in n.foot and n.footDust,
        // while 1 and 3 are hidden. A charS outside 1..3 would hide all three and leave both
        // pointers null.
        engine::Node* foot = child(n.zoomInFoot, numbered("foot", i));
        engine::Node* dust = child(n.zoomInFoot, numbered("dustFoot", i));
        visibleNow(foot, i == charS);
        visibleNow(dust, i == charS);
        if (i == charS) {
            n.foot = foot;
            n.footDust = dust;
        }
    }
    // The redness starts at full opacity because the cloth step fades it out. It is a child of the
    // foot, so it can only be found once the loop has chosen one.
    n.footRed = child(n.foot, "footRed");
    opacityNow(n.footRed, 255);

    // Only the chosen patient's rig: the others carry nodes of the same names.
    engine::Node* face = child(child(patientNode(), "centreBone"), "fcaeBone");
    for (int i = 0; i < 3; ++i) {
        n.woods[size_t(i)] = child(face, numbered("wood", i + 1));
        visibleNow(n.woods[size_t(i)], true);
    }
    n.shadow = child(face, "shadow1");
    visibleNow(n.shadow, true);
    // On some rigs the dust and foam hang one level deeper, under "hairBone"; the row's flag says
    // which parent to search.
    engine::Node* head = p.headUnderHair ? child(face, "hairBone") : face;
    n.dustHead = child(head, "dustHead");
    n.foamHead = child(head, "foamHead");
    visibleNow(n.dustHead, true);
    // The foam starts transparent: the soap brings it in and the shower takes it out again.
    opacityNow(n.foamHead, 0);

    for (int i = 0; i < 3; ++i) positionNow(n.woodZones[size_t(i)], p.woodZones[size_t(i)]);
    positionNow(n.dummyMouth, p.mouth);
    positionNow(n.thermoDummy, p.head);
    positionNow(n.dummyEye, p.eye);
    positionNow(n.dummyMagnifier, p.magnifier);
    positionNow(n.dummyScanner, p.scanArea);
    // The cuff's zone and the device stand in the same place for all patients, so they come from
    // constants and not from the row.
    positionNow(n.dummyBp, kBpZone);
    positionNow(n.device, kDevice);
}

// Only describes the steps; none is armed here. The callbacks capture n by reference, which binds
// to the object held by n_ and not to this function's local name, so n_ must not be reset or
// replaced while a step can still run.
void GamePlaySceneFracture4::declareSteps() {
    Nodes& n = *n_;

    // The target given here is only the first zone. injectionPass moves it to the next one after
    // each pass, so the same step serves all the wood pieces.
    addStep(Injection, {.name = "injection",
                        .kind = StepKind::CountedDrop,
                        .tool = n.injection,
                        .target = n.woodZones[0],
                        .home = kInjectionHome,
                        .arming = kInjectionPulse,
                        .release = kInjectionPulse,
                        .hintOffset = Vec2{-10, -60},
                        .limit = kInjectionPasses - 2,
                        .onDrop = [this](int before) { injectionPass(before); },
                        .onDone = [this] { injectionsDone(); }});

    addGasMask(Mask, n.mask, n.dummyMouth, kMaskHome, [this, &n] {
                       const Fracture4Patient& p = patient();
                       // The parts in braces are the hand-over to the foot cleaner: the reward,
                       // 0.8 s, then the tool, its arming and the foot's close-up together. The
                       // close-up stays open through the tube and cloth steps, and the cloth's
                       // ending closes it.
                       gasMask(n.mask, n.maskParticle, p.maskSpot, p.maskScale, kMaskAway,
                               {call([this] { stepReward(true); }), wait(0.8f), call([this, &n] {
                                    startMove(n.footCleaner, kFootCleanerHome);
                                    arm(FootCleaner);
                                    startScale(n.zoomInFoot, 0.7f, 0.4f);
                                })});
                   });

    // In the overlays, false marks a picture that rubbing takes away and true one that it brings
    // in. Here the dusty foot goes; the soap step uses both.
    addStep(FootCleaner, {.name = "foot cleaner",
                          .kind = StepKind::Rub,
                          .tool = n.footCleaner,
                          .target = n.dummyFoot,
                          .home = kFootCleanerHome,
                          .arming = kFootCleanerPulse,
                          .release = kFootCleanerPulse,
                          .hintOffset = Vec2{-10, -100},
                          .hintStaysOnRelease = true,
                          .loopSound = "sounds/welder.mp3",
                          .overlays = {{n.footDust, false}},
                          .particles = {n.footDustParticle, n.footParticle},
                          .onDone = [this, &n] {
                              chain_.burstExplosion();
                              // Counted from the end of the rubbing: reward at 0.7 s, the tool
                              // leaves at 1.2 s, the tube slides in at 2.4 s and is armed at 2.9
                              // s.
                              run(n.footCleaner, {moveTo(0.2f, kFootCleanerHome), wait(0.5f),
                                                  call([this] { stepReward(true); }), wait(0.5f),
                                                  moveTo(0.2f, kFootCleanerAway), wait(1.0f),
                                                  call([&n] { startMove(n.tube, kTubeHome); }), wait(0.5f),
                                                  call([this] { arm(Tube); })});
                          }});

    addStep(Tube, {.name = "tube",
                   .kind = StepKind::Rub,
                   .tool = n.tube,
                   .target = n.dummyFoot,
                   .home = kTubeHome,
                   .arming = kSmallPulse,
                   .release = kSmallPulse,
                   .hintOffset = Vec2{-10, -60},
                   .loopSound = "sounds/drop.mp3",
                   .pose = ContactPose{-180, 0},
                   .particles = {n.tubeParticle},
                   .onDone = [this, &n] {
                       run(n.tube, {moveTo(0.2f, kTubeHome), wait(0.5f), call([this] {
                                        if (engine::Timeline* t = patientTimeline()) t->resume();
                                        stepReward(true);
                                    }),
                                    wait(0.5f), wait(0.3f), moveTo(0.2f, kTubeAway), wait(0.3f), call([this, &n] {
                                        // It is the bowl that slides in, not the armed tool: the
                                        // cloth is the bowl's child and rides along.
                                        startMove(n.bowl, kBowlIn);
                                        arm(Cloth);
                                    })});
                   }});

    // The cloth lives inside the bowl, so its home is in the bowl's space and not the root's. Both
    // spaces are therefore set to Parent; read as root coordinates, the home and the finger's
    // position would put it in the wrong place.
    addStep(Cloth, {.name = "cloth",
                    .kind = StepKind::Rub,
                    .tool = n.cloth,
                    .target = n.dummyFoot,
                    .toolSpace = PointSpace::Parent,
                    .followSpace = PointSpace::Parent,
                    .home = kClothHome,
                    .arming = kClothPulse,
                    .release = kClothPulse,
                    .releasePause = 0.2f,
                    .hintOffset = Vec2{-10, -10},
                    .loopSound = "sounds/rub.mp3",
                    .overlays = {{n.footRed, false}},
                    .particles = {n.clothParticle},
                    .onPick = [&n] {
                        // In front of the bowl's rim while in the hand.
                        zNow(n.cloth, 11);
                        zNow(n.bowlUpper, 10);
                    },
                    .onRelease = [&n] {
                        if (n.footDustParticle) n.footDustParticle->stopSystem();
                    },
                    .onHome = [&n] {
                        // Back behind the rim only once the cloth has arrived; done at the
                        // release, it would slip behind the bowl while still on its way.
                        zNow(n.cloth, 10);
                        zNow(n.bowlUpper, 11);
                    },
                    .onDone = [this, &n] {
                        if (n.footDustParticle) n.footDustParticle->stopSystem();
                        // This ending moves the cloth home by itself, so it also restores the
                        // depths by itself. Reward at 0.9 s, bowl away at 1.9 s, close-up closing
                        // at 2.4 s, soap in and armed at 2.9 s.
                        run(n.cloth, {moveTo(0.4f, kClothHome), wait(0.5f), call([this, &n] {
                                          stepReward(true);
                                          zNow(n.cloth, 10);
                                          zNow(n.bowlUpper, 11);
                                      }),
                                      wait(1.0f), call([&n] { startMove(n.bowl, kBowlAway); }), wait(0.5f),
                                      call([&n] { startScale(n.zoomInFoot, 0, 0.4f); }), wait(0.5f), call([this, &n] {
                                          startMove(n.soap, kSoapHome);
                                          arm(Soap);
                                      })});
                    }});

    addStep(Soap, {.name = "soap",
                   .kind = StepKind::Rub,
                   .tool = n.soap,
                   .target = n.thermoDummy,
                   .home = kSoapHome,
                   .arming = kWashPulse,
                   .release = kWashPulse,
                   .hintOffset = Vec2{-10, -10},
                   .loopSound = "sounds/rub.mp3",
                   .overlays = {{n.dustHead, false}, {n.foamHead, true}},
                   .particles = {n.bubbleParticle},
                   .beforeParticles = [&n] {
                       // Puts the bubbles on the patient's head zone, which placePatient has set
                       // from the row.
                       if (n.bubbleParticle && n.thermoDummy) n.bubbleParticle->setPosition(n.thermoDummy->getPosition());
                   },
                   .onDone = [this] { handOn(step(Soap), kSoapAway, Shower); }});

    // Works on the same zone as the soap and undoes its foam: the same node, with the opposite
    // flag.
    addStep(Shower, {.name = "shower",
                     .kind = StepKind::Rub,
                     .tool = n.shower,
                     .target = n.thermoDummy,
                     .home = kShowerHome,
                     .arming = kWashPulse,
                     .release = kWashPulse,
                     .hintOffset = Vec2{-10, -10},
                     .loopSound = "sounds/shower.mp3",
                     .overlays = {{n.foamHead, false}},
                     .particles = {n.showerParticle},
                     .onDone = [this] { handOn(step(Shower), kShowerAway, ShadowRemover); }});

    addStep(ShadowRemover, {.name = "shadow remover",
                            .kind = StepKind::Rub,
                            .tool = n.shadowRemover,
                            .target = n.dummyEye,
                            .home = kShadowRemoverHome,
                            .arming = kShadowPulse,
                            .release = kShadowPulse,
                            .hintOffset = Vec2{-10, -70},
                            .loopSound = "sounds/straitner.mp3",
                            .overlays = {{n.shadow, false}},
                            .particles = {n.shadowParticle},
                            .onDone = [this] { handOn(step(ShadowRemover), kShadowRemoverAway, Magnifier); }});

    addStep(Magnifier, {.name = "magnifier",
                        .kind = StepKind::Drop,
                        .tool = n.magnifier,
                        .target = n.dummyMagnifier,
                        .home = kMagnifierHome,
                        .arming = kMagnifierPulse,
                        .release = kMagnifierPulse,
                        .hintOffset = Vec2{-10, -30},
                        .hintStaysOnRelease = true,
                        .onDone = [this, &n] {
                            // The resting spot is an offset from the zone: a zone at (600, 300)
                            // puts the magnifier at (650, 200). Without a zone it falls back to
                            // its home.
                            Vec2 over = n.dummyMagnifier ? n.dummyMagnifier->getPosition() + kMagnifierOnPatient
                                                         : kMagnifierHome;
                            // The magnifier stays on the patient, enlarged and upright, because
                            // the germs to be tapped are its children. It leaves only in
                            // germsDone.
                            run(n.magnifier, {moveTo(0.4f, over), scaleTo(0.3f, 0.65f), rotateTo(0.3f, 0), wait(0.1f),
                                              call([this] { arm(Germs); })});
                        }});

    // This step has no tool to drag, only targets to tap. The list copies the germ pointers as
    // they are now, so findNodes must have run.
    addStep(Germs, {.name = "germs",
                    .kind = StepKind::TapCounter,
                    .arming = kGermPulse,
                    .particles = {n.germParticle},
                    .targets = std::vector<engine::Node*>(n.germs.begin(), n.germs.end()),
                    .tapSound = "success_0.mp3",
                    .onDone = [this] { germsDone(); }});

    std::vector<StepOverlay> bones{{n.bones, true}};
    // The next step is named by partsSlot and not armed by a callback here; the scanner also gets
    // the glasses' close-up and the parts panel so that it can bring them in.
    addScanner(Scanner, {.tool = n.scanner,
                          .zone = n.dummyScanner,
                          .home = kScannerHome,
                          .away = kScannerAway,
                          .particle = n.scannerParticle,
                          .revealed = bones,
                          .stomach = n.zoomInStomach,
                          .stomachAway = kStomachAway,
                          .glassesZoom = n.glasses.zoom,
                          .partsPanel = n.glasses.grid,
                          .partsSlot = GlassesParts});

    // Runs on the scene, as no single tool carries this ending. The grid leaves at once, the
    // close-up shrinks from 1.0 s, the reward comes at 2.4 s, the blood-pressure tool at 2.9 s and
    // its arming at 3.4 s.
    addGlassesParts(GlassesParts, n.glasses, kPartHomes, kPartRevealAt, [this, &n] {
                               runAction(engine::Sequence::create(
                                   {call([&n] { startMove(n.glasses.grid, kGridAway); }), wait(1.0f),
                                    call([&n] { startScale(n.glasses.zoom, 0, 0.5f); }), wait(1.4f),
                                    call([this] { stepReward(true); }), wait(0.5f),
                                    call([&n] { startMove(n.bpTool, kBpToolHome); }), wait(0.5f),
                                    call([this] { arm(BpTool); })}));
    });

    // The callback returns its actions and does not run them, so theEnd happens when the sequence
    // they are placed in reaches it, with the patient's joy after it.
    addBloodPressure(BpTool, BpTaps, n.bpTool, n.dummyBp, kBpToolHome, false, [this] {
        Parts last{call([this] { theEnd(); })};
        for (engine::FiniteTimeAction* a : patientJoy()) last.push_back(a);
        return last;
    });

    // The first list holds all fourteen steps. The other two leave out Germs and BpTaps, which are
    // tapped and never dragged, and hold the same twelve steps in different orders. A new step has
    // to be entered here as well as declared.
    beganOrder_ = order({Injection, Mask, FootCleaner, Tube, Cloth, Soap, Shower, ShadowRemover, Magnifier, Germs,
                         Scanner, GlassesParts, BpTool, BpTaps});
    movedOrder_ = order({Injection, Mask, FootCleaner, Tube, Cloth, Soap, Shower, ShadowRemover, Magnifier, Scanner,
                         GlassesParts, BpTool});
    endedOrder_ = order({Tube, Injection, Cloth, GlassesParts, FootCleaner, Mask, Soap, Shower, ShadowRemover,
                         Magnifier, Scanner, BpTool});
}

// ----------------------------------------------------------------------- intro

void GamePlaySceneFracture4::introSequence() {
    Nodes& n = *n_;
    // The syringe gets its waiting picture before it slides in, and the step is armed 0.5 s after
    // the slide begins.
    runAction(engine::Sequence::create({wait(kIntroLead), call([&n] { shotPicture(n.injection, 0); }),
                                        call([&n] { startMove(n.injection, kInjectionHome); }), wait(0.5f),
                                        call([this] { arm(Injection); }), wait(0.5f)}));
    // Starts at once, beside the sequence above and not after it, so the patient already cries
    // during the lead.
    rewards_.startCryLoop();
}

// ------------------------------------------------------------------- the steps

void GamePlaySceneFracture4::injectionPass(int before) {
    // Plays one injection; before is the number of drops already counted, so 0 is the first piece
    // of wood. Picture 1 comes at 1.1 s, the wood shrinks from 1.9 s, the syringe is home at 3.2 s
    // and away at 4.5 s, and at 5.4 s the pass is counted.
    Nodes& n = *n_;
    // Holds the patient on one frame so that the body stays under the fixed injection points;
    // injectionsDone lets it move again.
    if (engine::Timeline* t = patientTimeline()) t->gotoFrameAndPause(kHeldFrame);
    // A count outside 0..2 is treated as 0, which keeps the index inside the three-element arrays.
    int k = before < 0 || before > 2 ? 0 : before;
    engine::Sprite* shot = n.injection;
    engine::Node* wood = n.woods[size_t(k)];
    run(shot, {moveTo(0.4f, patient().injectionPoints[size_t(k)]), wait(0.7f), call([shot] { shotPicture(shot, 1); }),
               wait(0.8f), call([shot, wood] {
                   startScale(wood, 0, 0.8f);
                   shotPicture(shot, 2);
               }),
               wait(0.8f), moveTo(0.5f, kInjectionHome), wait(0.8f), moveTo(0.5f, kInjectionAway), wait(0.9f),
               call([this, &n, k, shot] {
                   ToolStep& s = step(Injection);
                   // After pass 0 the syringe is refilled, slides back in and aims at
                   // woodZones[1]. After the last pass it stays away. The target is changed before
                   // the drop is counted, so the step goes on with the new zone.
                   if (k + 1 < kInjectionPasses) {
                       shotPicture(shot, 0);
                       startMove(shot, kInjectionHome);
                       s.target = n.woodZones[size_t(k + 1)];
                   }
                   chain_.countDrop(s);
               })});
}

void GamePlaySceneFracture4::injectionsDone() {
    Nodes& n = *n_;
    // Comes before the completion sound, which it would otherwise cut off.
    stopAllEffect();
    chain_.burstExplosion();
    playEffect("sounds/completion.mp3", false);
    if (engine::Timeline* t = patientTimeline()) t->resume();
    happyAni();
    startMove(n.mask, kMaskHome);
    arm(Mask);
}

// Shared ending of the soap, shower and shadow-remover steps. The reward comes at 0.9 s, the tool
// leaves at 1.9 s, and at 2.8 s the next tool slides in and is armed. The callback keeps a pointer
// to the following step, so steps must not be moved in memory while this runs.
void GamePlaySceneFracture4::handOn(ToolStep& s, Vec2 away, int next) {
    ToolStep* following = &step(next);
    run(s.tool, {moveTo(0.4f, s.home), wait(0.5f), call([this] { stepReward(true); }), wait(1.0f), moveTo(0.4f, away),
                 wait(0.5f), call([this, following, next] {
                     startMove(following->tool, following->home);
                     arm(next);
                 })});
}

void GamePlaySceneFracture4::germsDone() {
    Nodes& n = *n_;
    run(n.magnifier, {wait(0.6f), call([this] { stepReward(true); }), wait(1.5f), call([&n] {
                          // Undoes what the magnifier step did: back home and down from 0.65 to
                          // 0.3, before it leaves 0.8 s later. startScale takes the scale first
                          // and the time second, the reverse of scaleTo.
                          startMove(n.magnifier, kMagnifierHome);
                          startScale(n.magnifier, 0.3f, 0.2f);
                      }),
                      wait(0.8f), call([&n] { startMove(n.magnifier, kMagnifierAway); }), wait(0.5f),
                      call([this, &n] {
                          // The stomach panel comes in together with the scanner because the bones
                          // that the scan reveals are inside it.
                          startMove(n.zoomInStomach, kStomachIn);
                          startMove(n.scanner, kScannerHome);
                          arm(Scanner);
                          enableSceneTouch();
                      })});
}

// Called from the sequence that follows the last blood-pressure tap. It arms no further step: what
// remains is the celebration, the confetti and the pulsing next button, which is skipped if there
// is none.
void GamePlaySceneFracture4::theEnd() {
    setBusy(false);
    rewards_.Celebration(&tickBook(), kBpTick);  // the tick, effects stopped, the praise, "endScene"
    for (const char* name : {"confetti_0", "confetti_1"})
        if (engine::ParticleSystem* p = frameParticle(name)) p->resetSystem();
    if (engine::Sprite* next = nextButton()) scaleUpDown(next, 0.3f, 1.1f, 1.0f);
    chain_.burstExplosion();
}
