#pragma once
// Fracture care of area 1: the patient chosen in reception ("charS" 1 rabbit,
// 2 dog, 3 cat) lies beside the doctor with a broken bone, and the player
// runs seven steps, each opened from the tool panel or by the step before:
//
//   button 0  X-ray         press the plate and hold its handle; the scan is
//                           done when the finger is on the patient once the
//                           plate's "allWorking" has reached frame 625
//   button 1  mask drop     drag the gas mask's picture onto the patient
//             gas mask      tap the mask: 8.0 s of breathing
//   button 2  bone puzzle   drag the five pieces into the bone, in any order
//             bandage       tap one of four designs; it flies onto the patient
//   button 3  stitches      tap the stick four times, 2.5 s apart
//             end           3.5 s after the fourth stitch: confetti and the
//                           next button, which leads to the playing scene
//
// Timing, from the intro's start: the panel answers at 2.2 s; the patient
// cries every 4.0 s until the end. The busy flag (every touch refused) covers
// 2.6 s after the scan and 2.16 s after the fifth piece; the touch gate is
// closed while the bandage flies and 0.5 s after it lands.
//
// One drag image serves the mask and the bone pieces (DragImage): a piece
// picked up while the last one still flies back ends that return at once.
// Every box is tested with the touch taken into the space of the node's
// parent, so the panel, the board and the close-ups may sit anywhere.
#include <array>
#include <string>

#include "engine/base/Ref.h"
#include "game/kit/Rewards.h"
#include "game/kit/RoomParts.h"
#include "game/kit/ToolPanel.h"
#include "screens/SceneFrame.h"

namespace engine {
class Node;
class Sprite;
class Timeline;
}  // namespace engine

/// Where each bone piece rests once placed, in the board's space.
extern const std::array<engine::Vec2, 5> bonePosA;

class GamePlaySceneFracture final : public SceneClass<GamePlaySceneFracture> {
public:
    ~GamePlaySceneFracture() override;

    enum Button { kXRay = 0, kMask = 1, kBones = 2, kStitches = 3, kButtons = 4 };
    static constexpr int kCharacters = 4;  // 0 the doctor, 1 to 3 the patients
    static constexpr int kPieces = 5;
    static constexpr int kDesigns = 4;
    static constexpr int kStitchTaps = 4;
    /// The plate's timeline must be past this frame for the scan to end.
    static constexpr int kScanLastFrame = 624;

    // ---- timing, seconds ----
    static constexpr float kIntroBook = 1.2f;
    static constexpr float kIntroPanel = 0.5f;
    static constexpr float kIntroRoom = 0.5f;
    static constexpr float kHandleHome = 0.4f;  // after the scan
    static constexpr float kHandleRest = 1.0f;
    static constexpr float kHandleFade = 0.2f;
    static constexpr float kPlateOut = 1.0f;
    static constexpr float kHandleBack = 0.2f;  // after an early release
    static constexpr float kGas = 8.0f;
    static constexpr float kAfterGas = 1.0f;
    static constexpr float kBoardOpen = 2.0f;
    static constexpr float kBoardClose = 2.16f;
    static constexpr float kDesignOut = 0.7f;
    static constexpr float kAfterFlight = 0.7f;
    static constexpr float kGateAfterLanding = 0.5f;
    static constexpr float kLandedToBreathing = 2.0f;
    static constexpr float kStomachIn = 1.0f;
    static constexpr float kStitchPull = 1.0f;
    static constexpr float kStitchDone = 1.0f;
    static constexpr float kStitchRearm = 0.5f;
    static constexpr float kToEnd = 1.5f;
    static constexpr float kPatientY = 85;
    static constexpr engine::Vec2 kHandleRestPlace{240, 2};

