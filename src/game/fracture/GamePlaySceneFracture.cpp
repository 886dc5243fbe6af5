/*
 * Runs the scene as a chain of steps held in flags. Touches are tested against the panel buttons
 * and the flags of the step that is open; the handler it reaches clears its own flag, starts
 * animation and sound, and leaves a timed sequence to open what comes next. Drags end in the move
 * handlers, where the target box is tested, so a release only ever sends a held thing back. The
 * patient, the devices and the single drag image are shared by the steps, and most node lookups
 * may yield null, which the handlers test before touching a node.
 */
#include "game/fracture/GamePlaySceneFracture.h"

#include <algorithm>
#include <string>

#include "engine/action/Actions.h"
#include "engine/particle/ParticleSystem.h"
#include "engine/platform/Random.h"
#include "engine/scene/Sprite.h"
#include "engine/timeline/LayoutLoader.h"
#include "engine/timeline/Timeline.h"
#include "framework/Steps.h"

using steps::call;
using steps::play;
using steps::seq;
using steps::visibleNow;
using steps::wait;

// Indexed by piece number, so entry 2 is where "part_2" comes to rest. placePiece sets these as
// plain positions, so they hold only while the pieces stay direct children of the same node.
const std::array<engine::Vec2, 5> bonePosA = {{
    {212.0f, 223.83f},
    {199.93f, 107.63f},
    {238.0f, 82.85f},
    {207.0f, 177.36f},
    {162.34f, 243.19f},
}};

namespace {

// The order is the character index used throughout: 0 is the doctor and patient() picks one of the
// others. Reordering the list would give a patient another one's rig.
constexpr std::array<const char*, GamePlaySceneFracture::kCharacters> kRigs = {
    "char_doctor.csb", "char_rabbit.csb", "char_dog.csb", "char_cat.csb"};

constexpr const char* kPanelFile = "fractureBtn.csb";
constexpr const char* kHintFile = "indication.csb";
constexpr const char* kBookFile = "tickBookF.csb";
constexpr const char* kMaskPicture = "scenes/fracture/mask.png";

constexpr const char* kPick = "pick.mp3";
constexpr const char* kJump = "jump_0.mp3";
constexpr const char* kScan = "x-ray.mp3";
constexpr const char* kGasSound = "gas_mask_breath.mp3";
constexpr const char* kWhooshOut = "whooshOut.mp3";
constexpr const char* kWhooshIn = "whooshIn.mp3";
constexpr const char* kBoard = "treatment_board.mp3";
constexpr const char* kStitch = "stitch.mp3";

// Each start tilt is half its rock and of opposite sign: the pieces are set to 20 and rocked by
// -40, the light is set to -10 and rocked by 20. Change the two numbers of a pair together.
constexpr float kPieceTilt = 20;
constexpr float kPieceRock = 40;
constexpr float kPieceRockTime = 0.4f;
constexpr float kPlacedScale = 0.9f;
constexpr float kLightTilt = -10;
constexpr float kLightRock = 20;
constexpr float kLightRockTime = 2.0f;
constexpr engine::Vec2 kHandleBob{0, 8};
constexpr float kHandleBobTime = 0.4f;

long nextDraw() { return engine::Random::getInstance()->lrand48(); }

std::string numbered(const char* prefix, long n) { return prefix + std::to_string(n) + ".mp3"; }

// A null parent gives null, so lookups can be chained: without the X-ray node, the handle and then
// the light come out null too.
engine::Node* child(engine::Node* parent, const std::string& name) {
    return parent ? engine::findNode(parent, name) : nullptr;
}

// A node without a parent already has its position in world space, so that position is returned as
// it is.
engine::Vec2 worldOf(const engine::Node* node) {
    const engine::Node* parent = node->getParent();
    return parent ? parent->convertToWorldSpace(node->getPosition()) : node->getPosition();
}

}  // namespace

GamePlaySceneFracture::~GamePlaySceneFracture() = default;

// ------------------------------------------------------------------ build step

