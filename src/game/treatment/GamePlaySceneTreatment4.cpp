/*
 * Runs the seventeen treatment steps of a cow, pig or sheep patient, from pulling splinters to the
 * breathing mask, then hands over to the reward sequence. The build looks up the layout nodes
 * once, puts them in their starting state and registers the tool steps with the shared chain. A
 * touch goes to the chain, which calls a step's onDone; that handler plays the exit of the old
 * tool, slides in the next one and arms it as its last or nearly last action, so the order of the
 * treatment lives in these handlers. Three parts go beyond the chain's own mechanics: the splinter
 * picker, the plaster grid and the stirring. State kept between steps is small: the splinter
 * count, the loaded flag of the picker, and the counters of scratches and pours.
 */
#include "game/treatment/GamePlaySceneTreatment4.h"

#include <string>

#include "engine/action/Actions.h"
#include "engine/particle/ParticleSystem.h"
#include "engine/scene/Sprite.h"
#include "engine/timeline/LayoutLoader.h"
#include "engine/timeline/Timeline.h"
#include "framework/Steps.h"

namespace {

using engine::Node;
using engine::Vec2;
using steps::call;
using steps::moveNodeTo;
using steps::moveTo;
using steps::opacityNow;
using steps::run;
using steps::scaleTo;
using steps::start;
using steps::startMove;
using steps::visibleNow;
using steps::wait;

// Row order matters: row 0 is patient 1, and the last string of a row names the foot that
// setUpNodes shows by patient number. Patient 2 takes the pig's row with "foot2", the same foot
// that is made visible for number 2; if rows were swapped, the redness faded by the cloth would
// sit in a hidden foot.
constexpr Treatment4Patient kPatients[] = {
    // cow
    {"char_cow_R_0.csb", {{{358, 346}, {520, 343}, {655, 294}}}, {577, 302}, {564, 302}, {331, 417}, {335, 418}, 0.56f,
     {569, 319}, {313, 298}, {374, 316}, {305, 272}, 0.75f, "foot1"},
    // pig
    {"char_pig_R_0.csb", {{{477, 266}, {639, 225}, {740, 346}}}, {629, 312}, {614, 309}, {389, 339}, {400, 374}, 0.51f,
     {626, 337}, {382, 258}, {443, 278}, {379, 202}, 0.61f, "foot2"},
    // sheep
    {"char_sheep_R_0.csb", {{{382, 321}, {540, 261}, {697, 287}}}, {619, 286}, {595, 313}, {409, 380}, {400, 371}, 0.45f,
     {588, 334}, {402, 255}, {454, 267}, {386, 231}, 0.55f, "foot3"},
};

// The doctor's rig goes first into buildCharacters, ahead of the three patients in the order of
// the table.
constexpr const char* kDoctorRig = "char_doctor.csb";
constexpr const char* kStethoFile = "stethoScope_5.csb";
constexpr const char* kCompletion = "sounds/completion.mp3";

// Where tools rest while armed and where a release sends them.
constexpr Vec2 kPickerHome{68, 91}, kCottonHome{130, 100}, kDotTubeHome{200, 100}, kStethoHome{323, 156},
    kThermoHome{183, 79}, kScannerHome{127, 84}, kTubeHome{185, 112}, kRedHome{174, 131}, kFootCleanerHome{134, 116},
    kClothHome{119, 124}, kBottleHome{141, 146}, kStirringHome{619, 231}, kSyrupHome{78, 142}, kSpoonHome{260, 103},
    kMaskHome{156, 81};

// The values are duration, upper scale and lower scale, in the order soonPulse hands them to
// scaleUpDown: the picker swings between 0.77 and 0.7 at 0.4 s.
constexpr StepPulse kPickerPulse{0.4f, 0.77f, 0.7f};
constexpr StepPulse kBigPulse{0.3f, 1.1f, 1.0f};
constexpr StepPulse kPourPulse{0.4f, 0.88f, 0.8f};
constexpr StepPulse kSyrupPulse{0.5f, 0.6f, 0.5f};

/// The tool's move home on a release (the chain's own).
constexpr float kReleaseMove = 0.2f;
/// The pause after it of the tools that pulse again sooner than the chain's 0.4 s.
constexpr float kShortReleasePause = 0.2f;

// Where the hand points while the picker carries a splinter. It belongs to the basket's spot {549,
// 62} set in movePicker, 20 to the left and 33 below it, so the two have to change together.
constexpr Vec2 kLoadedHint{529, 29};
// The stove button declares no hint offset and no home, so the hand gets its place from this point
// once the last pour is over.
constexpr Vec2 kStoveHint{671, -19};
// How far left the plaster grid moves when the tick is tapped: from x 68, where dotTubeDone puts
// it, to -232.
constexpr float kPlasterGridShift = 300;

}  // namespace

// Patients 1 to 3 map to rows 0 to 2. A number outside that range, such as 0 or 4, gives the cow's
// row, so the array is not read out of bounds.
const Treatment4Patient& treatment4Patient(int patient) {
    return kPatients[patient >= 1 && patient <= 3 ? patient - 1 : 0];
}

GamePlaySceneTreatment4::~GamePlaySceneTreatment4() = default;

// ------------------------------------------------------------------ build step

bool GamePlaySceneTreatment4::buildOwn() {
    // The order of the calls below is fixed by what they need: findNodes searches the patient's
    // rig, so the characters have to exist; setUpNodes works on the found nodes; addSteps copies
    // the node pointers into the step records, so a node looked up later would not reach its step.
    attachChain();
    buildCharacters({kDoctorRig, treatment4Patient(1).rig, treatment4Patient(2).rig, treatment4Patient(3).rig});
    findNodes();
    setUpNodes();
    addSteps();
    return true;
}

