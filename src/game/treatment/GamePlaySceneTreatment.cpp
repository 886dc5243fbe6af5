/*
 * Builds a playable room and moves it forward through timed action sequences. The build looks up
 * the room's nodes, the intro enables the first panel tool, and from then on touches start a
 * tool's work while the sequence closing that work enables the next tool. The order of play
 * therefore lives in those closing call-backs, not in a stage variable. The ready and busy flags,
 * the expected syringe tap and the expected cuff tap decide what a touch may do. Devices and
 * timelines are checked for null, so a sequence runs on when the layout lacks one.
 */
#include "game/treatment/GamePlaySceneTreatment.h"

#include <string>
#include <vector>

#include "engine/action/Actions.h"
#include "engine/particle/ParticleSystem.h"
#include "engine/platform/Random.h"
#include "engine/scene/Sprite.h"
#include "engine/timeline/LayoutLoader.h"
#include "engine/timeline/Timeline.h"
#include "framework/AreaScene.h"
#include "framework/Steps.h"

namespace {

// Rows stand in patient order: the first belongs to patient 1, since treatmentPatient looks its
// row up by that number.
constexpr TreatmentPatient kTreatmentPatients[] = {
    {"char_rabbit.csb", {410, 170}, "rabbitEff.mp3"},
    {"char_dog.csb", {432, 85}, "dogW.mp3"},
    {"char_cat.csb", {460, 90}, "Cat-meow.mp3"},
};
constexpr const char* kDoctorRig = "char_doctor.csb";

constexpr const char* kPanelFile = "treatmentBtn.csb";
constexpr const char* kHintFile = "indication.csb";
constexpr const char* kBookFile = "tickBookT.csb";

constexpr const char* kPick = "pick.mp3";
constexpr const char* kRubbing = "tissue-rubbing.mp3";
constexpr const char* kBoard = "treatment_board.mp3";
constexpr const char* kDeviceIn = "jump_0.mp3";
constexpr const char* kListening = "stethoscope.mp3";
constexpr const char* kPumping = "bp-sound.mp3";
constexpr const char* kWhoosh = "whooshOut.mp3";

long nextDraw() { return engine::Random::getInstance()->lrand48(); }

using steps::call;
using steps::wait;

}  // namespace

const TreatmentPatient& treatmentPatient(int patient) {
    return areaRowOf(kTreatmentPatients, patient, "treatment patient");
}

// Indexed by the Tool enum, so the rows must keep its order. The injection's row can be null
// because touchBeganOwn sends that tool to startInjection and not to pick, the one reader of this
// table here.
const TreatmentTool GamePlaySceneTreatment::kToolTable[kTools] = {
    {"scenes/treatment/tissue.png", "indi_0"},
    {"scenes/treatment/stethoscope.png", "indi_2"},
    {nullptr, nullptr},
    {"scenes/treatment/bloodPressure.png", "indi_3"},
};

GamePlaySceneTreatment::~GamePlaySceneTreatment() = default;

// ------------------------------------------------------------------ build step

bool GamePlaySceneTreatment::buildOwn() {
    engine::Node* root = layoutRoot();
    touchZone_ = engine::findNode(root, "touchLoc");
    // Hidden until the intro points it at tool 0: its animations show it.
    hint_.build(root, kHintFile, false);
    panel_.build(root, kPanelFile, kTools, frameParticle("moveParticle"), &hint_);
    book_.build(root, kBookFile, kTools);

    steth_ = findRoomDevice(root, "steth", "stethoScope.csb");
    injection_ = findRoomDevice(root, "injection", "injection.csb");
    cuff_ = findRoomDevice(root, "bloodPressure", "bloodPressure.csb");
    if (cuff_.node) cuff_.node->setPosition(patientRow().cuffPlace);

    // Must come before the attach below: patientTimeline() reads characters_, which this call
    // fills, and would give null until then.
    buildCharacters();
    rewards_.attach(*this, patientTimeline(), patient(), patientSounds(1));
    return true;
}

void GamePlaySceneTreatment::buildCharacters() {
    characters_ = buildRoomCharacters(
        layoutRoot(), {kDoctorRig, treatmentPatient(1).rig, treatmentPatient(2).rig, treatmentPatient(3).rig},
        patient(), {.rig = "char", .shown = CharactersShown::PatientAndDoctor, .idle = "ill"});
    // Applies to the chosen patient alone; the doctor keeps the height the layout gave him.
    if (engine::Node* n = characterNode(patient())) n->setPositionY(kPatientY);

    engine::Node* rig = characters_[size_t(patient())].rig;
    dirt_ = findBelow(rig, "center/body/faceB/dirtB/dirt");
    red_ = findBelow(rig, "center/redB/red");
    // Scale 0 makes the red spot invisible without touching its visible flag or its opacity.
    if (red_) red_->setScale(0);
}

