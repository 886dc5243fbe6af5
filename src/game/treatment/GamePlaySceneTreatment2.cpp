/*
 * Plays a long treatment as a list of declared steps handed to a shared chain. The build finds the
 * nodes, puts them in their starting state and then describes each step by its tool, target and
 * call-backs. When a step is done, its call-back rewards the player, moves props in and out and
 * arms the next step, so those call-backs hold the order of play. Touches pass through fixed lists
 * of steps, with extra handling for the pattern panels' icons. The build order matters, because
 * the steps copy node pointers that must have been found by then.
 */
#include <string>
#include <string_view>

#include "engine/action/Actions.h"
#include "engine/particle/ParticleSystem.h"
#include "engine/platform/Random.h"
#include "engine/scene/Sprite.h"
#include "engine/timeline/LayoutLoader.h"
#include "engine/timeline/Timeline.h"
#include "framework/Steps.h"
#include "game/kit/RoomParts.h"
#include "game/treatment/GamePlaySceneTreatment2.h"

namespace {

using engine::Vec2;
using steps::call;
using steps::moveTo;
using steps::opacityNow;
using steps::positionNow;
using steps::run;
using steps::visibleNow;
using steps::wait;

constexpr const char* kDoctorRig = "char_doctor.csb";
constexpr const char* kTickBookFile = "tickBookT.csb";
constexpr const char* kDeviceFile = "bloodPressure_0.csb";
constexpr int kPatterns = 6;     // icons "0".."5" of each pattern panel
constexpr int kReadingTick = 3;  // the tick mark the device's readings pop
constexpr int kScissorsRestFrame = 340;
// The picker comes back for the next splinter while at most one came before.
constexpr int kSplinterLimit = GamePlaySceneTreatment2::kSplinters - 2;

// Homes of the tools (where they rest while armed and go back on a release).
constexpr Vec2 kScissorHome{168, 95};
constexpr Vec2 kPickerHome{125, 97};
constexpr Vec2 kSprayHome{168, 102};
constexpr Vec2 kHoneyToolHome{184, 84};
constexpr Vec2 kRedRemoverHome{119, 124};  // in "bowl"
constexpr Vec2 kScannerHome{570, 36};
constexpr Vec2 kCapsuleHome{71, 260};
constexpr Vec2 kEarCleanerHome{154, 105};
constexpr Vec2 kScissor2Home{168, 95};
constexpr Vec2 kBandageHome{168, 95};
constexpr Vec2 kCottonHome{150, 80};
constexpr Vec2 kCuffHome{194, 100};

// Where tools, props and views come in and go.
constexpr Vec2 kScissorAway{168, -395};
constexpr Vec2 kPickerAway{125, -300};
constexpr Vec2 kBasketAway{549, -362};
constexpr Vec2 kSprayAway{168, -302};
// Where the honey tool is brought when it finishes, a different place from its home at (184, 84);
// from here it drops straight down by 200.
constexpr Vec2 kHoneyToolSpot{119, 124};
constexpr Vec2 kHoneyToolAway{119, -76};
constexpr Vec2 kBowlIn{161, 109};
constexpr Vec2 kBowlAway{161, -91};
constexpr Vec2 kRedRemoverAway{119, -76};  // in "bowl"
constexpr Vec2 kStomachIn{184, 160};
constexpr Vec2 kStomachAway{184, -440};
constexpr Vec2 kScannerAway{570, -164};
constexpr Vec2 kEarCleanerAway{154, -195};
constexpr Vec2 kPanelIn{68, 254};
// An offset, not a position: patternTicked adds it to the panel's X, so a panel resting at 68 ends
// at -232.
constexpr float kPanelAwayX = -300;
constexpr Vec2 kCottonAway{150, -120};
// This and the two other drops below are distances for MoveBy, counted from wherever the node
// stands.
constexpr float kRibbonDrop = -700;
constexpr float kBeesDrop = -900;
constexpr Vec2 kDeviceLeaves{0, 130};

constexpr float kComeIn = 0.5f;  // every tool or panel that slides in
constexpr float kEarViewScale = 0.7f;
constexpr float kNailViewScale = 0.6f;
// The rim and the remover trade these two values while the remover is held, so the remover shows
// in front of the bowl, and take them back afterwards.
constexpr int kRimZ = 11;  // "bowlUpper" over the remover at rest
constexpr int kRemoverZ = 10;

constexpr StepPulse kSmallPulse{0.3f, 1.1f, 1.0f};
constexpr StepPulse kScissorPulse{0.5f, 0.75f, 0.65f};
constexpr StepPulse kSlowPulse{0.5f, 1.1f, 1.0f};

long drawNumber() { return engine::Random::getInstance()->lrand48(); }

/// A call-back that slides `node` to `to` in `seconds`.
engine::FiniteTimeAction* slide(engine::Node* node, Vec2 to, float seconds = kComeIn) {
    // Being a call-back, this starts the move on another node and lets the sequence go straight
    // on. A wait after it is what gives the move time to finish.
    return steps::moveNodeTo(node, seconds, to);
}

/// A drop (pulsedStep), without a drop sound.
ToolStep dropStep(const char* name, engine::Node* tool, engine::Node* target, Vec2 home, StepPulse pulse, Vec2 hint) {
    // Starts from the shared drop step and changes one field, so whatever pulsedStep fills in
    // otherwise still holds.
    ToolStep s = pulsedStep(name, StepKind::Drop, tool, target, home, pulse, hint);
    s.dropSound = "";
    return s;
}
/// A rub's overlay: `node` fades as the progress grows.
std::vector<StepOverlay> fading(engine::Node* node) { return {{node, false}}; }

}  // namespace