// Fills the node members by name from the layout and the patient's rig. The names have to match
// the layout letter for letter, odd spellings included. Much of the later code tests these
// pointers before use, which is worth keeping up when adding nodes.
void GamePlaySceneTreatment4::findNodes() {
    Node* root = layoutRoot();
    // Splinters, scratches, dot and the worn plaster hang on the patient's face bone, while the
    // zones that tools are tested against are children of the layout root. They do not follow each
    // other, which is why setUpNodes places the zones per patient.
    Node* rig = child(child(patientNode(), "centreBone"), "fcaeBone");
    for (int i = 0; i < kSplinters; ++i) {
        // Layout names count from 1 and the arrays from 0, so index 0 ties together the splinter,
        // scratch and zone numbered 1. The splinter count and the scratch counter are both used as
        // this index.
        woods_[size_t(i)] = child(rig, numbered("wood", i + 1));
        scratchNodes_[size_t(i)] = child(rig, numbered("scratch", i + 1));
        woodZones_[size_t(i)] = child(root, numbered("dummyWood", i + 1));
    }
    dot_ = child(rig, "dotB");
    // Fetched as a sprite because tapPlaster gives it the texture of the chosen icon.
    plasterShown_ = childAs<engine::Sprite>(rig, "dotB_0");

    dotZone_ = child(root, "dummyDotB");
    tummyZone_ = child(root, "dummyTummy");
    scannerZone_ = child(root, "dummyScanner");
    mouthZone_ = child(root, "dummyMouth");
    thermoZone_ = child(root, "thermoDummy");
    // This zone and those of the foot and the stove keep their layout positions: they belong to
    // the zoom panels, which stand in the same place for the three patients, unlike the zones on
    // the body.
    creamZone_ = child(root, "dummyCream");
    footZone_ = child(root, "dummyFoot");
    stoveZone_ = child(root, "dummyStove");

    picker_ = child(root, "picker");
    pickerWood_ = child(picker_, "wood");
    basket_ = child(root, "basket");
    basketWood_ = child(basket_, "wood_0");
    cotton_ = child(root, "cotton");
    dotTube_ = child(root, "tubeS2");
    dropParticle_ = childAs<engine::ParticleSystem>(dotTube_, "dropParticleS");

    plasterGrid_ = child(root, "gridSunnyPlast");
    // The icons are named from 0, unlike the numbered nodes above, so no 1 is added here.
    for (int i = 0; i < kPlasters; ++i) plasters_[size_t(i)] = child(plasterGrid_, std::to_string(i));
    tick_ = child(plasterGrid_, "tickBtn2");
    glassesTick_ = child(child(root, "gridGlasses"), "tickBtn");

    stetho_ = child(root, "stetho");
    stethoTool_ = child(root, "stethoTool");
    thermometer_ = child(root, "thermometer");
    thermoBar_ = child(thermometer_, "thermoBar");
    thermoScreen_ = child(root, "thermoScreen");
    temperature_ = childAs<engine::Sprite>(thermoScreen_, "temprature");

    scanner_ = child(root, "scanner");
    scannerParticle_ = childAs<engine::ParticleSystem>(scanner_, "scannerParticle");
    stomach_ = child(root, "zoomInStomach");
    // Germs and creams are children of the stomach panel and travel with it, so the steps that
    // show and remove them need no moves for them.
    for (int i = 0; i < 4; ++i) {
        germs_[size_t(i)] = child(stomach_, numbered("germ", i + 1));
        creams_[size_t(i)] = child(stomach_, numbered("cream", i + 1));
    }
    tube_ = child(root, "tube");
    tubeParticle_ = childAs<engine::ParticleSystem>(tube_, "tubeParticle");
    redRemover_ = child(root, "redRemover");
    redParticle_ = childAs<engine::ParticleSystem>(redRemover_, "redParticle");

    footCleaner_ = child(root, "footCleaner");
    footParticle_ = childAs<engine::ParticleSystem>(footCleaner_, "footParticle");
    footZoom_ = child(root, "zoomInFoot");
    dustFoot_ = child(footZoom_, "dustFoot");
    footDustParticle_ = childAs<engine::ParticleSystem>(dustFoot_, "FootDustParticle");
    // Taken from inside the chosen patient's own foot; the table row and the foot shown in
    // setUpNodes have to agree on which one that is.
    footRed_ = child(child(footZoom_, patientRow().foot), "footRed");
    bowl_ = child(root, "bowl");
    bowlUpper_ = child(bowl_, "bowlUpper");
    // Being a child of the bowl, the cloth arrives and leaves with it, and its home is a point in
    // the bowl's space.
    cloth_ = child(bowl_, "cloth");
    clothParticle_ = childAs<engine::ParticleSystem>(cloth_, "clothParticle");

    // Fetched as a sprite because the bottle's picture changes from pour to pour.
    bottle_ = childAs<engine::Sprite>(root, "bottle");
    bottleParticle_ = childAs<engine::ParticleSystem>(bottle_, "bottleParticle");
    stoveZoom_ = child(root, "zoomInStove");
    stoveButton_ = child(stoveZoom_, "stoveBtn");
    Node* pan = child(stoveZoom_, "fryPan");
    // The first liquids are the poured ones, faded in by one pour each; the fourth is the stirred
    // mixture, which the stirring brings in.
    for (int i = 0; i < 4; ++i) liquids_[size_t(i)] = child(pan, numbered("liquid", i + 1));
    fireParticle_ = childAs<engine::ParticleSystem>(stoveZoom_, "fireParticle");
    steamParticle_ = childAs<engine::ParticleSystem>(stoveZoom_, "steamParticle");
    stirringSpoon_ = child(root, "spoon2");
    syrup_ = child(root, "syrup");
    syrupParticle_ = childAs<engine::ParticleSystem>(syrup_, "syrupParticle");
    spoon_ = child(root, "spoon");
    spoonSyrup_ = child(spoon_, "syrupSppoon");
    mask_ = child(root, "mask");
    maskParticle_ = childAs<engine::ParticleSystem>(mask_, "maskParticle");
}