// ----------------------------------------------------------------------- intro

void GamePlaySceneTreatment::introSequence() {
    runAction(engine::Sequence::create({
        call([this] { book_.play("onStart"); }),
        wait(kIntroBook),
        call([this] {
            if (panel_.timeline()) panel_.timeline()->play("inComing", false);
        }),
        wait(kIntroPanel),
        call([this] {
            playLayout("inComing");
            playEffect(kDeviceIn, false);
        }),
        wait(kIntroRoom),
        call([this] {
            // Opens the tool and cuff branch of touchBeganOwn. Until this runs, even an enabled
            // tool gets no answer.
            setReady(true);
            panel_.pointAt(kTissue);
        }),
        call([this] { panel_.enable(kTissue); }),
    }));
    // runAction returns at once, so the crying starts together with the sequence above, not after
    // its 2.2 s.
    rewards_.startCryLoop();
}

// --------------------------------------------------------------------- touches

bool GamePlaySceneTreatment::hits(const engine::Node* node, const TouchPoint& point) const {
    return parentBoxHolds(node, point.world);
}

// Tools and cuff taps need the ready flag, while the syringe depends on injectionTap_ alone. The
// result is true even when nothing was hit, so the touch counts as taken either way.
bool GamePlaySceneTreatment::touchBeganOwn(const TouchPoint& point) {
    if (isReady()) {
        // One loop serves two lists: i is a tool number for the panel and a tap number for the
        // cuff. A picked tool returns at once, so that touch cannot reach the cuff or the syringe
        // as well.
        for (int i = 0; i < kTools; ++i) {
            if (panel_.takes(i, point.world)) {
                if (i != kInjection && !panel_.isHeld(i)) {
                    pick(i, point);
                    return true;
                }
                if (i == kInjection) {
                    startInjection();
                    playEffect(kPick, false);
                }
            }
            // The bound on i comes first because there are four tools but three tap flags. One
            // touch counts as one tap: cuffTap clears its own flag and raises the next one only
            // after a wait, long after this loop has ended.
            if (i < kCuffTaps && cuffTaps_[size_t(i)] && hits(cuff_.node, point)) cuffTap(i);
        }
    }
    if (injectionTap_ == 1 && hits(injection_.node, point)) {
        firstInjectionTap();
    } else if (injectionTap_ == 2 && hits(injection_.node, point)) {
        secondInjectionTap();
    }
    return true;
}

void GamePlaySceneTreatment::pick(int tool, const TouchPoint& point) {
    const TreatmentTool& t = kToolTable[tool];
    playEffect(kPick, false);
    playPatient(t.heldAnimation, true);
    panel_.pick(tool, t.picture, point.world);
    // The rubbing loop starts with the pick, not with the first contact, and lasts until
    // touchEndedOwn or a later stopAllEffect.
    if (tool == kTissue) playEffect(kRubbing, true);
}

void GamePlaySceneTreatment::touchMovedOwn(const TouchPoint& point) {
    int k = panel_.current();
    if (!panel_.isInHand(k)) return;
    panel_.follow(point.world);
    if (k == kTissue) {
        engine::Sprite* image = panel_.dragImage();
        // The tissue works by the overlap of its picture with the zone, so it can rub while the
        // finger itself is still outside. Rubbing happens on move events alone: a tissue held
        // still removes no dirt.
        if (boxesMeet(image, touchZone_)) rubTissue();
    } else if (hits(touchZone_, point)) {
        // k was read before either drop, so a change of the current tool inside the first call
        // cannot trigger the second.
        if (k == kStethoscope) dropStethoscope();
        if (k == kCuff) dropCuff();
    }
}

void GamePlaySceneTreatment::touchEndedOwn(const TouchPoint&) {
    // A touch that holds no tool ends without effect. Without this test, lifting any finger could
    // silence a running loop such as the stethoscope's or the pump's.
    if (!panel_.isInHand(panel_.current())) return;
    stopAllEffect();  // the tissue's rubbing ends here
    playEffect(kWhoosh, false);
    playPatient("ill", true);
    panel_.release();
}

// ---------------------------------------------------------------------- tissue