bool GamePlaySceneFracture::buildOwn() {
    engine::Node* root = layoutRoot();
    touchLoc_ = child(root, "touchLoc");
    // The hint hand is built before the panel, which is handed its address. Further down, the
    // devices come before the children looked up in them, and the characters before the rewards,
    // which take the patient's second timeline.
    hint_.build(root, kHintFile, false);
    panel_.build(root, kPanelFile, kButtons, frameParticle("moveParticle"), &hint_);
    book_.build(root, kBookFile, kButtons);

    xRay_ = findRoomDevice(root, "xRay", "xRay.csb");
    handle_ = child(xRay_.node, "handle");
    light_ = child(handle_, "light");
    mask_ = findRoomDevice(root, "mask", "mask.csb");
    board_ = findRoomDevice(root, "bandage", "boneZ.csb");
    stomach_ = findRoomDevice(root, "stomach", "stomach.csb");
    stick_ = child(stomach_.node, "stick");
    visibleNow(mask_.node, false);
    visibleNow(board_.node, false);
    visibleNow(stomach_.node, false);

    for (int i = 0; i < kPieces; ++i) pieces_[size_t(i)] = child(board_.node, "part_" + std::to_string(i));
    for (int i = 0; i < kDesigns; ++i)
        designs_[size_t(i)] =
            board_.node ? engine::findNodeAs<engine::Sprite>(board_.node, "b_" + std::to_string(i)) : nullptr;
    dropZone_ = child(board_.node, "full_0");

    buildCharacters();
    rewards_.attach(*this, timelineB(patient()), patient(), patientSounds(1), "breathing");
    return true;
}

void GamePlaySceneFracture::buildCharacters() {
    characters_ = buildRoomCharacters(layoutRoot(), kRigs, patient(), {.rig = "char", .idle = "breathHeavy"});
    if (engine::Node* n = characterNode(patient())) n->setPositionY(kPatientY);

    // Here patient() indexes the array without the range check that characterNode makes, so it
    // must already lie in 0 to 3.
    engine::Node* body = characters_[size_t(patient())].rig;
    visibleNow(findBelow(body, "center/body/faceB/dirtB/dirt"), false);
    engine::Node* bandage = findBelow(body, "center/body/bandageB");
    patientBandage_ = bandage ? engine::findNodeAs<engine::Sprite>(bandage, "bandage") : nullptr;
    // Hidden until applyItem gives it the chosen design's picture and shows it.
    visibleNow(patientBandage_, false);
    red_ = findBelow(body, "center/redB/red");
}

// ----------------------------------------------------------------------- intro

void GamePlaySceneFracture::introSequence() {
    // Counted from the start: the book at 0 s, the panel at 1.2 s, the room at 1.7 s, and at 2.2 s
    // the scene is ready and the X-ray button enabled. The cry loop is started outside the
    // sequence and does not wait for any of it.
    runAction(seq({
        call([this] { book_.play("onStart"); }),
        wait(kIntroBook),
        call([this] { play(panel_.timeline(), "inComing", false); }),
        wait(kIntroPanel),
        call([this] {
            play(layoutTimeline(), "inComing", false);
            playEffect(kJump, false);
        }),
        wait(kIntroRoom),
        call([this] {
            setReady(true);
            hint_.play("base", true);
        }),
        call([this] { panel_.enable(kXRay); }),
    }));
    rewards_.startCryLoop();
}

// --------------------------------------------------------------------- touches

bool GamePlaySceneFracture::touchBeganOwn(const TouchPoint& point) {
    if (isReady()) {
        // One loop serves buttons, pieces, designs and stitch taps, each with its own upper bound
        // on i. At i = 4 only a piece can match, as the other three lists have four entries.
        for (int i = 0; i < kPieces; ++i) {
            if (i < kButtons && panel_.takes(i, point.world)) {
                if (i == kXRay) {
                    startXRay();
                    // Leaving here keeps the touch that opened the X-ray from also pressing the
                    // plate, which startXRay has just armed and which is tested below the loop.
                    return false;
                }
                if (i == kMask && !panel_.isHeld(kMask)) {
                    pickMask(point);
                    return true;
                }
                if (i == kBones) {
                    openBonePuzzle();
                    return false;
                }
                // The loop goes on after this one. The same touch cannot make a stitch, because
                // the first stitch is armed only 1.0 s later.
                if (i == kStitches) openStitching();
            }
            if (pieceFree_[size_t(i)] && !pieceHeld_[size_t(i)] && parentBoxHolds(pieces_[size_t(i)], point.world)) {
                pickPiece(i, point);
                return true;
            }
            // chooseBandage closes the choice at once, so where two design boxes overlap the lower
            // number wins and a second design is not taken.
            if (i < kDesigns && bandageChoice_ && parentBoxHolds(designs_[size_t(i)], point.world)) chooseBandage(i);
            // All the taps test the same stick. A tap arms its successor from a delayed sequence,
            // so one touch makes at most one stitch.
            if (i < kStitchTaps && stitchArmed_[size_t(i)] && parentBoxHolds(stick_, point.world)) stitchTap(i);
        }
    }
    if (xRayArmed_ && !xRayHeld_ && parentBoxHolds(xRay_.node, point.world)) {
        pressXRay(point);
        return true;
    }
    if (maskReady_ && parentBoxHolds(mask_.node, point.world)) tapMask();
    return true;
}