// Puts the nodes in the state the first touch expects. What a step will bring in, such as the
// germs and liquids, starts at opacity 0; what a step will take away, such as the scratches, the
// dot and the foot's redness, starts shown.
void GamePlaySceneTreatment4::setUpNodes() {
    const Treatment4Patient& p = patientRow();
    for (int i = 0; i < kSplinters; ++i) {
        visibleNow(woods_[size_t(i)], true);
        visibleNow(scratchNodes_[size_t(i)], true);
        if (Node* zone = woodZones_[size_t(i)]) {
            // The zone serves as a box for the overlap tests. Opacity 0 keeps it unseen while its
            // position and size still count.
            zone->setOpacity(0);
            zone->setPosition(p.woodZones[size_t(i)]);
        }
    }
    visibleNow(dot_, true);
    // Nothing has been chosen yet; the first tap on an icon shows the plaster on the face, and the
    // tick with it.
    visibleNow(plasterShown_, false);
    steps::positionNow(dotZone_, p.dotZone);
    steps::positionNow(tummyZone_, p.tummyZone);
    steps::positionNow(thermoZone_, p.thermoZone);
    steps::positionNow(scannerZone_, p.scannerZone);
    steps::positionNow(mouthZone_, p.mouthZone);

    visibleNow(pickerWood_, false);
    visibleNow(basketWood_, false);
    visibleNow(cotton_, true);
    visibleNow(dotTube_, true);
    for (Node* icon : plasters_) visibleNow(icon, true);
    visibleNow(tick_, false);
    visibleNow(glassesTick_, false);

    // One timeline is created and started on the stethoscope here and kept in a member, because
    // the step's callbacks later play, pause and rewind that same one.
    stethoTimeline_ = engine::createTimeline(kStethoFile);
    start(stetho_, stethoTimeline_.get());

    for (Node* germ : germs_) opacityNow(germ, 0);
    for (Node* cream : creams_) visibleNow(cream, true);
    steps::zNow(redRemover_, 10);
    // The panel holds a foot for each patient; the one whose number equals handOver() stays
    // visible and the other two are hidden.
    for (int i = 1; i <= 3; ++i) visibleNow(child(footZoom_, numbered("foot", i)), i == handOver());
    opacityNow(footRed_, 255);
    // At rest the bowl's upper part has order 11, to draw over a cloth lying lower; picking up the
    // cloth turns this round.
    steps::zNow(bowlUpper_, 11);
    for (Node* liquid : liquids_) opacityNow(liquid, 0);

    // The emitters are silenced at the start, so that a system runs when its step or sequence
    // starts it and not from the moment the layout is loaded.
    for (engine::ParticleSystem* particle :
         {dropParticle_, scannerParticle_, tubeParticle_, redParticle_, footParticle_, footDustParticle_, clothParticle_,
          bottleParticle_, fireParticle_, steamParticle_, syrupParticle_, maskParticle_})
        steps::stopSystem(particle);
}

// ------------------------------------------------------------------- the steps