void GamePlaySceneTreatment::rubTissue() {
    if (!dirt_) return;
    int o = dirt_->getOpacity();
    // Opacity 0 means the dirt was already wiped off, so further contacts cannot run finishTissue
    // a second time.
    if (o == 0) return;
    dirt_->setOpacity(uint8_t(o - 1));
    // o is the opacity from before this rub. Reading 11 leaves 10 and returns; the next rub reads
    // 10, clears the dirt to 0 and finishes the tool.
    if (o > kDirtLast) return;
    dirt_->setOpacity(0);
    finishTissue();
}

void GamePlaySceneTreatment::finishTissue() {
    panel_.finish(kTissue);
    rewards_.Celebration(&book_, kTissue);
    playEffect(kBoard, false);
    // Whoever sets the busy flag must also clear it in the sequence that follows, here after
    // kTissueRest; otherwise the room would refuse touches for good.
    setBusy(true);
    playPatient("ill", true);
    std::vector<engine::FiniteTimeAction*> steps;
    // Without a drag image there is no move to play, so the steps begin with the docking and
    // runOnDragImage puts them on the scene.
    if (panel_.dragImage()) steps.push_back(panel_.moveHome(kTissue));
    steps.insert(steps.end(), {
        call([this] { panel_.dock(kTissue); }),
        wait(kTissueRest),
        call([this] {
            setBusy(false);
            panel_.pointAt(kStethoscope);
        }),
        call([this] { panel_.enable(kStethoscope); }),
    });
    runOnDragImage(steps);
}

// ----------------------------------------------------------------- stethoscope

void GamePlaySceneTreatment::dropSounds() {
    // Has to precede the new sounds, as it would cut them off too.
    stopAllEffect();
    // Two statements: the draws come in this order.
    std::string success = "sounds/success_" + std::to_string(nextDraw() % 3) + ".mp3";
    playEffect(success, false);
    // The remainder picks one of eight files: a draw of 13 gives mu_5.
    std::string mu = "sounds/mu_" + std::to_string(nextDraw() % 8) + ".mp3";
    playEffect(mu, false);
    playEffect(kBoard, false);
}

void GamePlaySceneTreatment::dropStethoscope() {
    panel_.finishInPlace(kStethoscope);
    dropSounds();
    setBusy(true);
    // Replaces the looping animation that pick started; the patient returns to "ill" once the
    // device leaves.
    playPatient("tool_1", true);
    runOnDragImage({
        call([this] {
            playLayout("inComing_0");
            playEffect(kDeviceIn, false);
        }),
        wait(kStethIn),
        call([this] {
            // The missing timeline is skipped here, not at the top, so the waits still run and the
            // injection is still enabled at the end.
            if (steth_.timeline) steth_.timeline->play("beat", false);
            playEffect(kListening, true);
        }),
        wait(kStethListen),
        call([this] {
            playLayout("outGoing_0");
            playPatient("ill", true);
            rewards_.Celebration(&book_, kStethoscope);
        }),
        wait(kStethOut),
        call([this] {
            setBusy(false);
            panel_.pointAt(kInjection);
        }),
        call([this] { panel_.enable(kInjection); }),
    });
}

// ------------------------------------------------------------------- injection

void GamePlaySceneTreatment::startInjection() {
    // A tap takes the place of pick, so no picture is in hand and the sequence below runs on the
    // scene instead of the drag image.
    panel_.tap(kInjection);
    runAction(engine::Sequence::create({
        call([this] {
            playLayout("inComing_1");
            playEffect(kDeviceIn, false);
        }),
        wait(kInjectionIn),
        call([this] {
            if (injection_.timeline) injection_.timeline->play("ready_0", true);
            injectionTap_ = 1;
        }),
    }));
}

void GamePlaySceneTreatment::firstInjectionTap() {
    // Zero matches neither branch in touchBeganOwn, so tapping on during the working animation
    // does nothing until the sequence sets 2.
    injectionTap_ = 0;
    if (injection_.timeline) injection_.timeline->play("working_0", false);
    playEffect(kPick, false);
    runAction(engine::Sequence::create({
        wait(kInjectionWork),
        call([this] { injectionTap_ = 2; }),
        call([this] {
            if (injection_.timeline) injection_.timeline->play("ready_1", true);
        }),
    }));
}

void GamePlaySceneTreatment::secondInjectionTap() {
    injectionTap_ = 0;
    playEffect(kPick, false);
    // The animation is numbered from 0 and the patient from 1: patient 2, the dog, plays
    // "working1_0".
    if (injection_.timeline) injection_.timeline->play("working" + std::to_string(patient() - 1) + "_0", false);
    playPatient("tool_2", false);
    playEffect(patientRow().injectionCry, false);
    runAction(engine::Sequence::create({
        wait(kInjectionWork),
        call([this] {
            playPatient("breathing_out", true);
            rewards_.Celebration(&book_, kInjection);
        }),
        call([this] {
            setBusy(false);
            // The hand keeps the injection's animation here, though the cuff is next.
            panel_.pointAt(kInjection);
        }),
        call([this] { panel_.enable(kCuff); }),
    }));
}