void GamePlaySceneFracture::touchMovedOwn(const TouchPoint& point) {
    // dragMode_ starts at 0 and pickMask sets it to 1 for good, so the X-ray can be dragged only
    // before the mask is first picked. Bone pieces do not use the mode; their held flag decides.
    if (dragMode_ == 0 && xRayHeld_) {
        dragXRay(point);
    } else if (dragMode_ == 1 && panel_.isInHand(kMask)) {
        dragMask(point);
    }
    if (pieceHeld_[size_t(currentPiece_)]) dragPiece(point);
}

void GamePlaySceneFracture::touchEndedOwn(const TouchPoint&) {
    // A successful drop has already cleared its held state during the move, so lifting the finger
    // after it does nothing here.
    if (panel_.isInHand(kMask)) returnMask();
    if (xRayHeld_) releaseXRay();
    if (pieceHeld_[size_t(currentPiece_)]) returnPiece();
}

// ----------------------------------------------------------------------- X-ray

void GamePlaySceneFracture::startXRay() {
    playEffect(kPick, false);
    panel_.tap(kXRay);
    visibleNow(xRay_.node, true);
    if (handle_) shakeNode(handle_, kHandleBob.x, kHandleBob.y, kHandleBobTime);
    xRayArmed_ = true;
    visibleNow(panel_.button(kXRay), false);
}

void GamePlaySceneFracture::pressXRay(const TouchPoint& point) {
    xRayHeld_ = true;
    playEffect(kPick, false);
    // Only the first press plays the scan from its beginning. Later presses resume it, so scan
    // time adds up over several holds: let go at frame 400, the next hold continues from 400.
    // Playing it again would throw that progress away.
    if (!xRayStarted_) {
        xRayStarted_ = true;
        play(xRay_.timeline, "allWorking", false);
    } else if (xRay_.timeline) {
        xRay_.timeline->resume();
    }
    playEffect(kScan, true);
    if (handle_) {
        // Ends the bobbing from startXRay or a way home still running from releaseXRay. Otherwise
        // that move would pull the handle from the finger, and its last call would switch the
        // light off during the new hold.
        handle_->stopAllActions();
        handle_->setPosition(inParentOf(handle_, point.world));
    }
    if (light_) {
        light_->stopAllActions();
        light_->setOpacity(255);
        light_->setRotation(kLightTilt);
        light_->runAction(steps::rockForever(kLightRock, kLightRockTime));
    }
    // The handle itself is moved here, not the panel's drag image, so the trail has to be placed
    // and started by hand, and then moved in dragXRay.
    if (engine::ParticleSystem* trail = panel_.drag().trail()) {
        trail->setPosition(inParentOf(trail, point.world));
        trail->resetSystem();
    }
}