void GamePlaySceneTreatment4::addSteps() {
    // The tools that pulse again 0.2 s after they are home, not the chain's
    // 0.4 s: their pulse is their own action, started with the move home.
    auto soonPulse = [this](Node* tool, StepPulse pulse) {
        // Builds an onRelease callback that waits 0.2 s for the move home plus 0.2 s of rest, so
        // the pulse returns 0.4 s after the release instead of 0.6 s. The steps that use it leave
        // .release unset, as a pulse from the chain as well would give two actions scaling one
        // tool. The tool pointer is copied when the step is declared.
        return [this, tool, pulse] {
            auto again = [this, tool, pulse] { scaleUpDown(tool, pulse.duration, pulse.up, pulse.down); };
            run(tool, {wait(kReleaseMove + kShortReleasePause), call(again)});
        };
    };

    // The chain counts the drops, but the drag is done by movePicker, since one pass of the picker
    // has two targets. The step's count doubles as the index of the current splinter and goes up
    // through countDrop at the end of dropSplinter.
    addStep(Splinters, {
        .name = "splinters",
        .kind = StepKind::CountedDrop,
        .tool = picker_,
        .target = basket_,
        .home = kPickerHome,
        .arming = kPickerPulse,
        .release = kPickerPulse,
        .limit = kSplinters - 2,
        .onPick = [this] { pointPickerHint(); },
        .onDone = [this] { splintersDone(); },
    });
    // One record serves the scratches in turn. It is declared for the first one, and scratchDone
    // gives it the next zone and overlay before arming it again.
    addStep(Cotton, {
        .name = "cotton",
        .kind = StepKind::Rub,
        .tool = cotton_,
        .target = woodZones_[0],
        .home = kCottonHome,
        .arming = kBigPulse,
        .hintOffset = Vec2{-10, -80},
        .loopSound = "sounds/rub.mp3",
        .overlays = {{scratchNodes_[0], false}},
        .onRelease = soonPulse(cotton_, kBigPulse),
        .onDone = [this] { scratchDone(); },
    });
    addStep(DotTube, {
        .name = "dot tube",
        .kind = StepKind::Rub,
        .tool = dotTube_,
        .target = dotZone_,
        .home = kDotTubeHome,
        .arming = StepPulse{0.4f, 0.67f, 0.57f},
        .release = StepPulse{0.5f, 0.67f, 0.57f},
        .hintOffset = Vec2{-5, -40},
        .loopSound = "sounds/drop.mp3",
        .overlays = {{dot_, false}},
        .particles = {dropParticle_},
        .onDone = [this] { dotTubeDone(); },
    });
    // The beat runs while the tool touches the tummy and is paused on release, so it can stop on
    // some middle frame; stethoscopeDone puts it back to frame 0.
    addStep(Stethoscope, {
        .name = "stethoscope",
        .kind = StepKind::Rub,
        .tool = stethoTool_,
        .target = tummyZone_,
        .home = kStethoHome,
        .arming = StepPulse{0.4f, 0.48f, 0.4f},
        .release = StepPulse{0.4f, 0.48f, 0.4f},
        .hintOffset = Vec2{-10, -110},
        .increment = 0.009,
        .loopSound = "stethoscope.mp3",
        .onContact = [this] { steps::play(stethoTimeline_.get(), "beat", true); },
        .onRelease =
            [this] {
                // A pause, not a stop: the timeline stays where it is until the next contact plays
                // the beat again.
                if (stethoTimeline_) stethoTimeline_->pause();
            },
        .onDone = [this] { stethoscopeDone(); },
    });
    addStep(Thermometer, {
        .name = "thermometer",
        .kind = StepKind::Drop,
        .tool = thermometer_,
        .target = thermoZone_,
        .home = kThermoHome,
        .arming = StepPulse{0.4f, 0.95f, 0.9f},
        .release = StepPulse{0.4f, 0.95f, 0.9f},
        .hintOffset = Vec2{-20, -60},
        .onDone = [this] { thermometerDropped(); },
    });
    // The tool is rubbed over the patient's body while the germs appear in the stomach panel
    // beside it, so target and overlays lie in different parents.
    addStep(Scanner, {
        .name = "scanner",
        .kind = StepKind::Rub,
        .tool = scanner_,
        .target = scannerZone_,
        .home = kScannerHome,
        .arming = kBigPulse,
        .release = kBigPulse,
        .hintOffset = Vec2{-10, -40},
        .increment = 0.005,
        .loopSound = "sounds/x-ray.mp3",
        .overlays = {{germs_[0], true}, {germs_[1], true}, {germs_[2], true}, {germs_[3], true}},
        .particles = {scannerParticle_},
        .onDone = [this] { scannerDone(); },
    });
    addStep(Tube, {
        .name = "tube",
        .kind = StepKind::Rub,
        .tool = tube_,
        .target = creamZone_,
        .home = kTubeHome,
        .arming = kBigPulse,
        .release = kBigPulse,
        .hintOffset = Vec2{-10, -60},
        .loopSound = "sounds/drop.mp3",
        .pose = ContactPose{-43, 0},
        .overlays = {{creams_[0], true}, {creams_[1], true}, {creams_[2], true}, {creams_[3], true}},
        .particles = {tubeParticle_},
        .onDone = [this] { tubeDone(); },
    });
    // One rub clears what two earlier steps brought in: the four creams of the tube and the four
    // germs of the scanner. A node added to either of those steps needs an entry here too, or it
    // stays on the panel.
    addStep(RedRemover, {
        .name = "redness remover",
        .kind = StepKind::Rub,
        .tool = redRemover_,
        .target = creamZone_,
        .home = kRedHome,
        .arming = StepPulse{0.5f, 0.87f, 0.8f},
        .release = StepPulse{0.4f, 0.87f, 0.8f},
        .hintOffset = Vec2{-10, -60},
        .loopSound = "sounds/welder.mp3",
        .overlays = {{creams_[0], false}, {creams_[1], false}, {creams_[2], false}, {creams_[3], false},
                     {germs_[0], false}, {germs_[1], false}, {germs_[2], false}, {germs_[3], false}},
        .particles = {redParticle_},
        .onDone = [this] { redRemoverDone(); },
    });
    addStep(FootCleaner, {
        .name = "foot cleaner",
        .kind = StepKind::Rub,
        .tool = footCleaner_,
        .target = footZone_,
        .home = kFootCleanerHome,
        .arming = StepPulse{0.4f, 0.68f, 0.6f},
        .release = StepPulse{0.4f, 0.88f, 0.8f},
        .hintOffset = Vec2{-10, -30},
        .loopSound = "sounds/shower.mp3",
        .overlays = {{dustFoot_, false}},
        .particles = {footDustParticle_, footParticle_},
        .onDone = [this] { footCleanerDone(); },
    });
    // The cloth lies in the bowl: it is placed and tested in the bowl's space
    // with layer points, as the bowl rests where its space meets the layer's.
    addStep(Cloth, {
        .name = "cloth",
        .kind = StepKind::Rub,
        .tool = cloth_,
        .target = footZone_,
        .home = kClothHome,
        .arming = kBigPulse,
        .hintOffset = Vec2{-10, -110},
        .loopSound = "sounds/rub.mp3",
        .overlays = {{footRed_, false}},
        .particles = {clothParticle_, footDustParticle_},
        .onPick =
            [this] {
                // Lifting the cloth swaps the two orders, cloth 11 and bowl 10, so that it draws
                // over the rim it was lying behind. clothDone sets the cloth back to 10.
                steps::zNow(cloth_, 11);
                steps::zNow(bowlUpper_, 10);
            },
        .onRelease = soonPulse(cloth_, kBigPulse),
        .onDone = [this] { clothDone(); },
    });
    // Declared for the first pour; pourDone exchanges the overlay for the later ones, so the same
    // tool fades in a different liquid each time.
    addStep(Bottle, {
        .name = "bottle",
        .kind = StepKind::Rub,
        .tool = bottle_,
        .target = stoveZone_,
        .home = kBottleHome,
        .arming = kPourPulse,
        .hintOffset = Vec2{-10, -60},
        .loopSound = "sounds/pouring-liquid.mp3",
        .pose = ContactPose{130, 0},
        .overlays = {{liquids_[0], true}},
        .particles = {bottleParticle_},
        .onRelease = soonPulse(bottle_, kPourPulse),
        .onDone = [this] { pourDone(); },
    });
    // A tap with no drag, so there is no target or home. The button lies inside the stove panel,
    // hence the test in its parent's space; a point of the layer would miss it by the panel's
    // offset.
    addStep(Stove, {
        .name = "stove button",
        .kind = StepKind::TimedTap,
        .tool = stoveButton_,
        .toolSpace = PointSpace::Parent,
        .onDone = [this] { stoveTapped(); },
    });
    // The stirring spoon's pick only places the hand, hidden.
    addStep(Stirring, {
        .name = "stirring spoon",
        .kind = StepKind::Rub,
        .tool = stirringSpoon_,
        .target = stoveZone_,
        .home = kStirringHome,
        .arming = kPourPulse,
        .hintOffset = Vec2{-10, -60},
        .increment = 0.008,
        .loopSound = "sounds/rub.mp3",
        .overlays = {{liquids_[3], true}},
        .particles = {steamParticle_},
        .onPick = [this] { chain_.hint().hide(); },
        .onRelease = soonPulse(stirringSpoon_, kPourPulse),
        .onDone = [this] { stirringDone(); },
    });
    // The target is the spoon, which is the tool of the next step. It therefore has to stand at
    // its home before this step is armed, and stirringDone slides both in together.
    addStep(Syrup, {
        .name = "syrup",
        .kind = StepKind::Rub,
        .tool = syrup_,
        .target = spoon_,
        .home = kSyrupHome,
        .arming = kSyrupPulse,
        .release = kSyrupPulse,
        .hintOffset = Vec2{-10, -100},
        .loopSound = "sounds/pouring-sound.mp3",
        .pose = ContactPose{100, 0},
        .overlays = {{spoonSyrup_, true}},
        .particles = {syrupParticle_},
        .onDone = [this] { syrupDone(); },
    });
    addStep(Spoon, {
        .name = "spoon",
        .kind = StepKind::Drop,
        .tool = spoon_,
        .target = mouthZone_,
        .home = kSpoonHome,
        .arming = kSyrupPulse,
        .release = kSyrupPulse,
        .hintOffset = Vec2{-10, -50},
        .onDone = [this] { spoonDropped(); },
    });
    addStep(Mask, {
        .name = "mask",
        .kind = StepKind::Drop,
        .tool = mask_,
        .target = mouthZone_,
        .home = kMaskHome,
        .arming = StepPulse{0.4f, 0.51f, 0.45f},
        .release = StepPulse{0.4f, 0.51f, 0.45f},
        .hintOffset = Vec2{-20, -60},
        .onDone = [this] { maskDropped(); },
    });

    // Order in which a touch's end is offered to the steps; it differs from the orders used for
    // began and moved. The stove button and the plaster grid are left out because they are handled
    // on touch down.
    endedOrder_ = order({Tube, RedRemover, Cloth, Scanner, Stethoscope, Syrup, Spoon, Splinters, Thermometer,
                         FootCleaner, Bottle, Stirring, Mask, Cotton, DotTube});
}