// Plain pointers into the scene's tree, looked up once by findNodes. The block owns none of the
// nodes; deleting it frees the block alone.
struct GamePlaySceneTreatment2::Nodes {
    engine::Node *scissor, *ribbonZone, *ribbonCut;
    engine::ParticleSystem* ribbonParticle;
    engine::Node *picker, *pickerWood, *basket, *basketWood;
    // Index i belongs to the same splinter here and in splinters below: this is the zone where it
    // is picked up, the other the piece in the patient.
    std::array<engine::Node*, kSplinters> splinterZones;
    engine::Node *beesZone, *bees, *spray;
    engine::ParticleSystem* sprayParticle;
    engine::Node *honeyTool, *bowl, *bowlRim, *redRemover;
    engine::ParticleSystem* rubParticle;
    engine::Node *scannerZone, *scanner;
    engine::ParticleSystem* scannerParticle;
    engine::Node* stomach;
    std::array<engine::Node*, 4> germs;
    engine::Node* swallowed;  // "capsule_0"
    engine::ParticleSystem* germParticle;
    engine::Node *capsule, *capsuleZone, *earCleaner;
    engine::Sprite* earView;
    engine::Node *earDirt, *earZone;
    engine::ParticleSystem* earParticle;
    engine::Node* nailView;
    // One foot per patient at index patient - 1; settleNodes shows the chosen one.
    std::array<engine::Node*, 3> feet;
    engine::Node *nail, *scratch, *dot;
    engine::Sprite *footBandage, *plaster;
    // Also indexed by patient - 1. The steps take the chosen patient's zone from each array.
    std::array<engine::Node*, 3> nailZones, scratchZones, dotZones;
    engine::Node* scissor2;
    engine::ParticleSystem* nailParticle;
    engine::Node *bandage, *bandagePanel, *bandageTick, *cotton, *plasterPanel, *plasterTick, *cotton2;
    std::array<engine::Node*, kPatterns> bandageIcons, plasterIcons;
    engine::Node *cuff, *cuffZone, *device, *startUp;
    // The patient's own.
    std::array<engine::Node*, kSplinters> splinters;
    engine::Node *honey, *redness, *ribbon;
};

// Nodes is defined in this file, so the deletion has to stand here, where the type is complete.
GamePlaySceneTreatment2::~GamePlaySceneTreatment2() { delete n_; }

// ------------------------------------------------------------------ build step

bool GamePlaySceneTreatment2::buildOwn() {
    attachChain();
    tickBook_.build(layoutRoot(), kTickBookFile);
    // Comes before findNodes, which looks for splinters, honey and ribbon below the patient's own
    // bones.
    buildCharacters({kDoctorRig, treatment2Patient(1).rig, treatment2Patient(2).rig, treatment2Patient(3).rig});
    findNodes();
    settleNodes();
    // Last, because the steps copy pointers out of the block that findNodes fills.
    declareSteps();
    return true;
}

void GamePlaySceneTreatment2::findNodes() {
    // The empty braces set all the pointers to null, so a member not yet looked up reads as null
    // instead of garbage.
    n_ = new Nodes{};
    Nodes& n = *n_;
    engine::Node* root = layoutRoot();
    auto find = [root](const std::string& name) { return child(root, name); };
    auto particle = childAs<engine::ParticleSystem>;
    auto sprite = childAs<engine::Sprite>;
    // Patient number from 1 to 3 here, while declareSteps uses a p that is one less.
    int p = handOver();

    n.scissor = find("scissor");
    n.ribbonZone = find("dummyRibbon");
    n.ribbonParticle = particle(root, "scissorParticle");
    n.ribbonCut = find("riboon_cut");
    picker_.build(root, kPickerHome);
    // The picker helper has already found its own nodes; they are copied so that settling and
    // steps can reach them like the others.
    n.picker = picker_.picker;
    n.pickerWood = picker_.carried;
    for (int i = 0; i < kSplinters; ++i) n.splinterZones[size_t(i)] = find(numbered("dummyWood", i + 1));
    n.basket = picker_.basket;
    n.basketWood = picker_.fallen;
    n.beesZone = find("dummyBees");
    n.bees = find("bees");
    n.spray = find("spray");
    // Looked up below the spray, so it travels with the tool. The shared rub particle is searched
    // from the root instead and has to be moved by placeAt.
    n.sprayParticle = particle(n.spray, "sprayParticle");
    n.honeyTool = find("honeyTool");
    n.bowl = find("bowl");
    n.bowlRim = child(n.bowl, "bowlUpper");
    n.redRemover = child(n.bowl, "redRemover");
    n.rubParticle = particle(root, "rubParticle");
    n.scannerZone = find("dummyScanner");
    n.scanner = find("scanner");
    n.scannerParticle = particle(n.scanner, "scannerParticle");
    n.stomach = find("zoomInStomach");
    for (int i = 0; i < 4; ++i) n.germs[size_t(i)] = child(n.stomach, numbered("germ", i + 1));
    n.swallowed = child(n.stomach, "capsule_0");
    n.germParticle = particle(n.stomach, "germParticle");
    n.capsule = find("capsule");
    n.capsuleZone = find("dummyCapsule");
    n.earCleaner = find("earCleaner");
    n.earView = sprite(root, "zoomInEar");
    n.earDirt = child(n.earView, "dustEar");
    n.earParticle = particle(n.earDirt, "earParticle");
    n.earZone = find("dummyEar");
    n.nailView = find("zoomInNail");
    for (int i = 0; i < 3; ++i) {
        n.feet[size_t(i)] = child(n.nailView, numbered("foot", i + 1));
        n.nailZones[size_t(i)] = find(numbered("dummyNail", i + 1));
        n.scratchZones[size_t(i)] = find(numbered("dummyScratch", i + 1));
        n.dotZones[size_t(i)] = find(numbered("dummyScratchDot", i + 1));
    }
    // Patient 3 gets feet[2]. The nail, scratch, dot and plaster are then searched below this
    // foot, as a search from the root could meet another foot's.
    engine::Node* foot = n.feet[size_t(p - 1)];
    n.nail = child(foot, "nail");
    n.footBandage = sprite(foot, "bandage");
    n.scratch = child(foot, "scratch");
    n.dot = child(foot, "dot");
    n.plaster = sprite(foot, "sunnyPlast");
    n.scissor2 = find("scissor2");
    n.nailParticle = particle(root, "scissorParticle2");
    // "bandage" names the tool and a bandage on every foot; breadth first, the
    // lookup meets the tool, a child of the root, before the feet's.
    n.bandage = find("bandage");
    n.bandagePanel = find("gridBandage");
    n.bandageTick = child(n.bandagePanel, "tickBtn");
    n.plasterPanel = find("gridSunnyPlast");
    n.plasterTick = child(n.plasterPanel, "tickBtn2");
    for (int i = 0; i < kPatterns; ++i) {
        // Both panels name their icons "0" to "5", so the search must start at the panel to keep
        // the two sets apart.
        n.bandageIcons[size_t(i)] = child(n.bandagePanel, std::to_string(i));
        n.plasterIcons[size_t(i)] = child(n.plasterPanel, std::to_string(i));
    }
    n.cotton = find("cotton");
    n.cotton2 = find("cotton2");
    n.cuff = find("bpTool");
    n.cuffZone = find("dummyBp");
    n.device = find("bloodPressure");
    n.startUp = find("dumy");

    const Treatment2Patient& row = patient();
    engine::Node* me = patientNode();
    // Splinter i hangs on the i-th bone in the patient's row and carries the number i + 1 in its
    // name.
    for (int i = 0; i < kSplinters; ++i)
        n.splinters[size_t(i)] = child(findBelow(me, row.splinterBones[size_t(i)]), numbered("wood", i + 1));
    // Honey and redness share one bone, which is why both rubs can later use the same zone.
    engine::Node* honeyBone = findBelow(me, row.honeyBone);
    n.honey = child(honeyBone, "honey");
    n.redness = child(honeyBone, "redness");
    n.ribbon = child(findBelow(me, row.ribbonBone), "ribbon");
}