void GamePlaySceneFracture::dragXRay(const TouchPoint& point) {
    if (handle_) handle_->setPosition(inParentOf(handle_, point.world));
    if (engine::ParticleSystem* trail = panel_.drag().trail()) trail->setPosition(inParentOf(trail, point.world));
    // The test is strict: frame 624 is still too early and 625 passes. It is made only on a move,
    // so a finger resting on the patient finishes the scan with its next movement.
    bool scanned = xRay_.timeline && xRay_.timeline->getCurrentFrame() > kScanLastFrame;
    if (!scanned || !parentBoxHolds(touchLoc_, point.world)) return;

    // Both flags fall before anything else, so the coming release does not run releaseXRay, which
    // would pause the plate, stop the sounds and start a second move of the handle.
    xRayArmed_ = false;
    xRayHeld_ = false;
    if (light_) light_->setOpacity(0);
    setBusy(true);
    if (engine::ParticleSystem* trail = panel_.drag().trail()) trail->stopSystem();
    hint_.play("base", false);
    stepDone(kXRay);
    if (!handle_) return;
    // Home at 0.4 s, a rest to 1.4 s, faded at 1.6 s, when the plate leaves and its button
    // returns; at 2.6 s the mask button is enabled and the busy flag clears. The last call must
    // run, as it alone ends the busy time set above.
    handle_->runAction(seq({
        engine::MoveTo::create(kHandleHome, kHandleRestPlace),
        wait(kHandleRest),
        engine::FadeOut::create(kHandleFade),
        call([this] {
            play(xRay_.timeline, "out", false);
            visibleNow(panel_.button(kXRay), true);
        }),
        wait(kPlateOut),
        call([this] {
            panel_.enable(kMask);
            setBusy(false);
        }),
    }));
}

void GamePlaySceneFracture::releaseXRay() {
    // The flag clears now: the way home is only animation, so a touch during
    // it neither drags the handle nor releases it again.
    xRayHeld_ = false;
    stopAllEffect();
    playEffect(kWhooshOut, false);
    if (engine::ParticleSystem* trail = panel_.drag().trail()) trail->stopSystem();
    // Pausing keeps the current frame, which the next press resumes from.
    if (xRay_.timeline) xRay_.timeline->pause();
    if (!handle_) return;
    handle_->runAction(seq({
        engine::MoveTo::create(kHandleBack, kHandleRestPlace),
        call([this] {
            if (light_) light_->setOpacity(0);
        }),
    }));
}

// ------------------------------------------------------------------------ mask

void GamePlaySceneFracture::pickMask(const TouchPoint& point) {
    dragMode_ = 1;
    playEffect(kPick, false);
    playB("indi_2", true);
    panel_.pick(kMask, kMaskPicture, point.world);
}

void GamePlaySceneFracture::dragMask(const TouchPoint& point) {
    panel_.follow(point.world);
    if (!parentBoxHolds(touchLoc_, point.world)) return;
    // Ends the drag before the sounds are stopped and the new ones start, so the stop does not cut
    // the praise.
    panel_.finishInPlace(kMask);
    stopAllEffect();
    // Two statements: the draws come in this order.
    std::string success = numbered("sounds/success_", nextDraw() % 3);
    playEffect(success, false);
    std::string mu = numbered("sounds/mu_", nextDraw() % 8);
    playEffect(mu, false);
    playEffect(kBoard, false);
    playEffect(kJump, false);
    playA("inComing_0");
    hint_.play("base", false);
    visibleNow(mask_.node, true);
    play(mask_.timeline, "ready", true);
    maskReady_ = true;
}

void GamePlaySceneFracture::returnMask() {
    stopAllEffect();
    playEffect(kWhooshOut, false);
    playB("ill", true);
    panel_.release();
}

void GamePlaySceneFracture::tapMask() {
    // Cleared first, so further taps during the gas cannot start a second sequence. Counted from
    // the tap, the gas lasts to 8.0 s and the bones button is enabled at 9.0 s.
    maskReady_ = false;
    play(mask_.timeline, "working", false);
    playB("tool_4", false);
    playEffect(kPick, false);
    playEffect(kGasSound, true);
    runAction(seq({
        wait(kGas),
        call([this] {
            play(mask_.timeline, "out", false);
            visibleNow(panel_.button(kMask), true);
            playB("breathing", true);
            stepDone(kMask);  // its stop of all effects ends the gas
        }),
        wait(kAfterGas),
        call([this] { panel_.enable(kBones); }),
    }));
}

// ---------------------------------------------------------------- bone puzzle

void GamePlaySceneFracture::openBonePuzzle() {
    playEffect(kPick, false);
    panel_.tap(kBones);
    visibleNow(panel_.button(kBones), false);
    visibleNow(board_.node, true);
    playEffect(kJump, false);
    play(board_.timeline, "inComing", false);
    runAction(seq({
        wait(kBoardOpen),
        call([this] {
            for (int i = 0; i < kPieces; ++i) {
                engine::Node* p = pieces_[size_t(i)];
                if (p) {
                    p->setRotation(kPieceTilt);
                    p->runAction(steps::rockForever(-kPieceRock, kPieceRockTime));
                }
                // Set even for a missing node, and only once the board has been open for 2.0 s, so
                // no piece can be picked while the board comes in.
                pieceFree_[size_t(i)] = true;
            }
        }),
    }));
}