// ----------------------------------------------------------------------- intro

void GamePlaySceneTreatment4::introSequence() {
    // The picker is armed after it has slid in and rested, so it cannot be grabbed on its way.
    run(this, {
        wait(1.5f),
        moveNodeTo(picker_, 0.5f, {116, 94}),
        wait(1.0f),
        call([this] { arm(Splinters); }),
    });
    // Called outside the sequence above, so the crying does not wait for the picker.
    rewards_.startCryLoop();
}

// --------------------------------------------------------------------- touches

bool GamePlaySceneTreatment4::touchBeganOwn(const TouchPoint& point) {
    // Sixteen of the seventeen steps are offered the touch here. The plaster grid has no record in
    // the chain, so tapPlaster handles it afterwards and checks its armed flag itself.
    for (Step s : {Cloth, Scanner, Stethoscope, Splinters, Thermometer, Tube, RedRemover, FootCleaner, Bottle, Stove,
                   Stirring, Syrup, Spoon, Mask, Cotton, DotTube})
        chain_.began(step(s), point);
    tapPlaster(point);
    return true;
}

void GamePlaySceneTreatment4::touchMovedOwn(const TouchPoint& point) {
    // Splinters and Stirring are missing from the lists below because movePicker replaces the
    // chain's move for the first and moveStirring wraps it for the second. Adding them to a list
    // would move the stirring twice or bypass the picker's two drops.
    movePicker(point);
    for (Step s : {Thermometer, Stethoscope, Scanner, Tube, RedRemover, FootCleaner, Cloth, Bottle})
        chain_.moved(step(s), point);
    moveStirring(point);
    for (Step s : {Syrup, Spoon, Mask, Cotton, DotTube}) chain_.moved(step(s), point);
}

// ------------------------------------------------------------ 1: the splinters

// The picker's drag has two drops: onto the current splinter (it takes it and
// stays in the hand), then, loaded, onto the basket (the splinter falls in).
void GamePlaySceneTreatment4::movePicker(const TouchPoint& point) {
    // Without the held test a finger moving elsewhere on the screen would pull the picker to
    // itself.
    if (!chain_.held(Splinters) || !picker_) return;
    picker_->setPosition(point.layer);
    int current = step(Splinters).count;
    // The count is about to be used as an index; past the last splinter there is no zone to test.
    if (current >= kSplinters) return;
    if (!pickerLoaded_ && boxesMeet(picker_, woodZones_[size_t(current)])) {
        // A point from now on: the cotton later has to cover it.
        woodZones_[size_t(current)]->setScale(0);
        chain_.hint().hide();
        Node* wood = woods_[size_t(current)];
        // The basket is put in place and the splinter shown in the picker before the loaded flag
        // is set at the end. The basket test below therefore cannot succeed on a picker that does
        // not yet show its splinter.
        run(this, {
            steps::hideNode(wood),
            steps::showNode(pickerWood_),
            call([this] { playEffect("sounds/pick.mp3", false); }),
            wait(0.1f),
            call([this] { stopAllEffect(); }),
            call([this] { steps::positionNow(basket_, {549, 62}); }),
            call([this] {
                chain_.hint().showAt(kLoadedHint);
                pickerLoaded_ = true;
            }),
        });
    }
    // Tested on each move, so a loaded picker drops its splinter on touching the basket, with no
    // need to let go.
    if (pickerLoaded_ && boxesMeet(picker_, basket_)) dropSplinter();
}

// Runs at each pick of the picker. Empty, it points 10 left of and 80 below the current zone: for
// the cow's first splinter at {358, 346} that is {348, 266}. Loaded, which happens when the player
// let go on the way and grabs it again, it points at the basket. With no splinter left the hand
// stays as it is.
void GamePlaySceneTreatment4::pointPickerHint() {
    int current = step(Splinters).count;
    if (pickerLoaded_)
        chain_.hint().showAt(kLoadedHint);
    else if (current < kSplinters && woodZones_[size_t(current)])
        chain_.hint().showAt(woodZones_[size_t(current)]->getPosition() + Vec2{-10, -80});
}

void GamePlaySceneTreatment4::dropSplinter() {
    chain_.hint().hide();
    // Cleared before the animation starts, so that further moves over the basket do not begin a
    // second drop of the same splinter.
    pickerLoaded_ = false;
    // The sequence below moves the picker itself, so the step is closed until countDrop decides
    // how it goes on.
    chain_.disarm(step(Splinters));
    // The splinter in the basket starts at {50, 200} and falls 100 in 0.5 s as an action of its
    // own. The picker's wait of 0.5 s matches that fall, so it turns home when the splinter has
    // landed.
    run(picker_, {
        moveTo(0.3f, {426, 131}),
        steps::hideNode(pickerWood_),
        call([this] { steps::positionNow(basketWood_, {50, 200}); }),
        steps::showNode(basketWood_),
        call([this] { start(basketWood_, steps::moveBy(0.5f, {0, -100})); }),
        call([this] { playEffect("sounds/jump_1.mp3", false); }),
        wait(0.5f),
        moveTo(0.3f, kPickerHome),
        wait(0.5f),
        call([this] {
            // Counting comes last because the final drop leads to splintersDone, which sends the
            // picker off the screen; sooner, that move would compete with the move home.
            chain_.hint().hide();
            chain_.countDrop(step(Splinters));  // the next splinter, or splintersDone
        }),
    });
}