void GamePlaySceneTreatment2::settleNodes() {
    Nodes& n = *n_;
    const Treatment2Patient& row = patient();
    auto stop = [](engine::ParticleSystem* p) {
        if (p) p->stopSystem();
    };

    // Places come from the patient's row, because the same props must fit three different figures.
    positionNow(n.ribbonParticle, row.ribbonParticle);
    stop(n.ribbonParticle);
    positionNow(n.ribbonZone, row.ribbonZone);
    positionNow(n.ribbonCut, row.ribbonCut);
    visibleNow(n.ribbonCut, false);
    visibleNow(n.pickerWood, false);
    for (int i = 0; i < kSplinters; ++i) {
        positionNow(n.splinterZones[size_t(i)], row.splinterZones[size_t(i)]);
        opacityNow(n.splinterZones[size_t(i)], 0);
    }
    visibleNow(n.basketWood, false);
    positionNow(n.beesZone, row.beesZone);
    visibleNow(n.beesZone, false);
    positionNow(n.bees, row.bees);
    stop(n.sprayParticle);
    // At rest the rim (11) covers the remover (10), so the remover seems to stand inside the bowl.
    if (n.bowlRim) n.bowlRim->setLocalZOrder(kRimZ);
    if (n.redRemover) n.redRemover->setLocalZOrder(kRemoverZ);
    stop(n.rubParticle);
    positionNow(n.scannerZone, row.scannerZone);
    stop(n.scannerParticle);
    // The germs start transparent because the scanner's overlays raise their opacity as the scan
    // proceeds.
    for (engine::Node* germ : n.germs) opacityNow(germ, 0);
    visibleNow(n.swallowed, false);
    stop(n.germParticle);
    visibleNow(n.capsule, true);
    visibleNow(n.capsuleZone, false);
    // One ear view serves all patients; the picture and the place of its dirt are swapped in from
    // the row.
    if (n.earView) n.earView->setTexture(row.earPicture);
    positionNow(n.earDirt, row.earDirt);
    stop(n.earParticle);
    positionNow(n.earZone, row.earZone);
    // Folded away by scale. The ear step's ending grows the view to 0.6 and the dot step's ending
    // shrinks it to 0 again.
    if (n.nailView) n.nailView->setScale(0);
    for (engine::Node* foot : n.feet) visibleNow(foot, false);
    // Must follow the loop that hides all the feet; the other way round the chosen foot would
    // vanish too.
    visibleNow(n.feet[size_t(handOver() - 1)], true);
    // The nail rub fades this node, so it starts from full opacity.
    opacityNow(n.nail, 255);
    visibleNow(n.footBandage, false);
    visibleNow(n.plaster, false);
    visibleNow(n.scratch, true);
    visibleNow(n.dot, true);
    for (int i = 0; i < 3; ++i) {
        visibleNow(n.nailZones[size_t(i)], false);
        visibleNow(n.scratchZones[size_t(i)], false);
        visibleNow(n.dotZones[size_t(i)], false);
    }
    stop(n.nailParticle);
    visibleNow(n.bandage, true);
    for (int i = 0; i < kPatterns; ++i) {
        visibleNow(n.bandageIcons[size_t(i)], true);
        visibleNow(n.plasterIcons[size_t(i)], true);
    }
    // A tick stays hidden until patternTap sees a choice, so the player has no visible way on
    // before picking a pattern.
    visibleNow(n.bandageTick, false);
    visibleNow(n.plasterTick, false);
    visibleNow(n.cotton, true);
    visibleNow(n.cotton2, true);
    positionNow(n.cuffZone, row.cuffZone);
    positionNow(n.device, row.device);
    deviceTimeline_ = engine::createTimeline(kDeviceFile);
    // Run as an action on the device, the timeline is advanced with that node; the later play
    // calls only choose what it shows.
    if (n.device) n.device->runAction(deviceTimeline_.get());

    for (engine::Node* splinter : n.splinters) visibleNow(splinter, true);
    visibleNow(n.redness, true);
    visibleNow(n.ribbon, true);
}