void GamePlaySceneFracture::pickPiece(int i, const TouchPoint& point) {
    // First, as it may be this piece's own return that ends.
    panel_.drag().finishReturn();
    pieceHeld_[size_t(i)] = true;
    currentPiece_ = i;
    // The piece stays where it is, merely transparent, while its picture follows the finger. Its
    // unchanged position is what returnPiece uses as the way home.
    if (engine::Node* p = pieces_[size_t(i)]) p->setOpacity(0);
    playEffect(kPick, false);
    panel_.drag().pick("fracture/bone_" + std::to_string(i) + ".png", point.world);
}

void GamePlaySceneFracture::dragPiece(const TouchPoint& point) {
    int i = currentPiece_;
    panel_.drag().follow(point.world);
    // Placing clears the held flag, so later moves of the same touch no longer reach this method.
    // Any piece is accepted anywhere in the zone; its number picks the resting place.
    if (!piecePlaced_[size_t(i)] && parentBoxHolds(dropZone_, point.world)) placePiece(i);
}

void GamePlaySceneFracture::placePiece(int i) {
    piecePlaced_[size_t(i)] = true;
    pieceFree_[size_t(i)] = false;
    pieceHeld_[size_t(i)] = false;
    if (engine::Node* p = pieces_[size_t(i)]) {
        // The endless rocking must stop before the rotation is set to 0, or it would go on turning
        // the placed piece.
        p->stopAllActions();
        p->setRotation(0);
        p->setOpacity(255);
        p->setScale(kPlacedScale);
        p->setPosition(bonePosA[size_t(i)]);
    }
    panel_.drag().putAway();
    stopAllEffect();
    playEffect(numbered("sounds/success_", nextDraw() % 3), false);
    playEffect(kWhooshIn, false);
    // Four placed pieces end here; the fifth, whichever it is, goes on to close the puzzle. The
    // busy flag then covers the 2.16 s until the designs can be tapped.
    if (!std::all_of(piecePlaced_.begin(), piecePlaced_.end(), [](bool placed) { return placed; })) return;

    setBusy(true);
    play(board_.timeline, "bandageIn", false);
    playEffect(kWhooshIn, false);
    runAction(seq({
        wait(kBoardClose),
        call([this] {
            play(board_.timeline, "ready", true);
            setBusy(false);
            bandageChoice_ = true;
        }),
    }));
}

void GamePlaySceneFracture::returnPiece() {
    int i = currentPiece_;
    pieceHeld_[size_t(i)] = false;
    stopAllEffect();
    playEffect(kWhooshOut, false);
    engine::Node* p = pieces_[size_t(i)];
    engine::Vec2 home = p ? worldOf(p) : engine::Vec2{};
    // The number is captured because currentPiece_ may name another piece by the time the flight
    // ends. The real piece reappears only then, so it is not seen together with its flying
    // picture.
    panel_.drag().sendHome(home, [this, i] {
        pieceHeld_[size_t(i)] = false;
        if (engine::Node* piece = pieces_[size_t(i)]) piece->setOpacity(255);
    });
}

// -------------------------------------------------------------------- bandage

void GamePlaySceneFracture::chooseBandage(int i) {
    // One choice only: the flag falls before the 0.7 s wait, so a second tap in that time cannot
    // send another design.
    bandageChoice_ = false;
    std::string image = "fracture/b_" + std::to_string(i) + ".png";
    playEffect(kPick, false);
    play(board_.timeline, "out", false);
    runAction(seq({
        wait(kDesignOut),
        call([this] { visibleNow(panel_.button(kBones), true); }),
        call([this, i, image] {
            // The flight starts 0.7 s after the tap. The stitches button is enabled at 1.4 s by
            // this sequence's own clock, not by the landing.
            updateTexture(i, image, designs_[size_t(i)], patientBandage_, i);
            stepDone(kBones);  // its stop of all effects cuts the flight's sound
        }),
        wait(kAfterFlight),
        call([this] { panel_.enable(kStitches); }),
    }));
}