// Basket and picker leave at once while the cotton comes in. The moves are started side by side
// and the cotton is armed immediately, not after its 0.5 s slide.
void GamePlaySceneTreatment4::splintersDone() {
    startMove(basket_, {549, -562}, 0.2f);
    startMove(picker_, {68, -309}, 0.2f);
    startMove(cotton_, kCottonHome, 0.5f);
    arm(Cotton);
}

// --------------------------------------------------------- 2, 3: cotton, dot

void GamePlaySceneTreatment4::scratchDone() {
    // The rub has faded the scratch; hiding it as well takes it out of the picture for good. The
    // index is still the current scratch, as the counter goes up later in the sequence.
    visibleNow(scratchNodes_[size_t(scratches_)], false);
    run(cotton_, {
        moveTo(0.2f, kCottonHome),
        wait(0.5f),
        call([this] {
            // The old value decides, the new one is the index of the next scratch. With three
            // scratches old is 0, 1 and 2: the first two go round again with scratches 1 and 2,
            // and the third moves on to the dot tube.
            int old = scratches_++;
            if (old <= kScratches - 2) {
                ToolStep& cotton = step(Cotton);
                // Zone and overlay are exchanged together and before arming; otherwise the rub
                // would be tested at one scratch and fade another. The zone was shrunk to a point
                // when its splinter was pulled, so the cotton has to cover that point.
                cotton.target = woodZones_[size_t(scratches_)];
                cotton.overlays = {{scratchNodes_[size_t(scratches_)], false}};
                chain_.arm(cotton);
                return;
            }
            // Reached after the last scratch: the cotton drops out of view below and the dot tube
            // takes its place.
            startMove(cotton_, {130, -400}, 0.5f);
            chain_.completionCue();
            startMove(dotTube_, kDotTubeHome, 0.5f);
            arm(DotTube);
        }),
    });
}

// In these sequences a plain moveTo acts on the finished tool and moveNodeTo on another node. Here
// the tube leaves downwards, then the grid slides in. The plaster step has no tool to pulse, so
// its flag is set directly instead of through arm.
void GamePlaySceneTreatment4::dotTubeDone() {
    finishOnTool(step(DotTube), kDotTubeHome, [this] { cueAndHappy(); },
                 {
                     wait(1.0f),
                     moveTo(0.2f, {200, -278}),
                     wait(1.0f),
                     moveNodeTo(plasterGrid_, 0.5f, {68, 254}),
                     wait(0.5f),
                     call([this] { chain_.setArmed(Plaster, true); }),
                 });
}

// --------------------------------------------------------- 4: the plaster grid

// A tap on an icon chooses at once (a later one replaces it); the tick ends
// the step, and only the tick that is shown, in its own panel's space.
void GamePlaySceneTreatment4::tapPlaster(const TouchPoint& point) {
    // Taps count between the arrival of the grid and the tick; outside that time this returns
    // before touching anything.
    if (!chain_.armed(Plaster)) return;
    for (Node* icon : plasters_) {
        // An icon's box is in the space of its parent, the grid, so the world point is converted
        // first. The loop goes on after a hit: if two boxes overlapped, the later icon would
        // decide the picture.
        if (!boxHolds(icon, inParentOf(icon, point.world))) continue;
        playEffect("pick.mp3", false);
        visibleNow(tick_, true);
        if (plasterShown_) {
            plasterShown_->setVisible(true);
            // The chosen picture is borrowed from the icon itself. An icon that is not a sprite
            // still shows the plaster but leaves its former texture.
            if (auto* picture = dynamic_cast<engine::Sprite*>(icon)) plasterShown_->setTexture(picture->getTexture());
        }
        playEffect(kCompletion, false);
        chain_.burstExplosion();
    }
    if (!tick_ || !boxHolds(tick_, inParentOf(tick_, point.world))) return;
    playEffect("pick.mp3", false);
    tick_->stopAllActions();
    tick_->setVisible(false);
    // Closed before the next sequence starts, so a second quick tap cannot run plasterDone twice.
    chain_.setArmed(Plaster, false);
    if (plasterGrid_) plasterGrid_->setPositionX(plasterGrid_->getPositionX() - kPlasterGridShift);
    playEffect(kCompletion, false);
    chain_.burstExplosion();
    plasterDone();
}

// There is no finished tool here, so the sequence runs on the scene. The stethoscope is two nodes,
// the part that is dragged and the part with the beat timeline, and both have to be in place
// before arming.
void GamePlaySceneTreatment4::plasterDone() {
    run(this, {
        wait(1.0f),
        moveNodeTo(stethoTool_, 0.5f, {257, 78}),
        moveNodeTo(stetho_, 0.5f, {56, 127}),
        wait(0.5f),
        call([this] { arm(Stethoscope); }),
    });
}

// ------------------------------------------- 5, 6: stethoscope, thermometer

void GamePlaySceneTreatment4::stethoscopeDone() {
    // Undoes the frame on which the last release paused the beat, so the stethoscope leaves in its
    // rest pose.
    if (stethoTimeline_) stethoTimeline_->gotoFrameAndPause(0);
    finishOnTool(step(Stethoscope), {257, 78}, [this] { chain_.completionCue(); },
                 {
                     wait(1.3f),
                     moveTo(0.5f, {257, -322}),
                     moveNodeTo(stetho_, 0.5f, {56, -273}),
                     moveNodeTo(thermometer_, 0.5f, kThermoHome),
                     moveNodeTo(thermoScreen_, 0.5f, {107, 195}),
                     wait(0.5f),
                     call([this] { arm(Thermometer); }),
                 });
}