// --------------------------------------------------------------- the steps

void GamePlaySceneTreatment2::declareSteps() {
    // The steps copy pointers out of n now, while their call-backs go through n_ at the time they
    // run.
    Nodes& n = *n_;
    // Zero-based, to index the per-patient zones: patient 2 uses entry 1.
    const int p = handOver() - 1;

    // 1. Scissors on the ribbon.
    ToolStep ribbon =
        rubStep("ribbon", n.scissor, n.ribbonZone, kScissorHome, kScissorPulse, {-10, -60}, "sounds/scissor.mp3");
    ribbon.particles = {n.ribbonParticle};
    // This animation loops, so both the release and the finish have to rest the scissors or the
    // blades would go on cutting in the air.
    ribbon.onContact = [this] { secondLayoutTimeline()->play("scissorAni", true); };
    ribbon.onRelease = [this] { restScissors(); };
    ribbon.onDone = [this] { ribbonCut(); };
    // The step is moved into the chain, so its fields must all be filled before this line; later
    // changes go through step(Ribbon).
    addStep(Ribbon, std::move(ribbon));

    // 2. The picker takes the splinters to the basket one by one; its drop
    // zone is the basket, tested only while a splinter is carried.
    addStep(Splinters, ToolStep{.name = "splinters",
                                .kind = StepKind::CountedDrop,
                                .tool = n.picker,
                                .target = n.basket,
                                .home = kPickerHome,
                                .arming = kSmallPulse,
                                .release = kSmallPulse,
                                .hintOffset = Vec2{-10, -80},
                                .dropSound = "",
                                .limit = kSplinterLimit,
                                .pickups = {n.splinterZones.begin(), n.splinterZones.end()},
                                .carryHint = kBasketHint,
                                .onRelease = [this] { picker_.release(*this, step(Splinters)); },
                                .onDrop = [this](int) { picker_.drop(*this, step(Splinters)); },
                                .onTake =
                                    [this](int i) { picker_.pull(*this, step(Splinters), n_->splinters[size_t(i)]); },
                                .onDone = [this] { splintersDone(); }});

    // 3. The spray drives the bees away.
    ToolStep bees = rubStep("bees", n.spray, n.beesZone, kSprayHome, kSmallPulse, {-10, -40}, "sounds/spray.mp3");
    bees.particles = {n.sprayParticle};
    bees.onContact = [this] {
        // Contact keeps the bees pulsing between 0.6 and 0.55 of their size. beesGone stops that
        // pulse before they fall.
        if (n_->bees) scaleUpDown(n_->bees, 0.1f, 0.6f, 0.55f);
    };
    bees.onDone = [this] { beesGone(); };
    addStep(Bees, std::move(bees));

    // 4. and 5. Honey, then redness, rubbed off where the bees were.
    auto rubAtBees = [this] { placeAt(n_->rubParticle, n_->beesZone); };
    ToolStep honey =
        rubStep("honey", n.honeyTool, n.beesZone, kHoneyToolHome, kSmallPulse, {-10, -40}, "sounds/rub.mp3");
    // The honey on the patient turns paler as the rub proceeds, which shows the player how far it
    // is.
    honey.overlays = fading(n.honey);
    honey.particles = {n.rubParticle};
    // Honey and redness share one particle system, so it is brought to the zone before it starts.
    honey.beforeParticles = rubAtBees;
    honey.onDone = [this] {
        // The bowl's slide is a call-back, so the redness step is armed as the bowl sets off, not
        // when it arrives.
        finishAndLeave(step(Honey), kHoneyToolSpot, kHoneyToolAway, kComeIn,
                       {slide(n_->bowl, kBowlIn), call([this] { arm(Redness); })});
    };
    addStep(Honey, std::move(honey));

    // The remover lives in the bowl: it is picked and follows the finger in
    // the bowl's space (the follow hook below), while the zone takes the
    // finger's layer point. Its release brings it back under the bowl's rim.
    ToolStep redness =
        rubStep("redness", n.redRemover, n.beesZone, kRedRemoverHome, kSmallPulse, {-10, -40}, "sounds/rub.mp3");
    redness.toolSpace = PointSpace::Parent;
    redness.test = DropTest::FingerInZone;
    // Takes out the shared release pulse, because onRelease below plays its own pulse, later, once
    // the remover is back in the bowl.
    redness.release.reset();
    redness.overlays = fading(n.redness);
    redness.particles = {n.rubParticle};
    redness.beforeParticles = rubAtBees;
    redness.onPick = [this] {
        // Raised above the rim, or the held remover would be drawn behind the bowl's edge as it is
        // pulled out.
        if (n_->redRemover) n_->redRemover->setLocalZOrder(kRimZ);
        if (n_->bowlRim) n_->bowlRim->setLocalZOrder(kRemoverZ);
    };
    redness.onRelease = [this] {
        // Alongside the shared move home (0.2 s): 0.4 s after it, the rim goes back on top.
        run(n_->redRemover, {wait(0.2f + 0.4f), call([this] {
                                 if (n_->bowlRim) n_->bowlRim->setLocalZOrder(kRimZ);
                             }),
                             call([this] {
                                 if (n_->redRemover) n_->redRemover->setLocalZOrder(kRemoverZ);
                             }),
                             call([this] { scaleUpDown(n_->redRemover, 0.3f, 1.1f, 1.0f); })});
    };
    redness.onDone = [this] {
        // The remover lies inside the bowl, so its own slide down by 200 adds to the bowl's 200.
        // The 0.5 s wait after the two slides lets both leave before the stomach and the scanner
        // come in.
        run(n_->redRemover,
            {moveTo(0.2f, kRedRemoverHome), wait(0.2f), call([this] { cueAndHappy(); }), call([this] {
                 if (n_->redRemover) n_->redRemover->setLocalZOrder(kRemoverZ);
                 if (n_->bowlRim) n_->bowlRim->setLocalZOrder(kRimZ);
             }),
             wait(1.3f), slide(n_->bowl, kBowlAway), slide(n_->redRemover, kRedRemoverAway), wait(0.5f),
             slide(n_->stomach, kStomachIn), slide(n_->scanner, kScannerHome), call([this] { arm(Scanner); })});
    };
    addStep(Redness, std::move(redness));
    // The hook belongs to the chain, not to one step, hence the test that the remover is the tool
    // being held. It turns the finger's world point into the bowl's space; a layer position would
    // be off by the bowl's own place.
    chain_.setFollowHook([this] {
        ToolStep& s = step(Redness);
        if (chain_.isHeld(s) && s.tool) s.tool->setPosition(SceneFrame::inParentOf(s.tool, touchWorld_));
    });

    // 6. The scanner shows the germs as it works.
    ToolStep scanner =
        rubStep("scanner", n.scanner, n.scannerZone, kScannerHome, kSmallPulse, {-10, -40}, "sounds/x-ray.mp3");
    // Sets this rub's own rate of progress; the other rubs in this file keep the one rubStep gives
    // them.
    scanner.increment = 0.004;
    // The true flag makes the germs appear with the progress, the reverse of fading(), whose false
    // makes a node disappear.
    for (engine::Node* germ : n.germs) scanner.overlays.push_back({germ, true});
    scanner.particles = {n.scannerParticle};
    scanner.onDone = [this] {
        // Runs on the scanner, so the move takes the tool itself away; the germs answer taps 1.3 s
        // after the cue.
        run(n_->scanner, {moveTo(0.2f, kScannerAway), wait(0.2f), call([this] { cueAndHappy(); }), wait(1.3f),
                          call([this] { arm(Germs); })});
    };
    addStep(Scanner, std::move(scanner));

    // 7. The four germs, tapped away.
    addStep(Germs, ToolStep{.name = "germs",
                            .kind = StepKind::TapCounter,
                            .arming = kSmallPulse,
                            .particles = {n.germParticle},
                            .targets = {n.germs.begin(), n.germs.end()},
                            .onDone = [this] {
                                // The call-backs take no time, so the capsule sets off 1.4 + 0.5 =
                                // 1.9 s after the last germ. The stomach stays in view, since
                                // capsuleSwallowed still needs it.
                                run(n_->stomach, {call([this] { cueAndHappy(); }), wait(1.4f), wait(0.5f), call([this] {
                                                      if (n_->capsule)
                                                          n_->capsule->runAction(moveTo(kComeIn, kCapsuleHome));
                                                      enableSceneTouch();
                                                  }),
                                                  call([this] { arm(Capsule); })});
                            }});

    // 8. The capsule, swallowed.
    ToolStep capsule = dropStep("capsule", n.capsule, n.capsuleZone, kCapsuleHome, kSmallPulse, {-10, -30});
    capsule.onDone = [this] { capsuleSwallowed(); };
    addStep(Capsule, std::move(capsule));

    // 9. The ear cleaner takes the dirt off, shown in the ear view.
    ToolStep ear = rubStep("ear", n.earCleaner, n.earZone, kEarCleanerHome, kSmallPulse, {-10, -30}, "sounds/rub.mp3");
    ear.overlays = fading(n.earDirt);
    ear.particles = {n.earParticle};
    // The particle lies below the dirt it marks, so its place has to be worked out through placeAt
    // and not copied.
    ear.beforeParticles = [this] { placeAt(n_->earParticle, n_->earDirt); };
    ear.onDone = [this] {
        chain_.burstExplosion();
        // Once the cleaner is gone the ear view shrinks for 0.4 s within the 1.0 s wait, so it is
        // closed before the nail view opens.
        finishAndLeave(step(Ear), kEarCleanerHome, kEarCleanerAway, 0.2f,
                       {steps::scaleNodeTo(n_->earView, 0.4f, 0), wait(1.0f), steps::scaleNodeTo(n_->nailView, 0.5f, kNailViewScale),
                        slide(n_->scissor2, kScissor2Home), wait(0.5f), call([this] { arm(Nail); })});
    };
    addStep(Ear, std::move(ear));

    // 10. The nail scissors, on the chosen patient's foot.
    ToolStep nail =
        rubStep("nail", n.scissor2, n.nailZones[size_t(p)], kScissor2Home, kScissorPulse, {-10, -60},
                "sounds/scissor.mp3");
    nail.overlays = fading(n.nail);
    nail.particles = {n.nailParticle};
    // Asks the step for its target, which is already the chosen patient's zone, so no patient
    // index is needed here.
    nail.beforeParticles = [this] { placeAt(n_->nailParticle, step(Nail).target); };
    nail.onContact = [this] { secondLayoutTimeline()->play("scissorAni", true); };
    nail.onRelease = [this] { restScissors(); };
    nail.onDone = [this] {
        // The contact loop is still playing when the rub completes, so the blades are put to rest
        // before the tool leaves.
        restScissors();
        visibleNow(n_->nail, false);
        // Both pairs of scissors rest at (168, 95), so they can share one way out.
        finishAndLeave(step(Nail), kScissor2Home, kScissorAway, 0.2f,
                       {slide(n_->bandage, kBandageHome), wait(0.5f), call([this] { arm(Bandage); })});
    };
    addStep(Nail, std::move(nail));

    // 11. The bandage goes on the nail; its pattern panel comes in.
    ToolStep bandage = dropStep("bandage", n.bandage, n.nailZones[size_t(p)], kBandageHome, kSlowPulse, {-10, -60});
    // The dragged tool is swapped for the foot's own bandage, the sprite that patternTap later
    // repaints. The sequence runs on the panel because its moveTo moves whichever node runs it.
    bandage.onDone = [this] {
        visibleNow(n_->bandage, false);
        visibleNow(n_->footBandage, true);
        run(n_->bandagePanel, {wait(0.5f), call([this] { chain_.completionCue(); }), wait(0.5f), moveTo(0.2f, kPanelIn),
                               call([this] { arm(BandagePattern); })});
    };
    addStep(Bandage, std::move(bandage));

    // Both helpers run before the lists below, which name steps they declare, such as Scratch, Dot
    // and Cuff.
    declarePatterns(kSlowPulse);
    declareDevice();

    // Nail, bandage, patterns and the cotton steps are left out because touchBeganOwn offers them
    // one by one, with the icon tests in between.
    firstBegan_ = order({Ribbon, Splinters, Bees, Honey, Redness, Scanner, Germs, Capsule, Ear, Cuff});
    readings_ = order({Reading1, Reading2, Reading3});
    movedBefore_ = order({Ribbon});
    // The splinters are in neither move list, as touchMovedOwn offers them between the two. Germs
    // and readings are tapped, so moves do not concern them.
    movedAfter_ = order({Bees, Honey, Redness, Scanner, Ear, Cuff, Nail, Capsule, Bandage, Scratch, Dot});
    endedOrder_ =
        order({Ribbon, Splinters, Bees, Honey, Redness, Scanner, Ear, Cuff, Capsule, Nail, Bandage, Scratch, Dot});
}

