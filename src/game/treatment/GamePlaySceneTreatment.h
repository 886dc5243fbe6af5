#pragma once
// The doctor's room of area 1: the patient chosen in reception ("charS" 1
// rabbit, 2 dog, 3 cat) stands beside the doctor, ill and crying, and the
// player treats it with the four tools of the tool panel, one after the other:
//
//   0 tissue          drag it over the face until the dirt is gone (one step
//                     of opacity per move event over the patient, 246 from
//                     full opacity)
//   1 stethoscope     drag it onto the patient (the finger decides)
//   2 injection       tap the button, then the syringe twice
//   3 blood pressure  drag it onto the patient, then tap the cuff three times
//
// Each finished tool pops its mark in the tick book with the Celebration.
// After the fourth the end sequence stops the crying and grows the next
// button, which leads to the area-1 fracture scene.
//
// Timing, from the intro's start: tool 0 answers at 2.2 s; the patient cries
// every 4.0 s until the end sequence. The busy flag (every touch refused)
// covers 0.7 s after the tissue, 5.993 s after the stethoscope's drop, 1.663 s
// after the cuff's drop, 2.23 s after each of the first two cuff taps and
// 2.0 s after the third; the end sequence comes 4.83 s after the third tap.
// The injection never sets it: its syringe simply does not answer during its
// 0.5 s and 3.33 s waits.
//
// What differs by patient is a row of kTreatmentPatients (the .cpp): its rig,
// where the cuff stands, and its cry at the injection.
#include <array>
#include <vector>

#include "engine/base/Ref.h"

#include "game/kit/Rewards.h"
#include "game/kit/RoomParts.h"
#include "game/kit/ToolPanel.h"
#include "screens/SceneFrame.h"

namespace engine {
class FiniteTimeAction;
class Node;
class Timeline;
}  // namespace engine

/// One patient of the room.
struct TreatmentPatient {
    const char* rig;           // its rig file, also made into its timelines
    engine::Vec2 cuffPlace;    // where the blood-pressure device stands
    const char* injectionCry;  // played once at the second injection tap
};

/// Patient `patient` (1 to 3); anything else logs one line and gives patient 1's.
const TreatmentPatient& treatmentPatient(int patient);

/// One tool of the panel: the picture in the hand and the patient's animation
/// while it is held (both null for a tool that is only tapped).
struct TreatmentTool {
    const char* picture;
    const char* heldAnimation;
};

class GamePlaySceneTreatment final : public SceneClass<GamePlaySceneTreatment> {
public:
    ~GamePlaySceneTreatment() override;

    enum Tool { kTissue = 0, kStethoscope = 1, kInjection = 2, kCuff = 3, kTools = 4 };
    static constexpr int kCharacters = 4;  // 0 the doctor, 1 to 3 the patients
    static constexpr int kCuffTaps = 3;
    static const TreatmentTool kToolTable[kTools];

    // ---- timing, seconds ----
    static constexpr float kIntroBook = 1.2f;   // tick book in, then the panel
    static constexpr float kIntroPanel = 0.5f;  // panel in, then the room
    static constexpr float kIntroRoom = 0.5f;   // room in, then tool 0
    static constexpr float kTissueRest = 0.5f;  // after the picture is home
    static constexpr float kStethIn = 0.333f;
    static constexpr float kStethListen = 5.33f;
    static constexpr float kStethOut = 0.33f;
    static constexpr float kInjectionIn = 0.5f;
    static constexpr float kInjectionWork = 3.33f;
    static constexpr float kCuffIn = 1.333f;
    static constexpr float kCuffSettle = 0.33f;
    static constexpr float kCuffReading = 2.0f;
    static constexpr float kCuffRest = 0.23f;
    static constexpr float kCuffToEnd = 2.83f;
    static constexpr float kCuffLeaveDelay = 2.3f;
    static constexpr float kCuffLeave = 0.4f;
    static constexpr engine::Vec2 kCuffLeaveBy{0, 130};
    static constexpr float kPatientY = 85;
    /// The dirt's last visible opacity: a rub that finds it at or below this
    /// wipes it off.
    static constexpr int kDirtLast = 10;

    // ---- what the room holds ----
    int patient() const { return handOver(); }
    ToolPanel& panel() { return panel_; }
    HintHand& hint() { return hint_; }
    TickBook& tickBook() { return book_; }
    PatientRewards& rewards() { return rewards_; }
    engine::Node* touchZone() const { return touchZone_; }
    engine::Node* characterNode(int i) const;
    engine::Node* rig(int i) const;
    /// The timeline of character i that plays its named animations (its
    /// second one); null outside 0 .. 3.
    engine::Timeline* characterTimeline(int i) const;
    engine::Timeline* patientTimeline() const { return characterTimeline(patient()); }
    engine::Node* faceDirt() const { return dirt_; }
    engine::Node* redSpot() const { return red_; }
    engine::Node* stethoscope() const { return steth_.node; }
    engine::Timeline* stethoscopeTimeline() const { return steth_.timeline; }
    engine::Node* injection() const { return injection_.node; }
    engine::Timeline* injectionTimeline() const { return injection_.timeline; }
    engine::Node* bloodPressure() const { return cuff_.node; }
    engine::Timeline* bloodPressureTimeline() const { return cuff_.timeline; }
    /// Which syringe tap is expected: 1 or 2 (0: none).
    int injectionTapExpected() const { return injectionTap_; }
    /// Whether cuff tap j (0 to 2) is expected.
    bool cuffTapExpected(int j) const { return j >= 0 && j < kCuffTaps && cuffTaps_[size_t(j)]; }

protected:
    const SceneRow& frameRow() const override { return sceneRow(SceneKind::Treatment, 1); }
    bool buildOwn() override;
    void introSequence() override;
    bool touchBeganOwn(const TouchPoint& point) override;
    void touchMovedOwn(const TouchPoint& point) override;
    void touchEndedOwn(const TouchPoint& point) override;

private:
    const TreatmentPatient& patientRow() const { return treatmentPatient(patient()); }
    void buildCharacters();
    void playPatient(const char* animation, bool loop);
    void playLayout(const char* animation);
    void runOnDragImage(const std::vector<engine::FiniteTimeAction*>& steps);
    bool hits(const engine::Node* node, const TouchPoint& point) const;
    void dropSounds();

    void pick(int tool, const TouchPoint& point);
    void rubTissue();
    void finishTissue();
    void dropStethoscope();
    void startInjection();
    void firstInjectionTap();
    void secondInjectionTap();
    void dropCuff();
    void cuffTap(int j);

    ToolPanel panel_;
    HintHand hint_;
    TickBook book_;
    PatientRewards rewards_;
    engine::Node* touchZone_ = nullptr;
    std::array<RoomCharacter, kCharacters> characters_{};
    engine::Node* dirt_ = nullptr;
    engine::Node* red_ = nullptr;
    RoomDevice steth_, injection_, cuff_;
    int injectionTap_ = 0;
    std::array<bool, kCuffTaps> cuffTaps_{};
};