// ---------------------------------------------------------------------- cuff

void GamePlaySceneTreatment::dropCuff() {
    panel_.finishInPlace(kCuff);
    dropSounds();
    setBusy(true);
    playPatient("ill", true);
    // The device is shown before its "inComing" animation starts, since playing a timeline does
    // not by itself reveal a hidden node.
    if (cuff_.node) cuff_.node->setVisible(true);
    runOnDragImage({
        call([this] {
            if (cuff_.timeline) cuff_.timeline->play("inComing", false);
            playEffect(kDeviceIn, false);
        }),
        wait(kCuffIn),
        call([this] {
            if (cuff_.timeline) cuff_.timeline->play("ready_0", true);
        }),
        wait(kCuffSettle),
        call([this] { setBusy(false); }),
        call([this] { cuffTaps_[0] = true; }),
    });
}

void GamePlaySceneTreatment::cuffTap(int j) {
    // Cleared before anything else so that this tap cannot be counted twice. Tap j later raises
    // flag j + 1, so at most one flag is up at a time.
    cuffTaps_[size_t(j)] = false;
    playEffect(kPick, false);
    if (cuff_.timeline) cuff_.timeline->play("click_0", false);
    setBusy(true);
    playEffect(kPumping, true);
    // Taps 0 and 1 take this branch and prepare the next tap. For tap 2 the sum is 3, the test
    // fails, and the closing sequence below runs.
    if (j + 1 < kCuffTaps) {
        runAction(engine::Sequence::create({
            wait(kCuffReading),
            call([this] {
                if (cuff_.timeline) cuff_.timeline->play("ready_0", true);
                stopAllEffect();  // the pump's sound ends
            }),
            wait(kCuffRest),
            call([this] { setBusy(false); }),
            call([this, j] { cuffTaps_[size_t(j + 1)] = true; }),
        }));
        return;
    }
    runAction(engine::Sequence::create({
        wait(kCuffReading),
        call([this] {
            setBusy(false);
            rewards_.Celebration(&book_, kCuff);
        }),
        call([this] { playPatient("tool_3", false); }),
        wait(kCuffToEnd),
        call([this] {
            book_.play("onEnd");
            playPatient("breathing_out", true);
        }),
        call([this] { rewards_.endSequenceWithGrowth(); }),
    }));
    // Runs on the device alongside the scene's sequence. It is gone after 2.3 + 0.4 = 2.7 s, well
    // before the end sequence at 4.83 s.
    if (cuff_.node)
        cuff_.node->runAction(engine::Sequence::create({
            wait(kCuffLeaveDelay),
            engine::Spawn::create({engine::FadeOut::create(kCuffLeave), engine::MoveBy::create(kCuffLeave, kCuffLeaveBy)}),
        }));
}

// -------------------------------------------------------------------- helpers

void GamePlaySceneTreatment::runOnDragImage(const std::vector<engine::FiniteTimeAction*>& steps) {
    // A layout without the drag image still gets its busy flag back.
    engine::Node* runner = panel_.dragImage();
    if (!runner) runner = this;
    runner->runAction(engine::Sequence::create(steps));
}

void GamePlaySceneTreatment::playPatient(const char* animation, bool loop) {
    // Does nothing for a null name, which the tool table holds for the tapped tool, or when the
    // patient has no timeline.
    if (engine::Timeline* t = patientTimeline(); t && animation) t->play(animation, loop);
}

void GamePlaySceneTreatment::playLayout(const char* animation) {
    if (layoutTimeline()) layoutTimeline()->play(animation, false);
}

engine::Node* GamePlaySceneTreatment::characterNode(int i) const {
    // The range test comes first, so a number outside 0 to 3 gives null and never reaches the
    // array.
    return i >= 0 && i < kCharacters ? characters_[size_t(i)].node : nullptr;
}

engine::Node* GamePlaySceneTreatment::rig(int i) const {
    return i >= 0 && i < kCharacters ? characters_[size_t(i)].rig : nullptr;
}

engine::Timeline* GamePlaySceneTreatment::characterTimeline(int i) const {
    // The pointer is borrowed: characters_ goes on holding the timeline.
    return i >= 0 && i < kCharacters ? characters_[size_t(i)].second.get() : nullptr;
}