void GamePlaySceneTreatment2::declarePatterns(const StepPulse& pulse) {
    Nodes& n = *n_;
    const int p = handOver() - 1;
    // A pattern step: its icons answer taps (patternTap), and its tick, tested
    // by the shared choice rule in the panel's space, ends and disarms it.
    auto pattern = [](const char* name, engine::Node* tick, std::function<void()> ticked) {
        return ToolStep{.name = name, .kind = StepKind::Choice, .tick = tick, .onDone = std::move(ticked)};
    };
    // Holds what the two cotton rubs have in common. Catching pulse by reference is fine here
    // because the lambda is used up before this method returns.
    auto cotton = [&pulse](const char* name, engine::Node* tool, engine::Node* target, engine::Node* overlay) {
        ToolStep s = rubStep(name, tool, target, kCottonHome, pulse, {-10, -60}, "sounds/rub.mp3");
        s.overlays = fading(overlay);
        return s;
    };

    // 12. to 15. Bandage pattern, scratch, plaster pattern, dot.
    addStep(BandagePattern, pattern("bandage pattern", n.bandageTick,
                                    [this] { patternTicked(n_->bandagePanel, n_->bandageTick, n_->cotton, Scratch); }));

    ToolStep scratch = cotton("scratch", n.cotton, n.scratchZones[size_t(p)], n.scratch);
    scratch.onDone = [this] {
        // Hides the scratch for good once rubbed, whatever opacity the fading left.
        visibleNow(n_->scratch, false);
        finishAndLeave(step(Scratch), kCottonHome, kCottonAway, 0.2f,
                       {slide(n_->plasterPanel, kPanelIn), wait(0.5f), call([this] { arm(PlasterPattern); })});
    };
    addStep(Scratch, std::move(scratch));

    addStep(PlasterPattern, pattern("plaster pattern", n.plasterTick,
                                    [this] { patternTicked(n_->plasterPanel, n_->plasterTick, n_->cotton2, Dot); }));

    ToolStep dot = cotton("dot", n.cotton2, n.dotZones[size_t(p)], n.dot);
    dot.onDone = [this] {
        visibleNow(n_->dot, false);
        // Closes the nail view and brings in the cuff. The last wait of 1.0 s outlasts the 0.5 s
        // of both moves, so the cuff is armed when it has come to rest.
        finishAndLeave(step(Dot), kCottonHome, kCottonAway, 0.2f,
                       {wait(1.0f), steps::scaleNodeTo(n_->nailView, 0.5f, 0), slide(n_->cuff, kCuffHome), wait(1.0f),
                        call([this] { arm(Cuff); })});
    };
    addStep(Dot, std::move(dot));
}