void GamePlaySceneTreatment4::thermometerDropped() {
    // The sequence runs on the thermometer and its rotation is set directly, so without the node
    // there is nothing to do.
    if (!thermometer_) return;
    // Tilted for the measurement; the sequence turns it back to 0 and to scale 0.9, the lower
    // value of its pulse, before it goes home.
    thermometer_->setRotation(-66);
    // Makes one sequence step that shows picture n, so the readings can be listed between the
    // waits.
    auto reading = [this](int n) {
        return call([this, n] {
            if (temperature_) temperature_->setTexture("scenes/fracture3/temp/" + std::to_string(n) + ".png");
        });
    };
    const Treatment4Patient& p = patientRow();
    // The bar grows for 4.0 s as a separate action while the pictures 0 to 3 change after three
    // waits of 1.3 s, 3.9 s together, so the last reading comes just before the bar is full. A
    // change to one of these times needs the other adjusted. The sound is started as a loop and
    // has to be stopped explicitly.
    run(thermometer_, {
        moveTo(0.4f, p.thermoSpot),
        scaleTo(0.4f, p.thermoScale),
        wait(0.1f),
        call([this] { start(thermoBar_, scaleTo(4.0f, 0.4f, 0.43f)); }),
        call([this] { playEffect("sounds/x-ray.mp3", true); }),
        steps::showNode(temperature_),
        reading(0),
        wait(1.3f),
        reading(1),
        wait(1.3f),
        reading(2),
        wait(1.3f),
        reading(3),
        call([this] { stopAllEffect(); }),
        wait(1.0f),
        steps::hideNode(thermoBar_),
        steps::rotateTo(0.1f, 0),
        scaleTo(0.1f, 0.9f),
        moveTo(0.2f, kThermoHome),
        call([this] { cueAndHappy(); }),
        wait(1.5f),
        moveNodeTo(thermoScreen_, 0.4f, {107, -205}),
        moveTo(0.2f, {183, -321}),
        wait(0.2f),
        moveNodeTo(stomach_, 0.5f, {590, 112}),
        moveNodeTo(scanner_, 0.5f, kScannerHome),
        call([this] { arm(Scanner); }),
    });
}

// ------------------------------------------ 7, 8, 9: scanner, tube, redness

void GamePlaySceneTreatment4::scannerDone() {
    // The scanner leaves the screen first and the praise follows, unlike the steps that return
    // home for it. The stomach panel stays, because the next two tools work on it.
    run(scanner_, {
        moveTo(0.2f, {127, -316}),
        wait(0.2f),
        call([this] { cueAndHappy(); }),
        wait(1.3f),
        moveNodeTo(tube_, 0.5f, kTubeHome),
        wait(0.5f),
        call([this] {
            // Arming comes before the touches are enabled, so the first touch let through already
            // finds the tube ready.
            arm(Tube);
            enableSceneTouch();
        }),
    });
}

// The creams remain on the panel: fading them is part of the redness remover's rub. The two waits
// add up to 0.8 s before the tube leaves.
void GamePlaySceneTreatment4::tubeDone() {
    finishOnTool(step(Tube), kTubeHome, [this] { cueAndHappy(); },
                 {
                     wait(0.5f),
                     wait(0.3f),
                     moveTo(0.2f, {185, -388}),
                     moveNodeTo(redRemover_, 0.5f, kRedHome),
                     call([this] { arm(RedRemover); }),
                 });
}

// Ends the work on the stomach: the panel leaves with the germs and creams in it. The foot panel
// is brought in by scale, not by a slide, and clothDone shrinks it to 0 again.
void GamePlaySceneTreatment4::redRemoverDone() {
    finishOnTool(step(RedRemover), kRedHome, [this] { cueAndHappy(); },
                 {
                     wait(1.0f),
                     moveTo(0.8f, {174, -369}),
                     moveNodeTo(stomach_, 0.5f, {590, -388}),
                     wait(0.7f),
                     moveNodeTo(footCleaner_, 0.5f, kFootCleanerHome),
                     call([this] {
                         arm(FootCleaner);
                         steps::startScale(footZoom_, 0.7f, 0.4f);
                         enableSceneTouch();
                     }),
                 });
}

// --------------------------------------------------- 10, 11: the foot

void GamePlaySceneTreatment4::footCleanerDone() {
    // This burst comes at the moment of success, before the tool has gone home and the praise
    // begins.
    chain_.burstExplosion();
    // The bowl brings the cloth along as its child, so the cloth is armed without a move of its
    // own.
    finishOnTool(step(FootCleaner), kFootCleanerHome, [this] { cueAndHappy(); },
                 {
                     wait(0.5f),
                     moveTo(0.2f, {134, -184}),
                     wait(1.0f),
                     moveNodeTo(bowl_, 0.5f, {169, 115}),
                     call([this] { arm(Cloth); }),
                 });
}

// The tool's sequence moves the cloth in the bowl's space, then carries the treatment from the
// foot to the stove: the bowl leaves with the cloth, the foot panel shrinks, the stove panel
// slides in.
void GamePlaySceneTreatment4::clothDone() {
    run(cloth_, {
        moveTo(0.4f, kClothHome),
        wait(0.5f),
        call([this] {
            cueAndHappy();
            cloth_->setLocalZOrder(10);
        }),
        wait(1.0f),
        moveNodeTo(bowl_, 0.5f, {169, -285}),
        wait(0.5f),
        steps::scaleNodeTo(footZoom_, 0.4f, 0),
        wait(0.5f),
        moveNodeTo(stoveZoom_, 0.5f, {560, 177}),
        call([this] {
            // Picture 0 belongs to the first pour and is set before the bottle slides in; pourDone
            // sets the later pictures by the pour count.
            if (bottle_) bottle_->setTexture("scenes/treatment3/bottle/0.png");
        }),
        moveNodeTo(bottle_, 0.5f, kBottleHome),
        call([this] { arm(Bottle); }),
    });
}

// ---------------------------------------- 12 to 14: pours, stove, stirring