void GamePlaySceneFracture::applyItem(const ItemFlight& flight) {
    // Each random number is drawn in its own statement, which fixes the order of the draws: first
    // the praise out of six, then the success sound out of three.
    std::string praise = numbered("nEx_", nextDraw() % 6);
    playEffect(praise, false);
    std::string success = numbered("sounds/success_", nextDraw() % 3);
    playEffect(success, false);
    flight.target->setVisible(true);
    flight.target->setTexture(flight.path);
    play(layoutTimeline(), "gridOut", false);
    // This and the breathing below are separate sequences that both count from the landing:
    // touches open again after 0.5 s, breathing returns after 2.0 s.
    runAction(seq({wait(kGateAfterLanding), call([this] { enableSceneTouch(); })}));
    flight.flying->removeFromParent();
    playB("tool_5", false);
    runAction(seq({wait(kLandedToBreathing), call([this] { playB("breathing", true); })}));
    if (red_) red_->setScale(0);
}

// -------------------------------------------------------------------- stitches

void GamePlaySceneFracture::openStitching() {
    panel_.tap(kStitches);
    visibleNow(panel_.button(kStitches), false);
    playEffect(kPick, false);
    playEffect(kJump, false);
    visibleNow(stomach_.node, true);
    play(stomach_.timeline, "inComing", false);
    playA("tool_6");
    runAction(seq({
        wait(kStomachIn),
        call([this] {
            play(stomach_.timeline, "ready_0", true);
            // Arms the first stitch only; each tap arms the one after it.
            stitchArmed_[0] = true;
        }),
    }));
}

void GamePlaySceneFracture::stitchTap(int i) {
    // Disarmed at once, so quick taps on the stick do not count twice.
    stitchArmed_[size_t(i)] = false;
    playEffect(kPick, false);
    play(stomach_.timeline, "pick_" + std::to_string(i), false);
    auto pull = call([this] { playEffect(kStitch, false); });
    if (i + 1 < kStitchTaps) {
        // For tap 0 the stitch sounds at 1.0 s, "ready_1" starts at 2.0 s and tap 1 is armed at
        // 2.5 s. The bound keeps i + 1 at 3 or less, the last valid index.
        runAction(seq({
            wait(kStitchPull),
            pull,
            wait(kStitchDone),
            call([this, i] { play(stomach_.timeline, "ready_" + std::to_string(i + 1), true); }),
            wait(kStitchRearm),
            call([this, i] { stitchArmed_[size_t(i + 1)] = true; }),
        }));
        return;
    }
    runAction(seq({
        wait(kStitchPull),
        pull,
        wait(kStitchDone),
        call([this] {
            play(stomach_.timeline, "out", false);
            visibleNow(panel_.button(kStitches), true);
            playA("tool_6Out");
            // The last step ticks the book directly instead of through stepDone, so it has no
            // celebration of its own; endSequence follows 1.5 s later, 3.5 s after the tap.
            book_.pop(kStitches);
        }),
        wait(kToEnd),
        call([this] { endSequence(); }),
    }));
}

void GamePlaySceneFracture::endSequence() {
    // The shared end stops every effect first; the book turns with it.
    book_.play("onEnd");
    rewards_.endSequenceWithGrowth();
}

// -------------------------------------------------------------------- helpers

void GamePlaySceneFracture::stepDone(int tick) { rewards_.Celebration(&book_, tick); }

void GamePlaySceneFracture::playB(const std::string& animation, bool loop) {
    play(timelineB(patient()), animation, loop);
}

// The patient has two timelines, A and B, driven separately; this one plays A, and each animation
// on it runs once, with no loop.
void GamePlaySceneFracture::playA(const std::string& animation) { play(timelineA(patient()), animation, false); }

engine::Node* GamePlaySceneFracture::characterNode(int i) const {
    return i >= 0 && i < kCharacters ? characters_[size_t(i)].node : nullptr;
}

engine::Timeline* GamePlaySceneFracture::timelineA(int i) const {
    return i >= 0 && i < kCharacters ? characters_[size_t(i)].first.get() : nullptr;
}

engine::Timeline* GamePlaySceneFracture::timelineB(int i) const {
    return i >= 0 && i < kCharacters ? characters_[size_t(i)].second.get() : nullptr;
}