void GamePlaySceneTreatment2::declareDevice() {
    Nodes& n = *n_;
    // 16. The cuff goes on; the device starts up.
    ToolStep cuff = dropStep("cuff", n.cuff, n.cuffZone, kCuffHome, kSmallPulse, {-10, -40});
    cuff.onDone = [this] { cuffOn(); };
    addStep(Cuff, std::move(cuff));

    // 17. Three taps on the device, one at a time: each tap's flag is a slot.
    for (int t = 1; t <= 3; ++t) {
        // Relies on the three reading steps being neighbours in the enum: t = 2 gives the one
        // right after Reading1.
        Step s = Step(Reading1 + t - 1);
        // t is caught by value, so each step remembers its own tap number after the loop has moved
        // on.
        addStep(s, ToolStep{.name = "reading",
                            .kind = StepKind::TimedTap,
                            .tool = n.device,
                            .disarmOnTap = true,
                            .onDone = [this, t] { measure(t); }});
    }
}

// -------------------------------------------------------------- sequences

void GamePlaySceneTreatment2::finishAndLeave(ToolStep& s, Vec2 spot, Vec2 away, float awayTime,
                                             std::vector<engine::FiniteTimeAction*> rest) {
    // Puts the tool's pause and exit in front of the caller's steps. For the ribbon that is 0.5 s
    // of rest, 0.2 s down to (168, -395), then the picker's entry. The caller's steps can
    // therefore count on the tool being gone.
    rest.insert(rest.begin(), {wait(0.5f), moveTo(awayTime, away)});
    finishOnTool(s, spot, [this] { cueAndHappy(); }, std::move(rest));
}