void GamePlaySceneTreatment4::pourDone() {
    // After the count goes up it is the index of the next liquid. With three pours it becomes 1
    // and 2, which select liquids 1 and 2, and then 3, where the overlay is left alone because
    // liquid 3 belongs to the stirring.
    ++pours_;
    if (pours_ < kPours) step(Bottle).overlays = {{liquids_[size_t(pours_)], true}};
    run(this, {
        moveNodeTo(bottle_, 0.5f, kBottleHome),
        wait(0.5f),
        call([this] { chain_.completionCue(); }),
        wait(0.8f),
        moveNodeTo(bottle_, 0.5f, {141, -254}),
        wait(1.0f),
        call([this] {
            // While pours remain, the bottle comes back with the picture of that number and is
            // armed again. After the last one it stays out of view and the stove button follows.
            if (pours_ <= kPours - 1) {
                if (bottle_) bottle_->setTexture("scenes/treatment3/bottle/" + std::to_string(pours_) + ".png");
                startMove(bottle_, kBottleHome, 0.5f);
                arm(Bottle);
                return;
            }
            arm(Stove);
            chain_.hint().showAt(kStoveHint);
        }),
    });
}

// The fire lit here burns through the stirring and is put out in stirringDone, which also returns
// the button from its pressed scale 0.65 to 0.8. The stirring spoon slides in after 1.2 s and is
// armed once it has arrived.
void GamePlaySceneTreatment4::stoveTapped() {
    playEffect("selection.mp3", false);
    playEffect("sounds/stove.mp3", true);
    if (stoveButton_) stoveButton_->setScale(0.65f);
    if (Node* hand = chain_.hint().node()) chain_.hint().showAt(hand->getPosition());
    steps::resetSystem(fireParticle_);
    run(stirringSpoon_, {
        call([this] {
            chain_.burstExplosion();
            playEffect(kCompletion, false);
        }),
        wait(1.2f),
        moveTo(0.5f, kStirringHome),
        wait(0.5f),
        call([this] { arm(Stirring); }),
    });
}

// Every advance of the stirring also swells the three poured liquids.
void GamePlaySceneTreatment4::moveStirring(const TouchPoint& point) {
    // The chain's move reports no result, so an advance is recognised by comparing the progress
    // before and after it. The armed test afterwards leaves out the move that ends the step, after
    // which the progress no longer has to belong to this rub.
    bool wasArmed = chain_.armed(Stirring);
    float before = chain_.progress().value();
    chain_.moved(step(Stirring), point);
    if (!wasArmed || !chain_.armed(Stirring) || chain_.progress().value() == before) return;
    // The poured liquids grow by 0.005 per advance, so ten advances add 0.05 to the scale. The
    // horizontal scale is read and set for both axes, which keeps the shape even. The fourth
    // liquid is not scaled, as the step's overlay handles it.
    for (int i = 0; i < kPours; ++i)
        if (Node* liquid = liquids_[size_t(i)])
            liquid->setScale(static_cast<float>(static_cast<double>(liquid->getScaleX()) + 0.005));
}

// The poured liquids vanish and leave the mixture that the stirring faded in. The bottle is also
// turned back from its pouring pose.
void GamePlaySceneTreatment4::stirringDone() {
    for (int i = 0; i < kPours; ++i) opacityNow(liquids_[size_t(i)], 0);
    if (bottle_) bottle_->setRotation(0);
    steps::stopSystem(fireParticle_);
    if (stoveButton_) stoveButton_->setScale(0.8f);
    // The position given is below the screen instead of the spoon's home, so the spoon leaves
    // directly and the rest of the sequence needs no exit move for it.
    finishOnTool(step(Stirring), {547, -381}, [this] { chain_.completionCue(); },
                 {
                     wait(0.8f),
                     moveNodeTo(stoveZoom_, 0.5f, {560, -223}),
                     wait(1.0f),
                     moveNodeTo(syrup_, 0.5f, kSyrupHome),
                     moveNodeTo(spoon_, 0.5f, kSpoonHome),
                     wait(0.4f),
                     call([this] { arm(Syrup); }),
                 });
}

// ------------------------------------------------ 15 to 17: syrup, spoon, mask

void GamePlaySceneTreatment4::syrupDone() {
    // The spoon already stands at its home, now filled, so it is armed once the syrup bottle has
    // gone.
    finishOnTool(step(Syrup), kSyrupHome, [this] { cueAndHappy(); },
                 {
                     wait(1.0f),
                     moveTo(0.2f, {78, -258}),
                     wait(0.5f),
                     call([this] { arm(Spoon); }),
                 });
}

// The patient's eating animation runs for 1.5 s before the syrup disappears from the spoon, so the
// spoon looks full until it has been eaten; then the patient returns to "ani1". The empty spoon
// goes home for the cue and makes room for the mask.
void GamePlaySceneTreatment4::spoonDropped() {
    engine::Timeline* patient = rewards_.patientTimeline();
    run(spoon_, {
        moveTo(0.4f, patientRow().spoonSpot),
        call([patient] { steps::play(patient, "eat", false); }),
        wait(1.5f),
        steps::hideNode(spoonSyrup_),
        call([patient] { steps::play(patient, "ani1", true); }),
        wait(0.2f),
        call([this] { chain_.completionCue(); }),
        moveTo(0.2f, kSpoonHome),
        wait(0.8f),
        moveTo(0.2f, {260, -197}),
        wait(0.8f),
        moveNodeTo(mask_, 0.5f, kMaskHome),
        wait(0.5f),
        call([this] { arm(Mask); }),
    });
}

void GamePlaySceneTreatment4::maskDropped() {
    engine::Timeline* patient = rewards_.patientTimeline();
    const Treatment4Patient& p = patientRow();
    run(mask_, {
        moveTo(0.4f, p.maskSpot),
        scaleTo(0.4f, p.maskScale),
        call([this] {
            playEffect("sounds/baloon-filling.mp3", true);
            steps::resetSystem(maskParticle_);
        }),
        wait(5.5f),
        call([this] {
            stopAllEffect();
            steps::stopSystem(maskParticle_);
        }),
        moveNodeTo(mask_, 0.5f, {156, -419}),
        wait(0.5f),
        call([this] { chain_.completionCue(); }),
        wait(0.8f),
        call([patient] { steps::play(patient, "happy", false); }),
        wait(1.0f),
        call([patient] { steps::play(patient, "ani1", true); }),
        wait(1.0f),
        call([this] { rewards_.endSequenceWithPulse(); }),
    });
}