    // ---- what the scene holds ----
    int patient() const { return handOver(); }
    ToolPanel& panel() { return panel_; }
    HintHand& hint() { return hint_; }
    TickBook& tickBook() { return book_; }
    engine::Node* touchZone() const { return touchLoc_; }
    engine::Node* characterNode(int i) const;
    /// Timelines A (first) and B (second) of character i; null outside 0 .. 3.
    engine::Timeline* timelineA(int i) const;
    engine::Timeline* timelineB(int i) const;
    engine::Node* xRay() const { return xRay_.node; }
    engine::Timeline* xRayTimeline() const { return xRay_.timeline; }
    engine::Node* handle() const { return handle_; }
    engine::Node* light() const { return light_; }
    engine::Node* mask() const { return mask_.node; }
    engine::Timeline* maskTimeline() const { return mask_.timeline; }
    engine::Node* board() const { return board_.node; }
    engine::Timeline* boardTimeline() const { return board_.timeline; }
    engine::Node* piece(int i) const { return i >= 0 && i < kPieces ? pieces_[size_t(i)] : nullptr; }
    engine::Node* dropZone() const { return dropZone_; }
    engine::Sprite* design(int i) const { return i >= 0 && i < kDesigns ? designs_[size_t(i)] : nullptr; }
    engine::Sprite* patientBandage() const { return patientBandage_; }
    engine::Node* redPatch() const { return red_; }
    engine::Node* stomach() const { return stomach_.node; }
    engine::Timeline* stomachTimeline() const { return stomach_.timeline; }
    engine::Node* stick() const { return stick_; }

    // ---- flags ----
    int dragMode() const { return dragMode_; }
    bool xRayArmed() const { return xRayArmed_; }
    bool xRayHeld() const { return xRayHeld_; }
    bool maskReady() const { return maskReady_; }
    bool pieceFree(int i) const { return validPiece(i) && pieceFree_[size_t(i)]; }
    bool piecePlaced(int i) const { return validPiece(i) && piecePlaced_[size_t(i)]; }
    bool pieceHeld(int i) const { return validPiece(i) && pieceHeld_[size_t(i)]; }
    int currentPiece() const { return currentPiece_; }
    bool bandageChoiceOpen() const { return bandageChoice_; }
    bool stitchArmed(int i) const { return i >= 0 && i < kStitchTaps && stitchArmed_[size_t(i)]; }

protected:
    const SceneRow& frameRow() const override { return sceneRow(SceneKind::Fracture, 1); }
    bool buildOwn() override;
    void introSequence() override;
    bool touchBeganOwn(const TouchPoint& point) override;
    void touchMovedOwn(const TouchPoint& point) override;
    void touchEndedOwn(const TouchPoint& point) override;
    void applyItem(const ItemFlight& flight) override;

private:
    static bool validPiece(int i) { return i >= 0 && i < kPieces; }
    void buildCharacters();
    void playB(const std::string& animation, bool loop);
    void playA(const std::string& animation);
    void stepDone(int tick);

    // X-ray
    void startXRay();
    void pressXRay(const TouchPoint& point);
    void dragXRay(const TouchPoint& point);
    void releaseXRay();
    // mask
    void pickMask(const TouchPoint& point);
    void dragMask(const TouchPoint& point);
    void returnMask();
    void tapMask();
    // bones
    void openBonePuzzle();
    void pickPiece(int i, const TouchPoint& point);
    void dragPiece(const TouchPoint& point);
    void placePiece(int i);
    void returnPiece();
    // bandage and stitches
    void chooseBandage(int i);
    void openStitching();
    void stitchTap(int i);
    void endSequence();

    ToolPanel panel_;
    HintHand hint_;
    TickBook book_;
    PatientRewards rewards_;
    engine::Node* touchLoc_ = nullptr;
    std::array<RoomCharacter, kCharacters> characters_{};
    RoomDevice xRay_, mask_, board_, stomach_;
    engine::Node* handle_ = nullptr;
    engine::Node* light_ = nullptr;
    std::array<engine::Node*, kPieces> pieces_{};
    std::array<engine::Sprite*, kDesigns> designs_{};
    engine::Node* dropZone_ = nullptr;
    engine::Sprite* patientBandage_ = nullptr;
    engine::Node* red_ = nullptr;
    engine::Node* stick_ = nullptr;

    int currentPiece_ = 0;
    int dragMode_ = 0;
    bool xRayArmed_ = false;
    bool xRayHeld_ = false;
    bool xRayStarted_ = false;
    bool maskReady_ = false;
    std::array<bool, kPieces> pieceFree_{};
    std::array<bool, kPieces> piecePlaced_{};
    std::array<bool, kPieces> pieceHeld_{};
    bool bandageChoice_ = false;
    std::array<bool, kStitchTaps> stitchArmed_{};
};