// Pausing on a fixed frame ends the looping cut. The timeline is the one capsuleSwallowed also
// plays, so this must not run during that animation.
void GamePlaySceneTreatment2::restScissors() { secondLayoutTimeline()->gotoFrameAndPause(kScissorsRestFrame); }

void GamePlaySceneTreatment2::placeAt(engine::Node* particle, const engine::Node* node) {
    // With either node missing, the particle stays where it is.
    if (!particle || !node) return;
    // Most particles share the node's parent; the ear's sits inside the dirt it
    // is placed at, so the place goes through world space.
    engine::Vec2 world =
        node->getParent() ? node->getParent()->convertToWorldSpace(node->getPosition()) : node->getPosition();
    // With unscaled parents, a node at (10, 20) under a parent at (100, 0) has world point (110,
    // 20); a particle whose parent is at (50, 0) is then set to (60, 20). Without a parent, the
    // world point is used as it is.
    particle->setPosition(particle->getParent() ? particle->getParent()->convertToNodeSpace(world) : world);
}

void GamePlaySceneTreatment2::ribbonCut() {
    Nodes& n = *n_;
    // The ribbon on the patient gives way to a loose copy that can fall freely.
    visibleNow(n.ribbon, false);
    if (engine::Node* cut = n.ribbonCut) {
        cut->setVisible(true);
        // Sideways by its own X while it drops: the ribbon falls away off screen.
        cut->runAction(engine::MoveBy::create(2.5f, {cut->getPositionX(), kRibbonDrop}));
    }
    restScissors();
    chain_.burstExplosion();
    // The picker takes 0.5 s to arrive and the wait is 1.0 s, so it is at rest when the splinters
    // can be taken.
    finishAndLeave(step(Ribbon), kScissorHome, kScissorAway, 0.2f,
                   {slide(n.picker, kPickerHome), wait(1.0f), call([this] { arm(Splinters); })});
}

void GamePlaySceneTreatment2::splintersDone() {
    Nodes& n = *n_;
    chain_.burstExplosion();
    playEffect("sounds/completion.mp3", false);
    happyAni();
    // Basket and picker leave at the same time, each with its own action, so finishAndLeave, which
    // carries one tool away, does not fit here.
    if (n.basket) n.basket->runAction(moveTo(0.2f, kBasketAway));
    if (n.picker) n.picker->runAction(moveTo(0.2f, kPickerAway));
    if (n.spray) n.spray->runAction(moveTo(kComeIn, kSprayHome));
    // Armed at once, while the spray is still on its 0.5 s way in.
    arm(Bees);
}

void GamePlaySceneTreatment2::beesGone() {
    Nodes& n = *n_;
    stopAllEffect();
    if (engine::Node* bees = n.bees) {
        // Ends the pulse from the contacts. It has to come before the fall is started, or it would
        // cancel the fall as well.
        bees->stopAllActions();
        // The move is relative and its X is the bees' own: from X 300 they drift to 600 while
        // dropping by 900.
        bees->runAction(engine::MoveBy::create(2.4f, {bees->getPositionX(), kBeesDrop}));
    }
    finishAndLeave(step(Bees), kSprayHome, kSprayAway, 0.2f,
                   {slide(n.honeyTool, kHoneyToolHome), call([this] { arm(Honey); })});
}

void GamePlaySceneTreatment2::capsuleSwallowed() {
    Nodes& n = *n_;
    visibleNow(n.capsule, false);
    visibleNow(n.swallowed, true);
    // The stomach runs this because it is the node that leaves. The waits and its move add up to
    // 0.5 + 2.4 + 0.8 + 0.5 + 0.5 = 4.7 s before the ear cleaner comes in.
    run(n.stomach, {wait(0.5f), call([this] { secondLayoutTimeline()->play("capsuleAni", false); }), wait(2.4f),
                    call([this] { chain_.completionCue(); }), wait(0.8f), moveTo(kComeIn, kStomachAway), wait(0.5f),
                    slide(n.earCleaner, kEarCleanerHome), call([this] {
                        arm(Ear);
                        if (n_->earView) n_->earView->runAction(engine::ScaleTo::create(0.4f, kEarViewScale));
                        enableSceneTouch();
                    })});
}

void GamePlaySceneTreatment2::patternTap(Step s, engine::Sprite* display, const TouchPoint& point) {
    // Both panels are offered each touch, so this lets through only the one whose turn it is. The
    // step stays armed after a choice, and the player may try other patterns until the tick is
    // tapped.
    if (!chain_.isArmed(step(s))) return;
    const auto& icons = s == BandagePattern ? n_->bandageIcons : n_->plasterIcons;
    engine::Node* tick = step(s).tick;
    for (engine::Node* icon : icons) {
        // The finger is brought into the icon's parent space, the space its box is measured in.
        if (!SceneFrame::boxHolds(icon, SceneFrame::inParentOf(icon, point.world))) continue;
        playEffect("pick.mp3", false);
        visibleNow(tick, true);
        if (display) {
            display->setVisible(true);
            // Copies the picture of the tapped icon onto the foot. An icon that is no sprite
            // leaves the earlier picture in place.
            if (auto* picture = dynamic_cast<engine::Sprite*>(icon)) display->setTexture(picture->getTexture());
        }
        playEffect("sounds/completion.mp3", false);
        chain_.burstExplosion();
    }
}

void GamePlaySceneTreatment2::patternTicked(engine::Node* panel, engine::Node* tick, engine::Node* nextTool,
                                            Step next) {
    if (tick) tick->stopAllActions();
    // Jumps aside without an animation, and by a relative amount, so it must run once per panel.
    if (panel) panel->setPositionX(panel->getPositionX() + kPanelAwayX);
    playEffect("sounds/completion.mp3", false);
    chain_.burstExplosion();
    // Runs on the scene, since nothing here moves the node that runs it. The cotton needs 0.5 s to
    // arrive and the step is armed just as it does.
    run(this, {wait(1.0f), slide(nextTool, kCottonHome), wait(0.5f), call([this, next] { arm(next); })});
}

void GamePlaySceneTreatment2::cuffOn() {
    Nodes& n = *n_;
    playEffect("sounds/drag.mp3", true);
    visibleNow(n.startUp, false);
    if (n.cuff) n.cuff->setOpacity(0);
    stopAllEffect();
    // Three draws, in this order.
    std::string success = "sounds/success_" + std::to_string(drawNumber() % 3) + ".mp3";
    playEffect(success, false);
    // Taken after the success draw, since swapping the two would give other sounds for the same
    // random sequence. A draw of 10 gives mu_2.
    std::string mu = "sounds/mu_" + std::to_string(drawNumber() % 8) + ".mp3";
    playEffect(mu, false);
    playEffect("treatment_board.mp3", false);
    visibleNow(n.device, true);
    // Holds touches off while the device starts; the sequence below clears it before the first
    // reading is armed.
    setBusy(true);
    // The node that runs this was hidden a few lines above, so the sequence relies on hidden nodes
    // still running their actions.
    run(n.startUp, {call([this] {
                        deviceTimeline_->play("inComing", false);
                        playEffect("jump_0.mp3", false);
                    }),
                    wait(kStartUp), call([this] { deviceTimeline_->play("ready_0", true); }), wait(kReadyPause),
                    call([this] { setBusy(false); }), call([this] {
                        // Both are needed for a tap to count: touchBeganOwn skips the readings
                        // until the room is ready, and the chain needs the step armed.
                        setReady(true);
                        arm(Reading1);
                    })});
}

void GamePlaySceneTreatment2::measure(int tap) {
    playEffect("pick.mp3", false);
    deviceTimeline_->play("click_0", false);
    setBusy(true);
    playEffect("bp-sound.mp3", true);
    if (tap < 3) {
        // Tap numbers start at 1, so adding one to Reading1 already gives the following step: tap
        // 1 arms Reading2, tap 2 arms Reading3.
        Step next = Step(Reading1 + tap);
        run(this, {wait(kReading), call([this] {
                       deviceTimeline_->play("ready_0", true);
                       // Ends the looping pump sound; the next tap starts it again.
                       stopAllEffect();
                   }),
                   wait(kNextTapPause), call([this] { setBusy(false); }), call([this, next] { arm(next); })});
        return;
    }
    // The third tap has no step to arm. It celebrates when the reading is over, and celebrate
    // clears the busy flag that was set above.
    run(this, {wait(kReading), call([this] { celebrate(); }),
               call([this] { patientTimeline()->play("tool_3", false); }), wait(kToEnd), call([this] {
                   tickBook_.play("onEnd");
                   patientTimeline()->play("ani1", true);
               }),
               call([this] { rewards_.endSequenceWithGrowth(); })});
    // Leaves on its own action, alongside the scene's sequence: 2.3 s of waiting, then 0.4 s of
    // fading and rising together.
    if (engine::Node* device = n_->device)
        run(device, {wait(2.3f), engine::Spawn::create(
                                     {engine::FadeOut::create(0.4f), engine::MoveBy::create(0.4f, kDeviceLeaves)})});
}

void GamePlaySceneTreatment2::celebrate() {
    rewards_.Celebration(&tickBook_, kReadingTick);
    // Cleared here for the last reading, as the earlier two clear it in their own sequences.
    setBusy(false);
}

// ----------------------------------------------------------------------- intro

void GamePlaySceneTreatment2::introSequence() {
    // Arms the first step, and from there each finished step arms its successor. The 0.5 s wait
    // matches the scissors' slide, so they are in place when they start to answer.
    run(this, {wait(kIntroLead), slide(n_->scissor, kScissorHome), wait(0.5f), call([this] { arm(Ribbon); })});
    rewards_.startCryLoop();
}

// --------------------------------------------------------------------- touches

bool GamePlaySceneTreatment2::touchBeganOwn(const TouchPoint& point) {
    // The chain gets the touch for step after step in a fixed order; a step's turn is decided by
    // whether it is armed, not by its place here.
    chain_.began(firstBegan_, point);
    if (isReady()) chain_.began(readings_, point);  // the device answers once it has started up
    chain_.began(step(Nail), point);
    chain_.began(step(Bandage), point);
    // Icons come before the tick because the tick disarms the step, and patternTap ignores a step
    // that is not armed.
    patternTap(BandagePattern, n_->footBandage, point);
    chain_.began(step(BandagePattern), point);  // its tick
    chain_.began(step(Scratch), point);
    patternTap(PlasterPattern, n_->plaster, point);
    chain_.began(step(PlasterPattern), point);
    chain_.began(step(Dot), point);
    return true;
}

void GamePlaySceneTreatment2::touchMovedOwn(const TouchPoint& point) {
    // Stored before the chain is told, because the follow hook reads it to place the remover; set
    // afterwards, the remover would trail one event behind the finger.
    touchWorld_ = point.world;
    chain_.moved(movedBefore_, point);
    // Offered between the two lists, which keeps the move order the same as the order of play for
    // the first three steps.
    chain_.moved(step(Splinters), point);
    chain_.moved(movedAfter_, point);
}

