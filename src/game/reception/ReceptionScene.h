#pragma once
// The reception of an area: the doctor, the three patients and the duck in the
// waiting room; the player picks the patient to care for.
//
// The mode is the stored "level", read once in the build step: 0 is treatment
// (patients loop "ill" and sneeze, a tapped patient goes to treatment), 1 is
// fracture care (patients loop "breathHeavy", nobody sneezes, a tapped patient
// goes to fracture care). Any other value shows the treatment mode's patients
// and leads to fracture care, as only 0 means treatment there.
//
// Timing: the crying sound loops from the stage entry until the scene leaves;
// from the intro's start the patients answer after 1.6 s and a patient picked
// at random sneezes every 3.0 s.
//
// A tap inside several patients' hit areas picks the first of them (in the
// order 1, 2, 3): one "charS", one scene change.
//
// One class serves the four areas; what differs is a row of
// kReceptionAreas (ReceptionScene.cpp), and the scene classes
// GamePlaySceneReception to GamePlaySceneReception4 only name their area.
#include <array>

#include "engine/base/Ref.h"
#include "framework/AreaScene.h"
#include "screens/SceneFrame.h"

namespace engine {
class Node;
class Timeline;
}  // namespace engine

/// One patient: its rig file and the sound of its sneeze (null: silent).
struct ReceptionPatient {
    const char* rig;
    const char* sneezeSound;
};

/// What differs between the receptions of the four areas (their layout file
/// and button places are the frame's row).
struct ReceptionArea {
    /// Area 1's tree: the rig is the child "char" of "char_" + i, which is
    /// also patient i's hit area. Otherwise "char_" + i is the rig and
    /// "animal_" + (i - 1) the hit area.
    bool rigInHolder;
    std::array<ReceptionPatient, 3> patients;  // patients 1, 2, 3
    const char* cryingSound;
};

/// The row of `area` (1 to 4; anything else logs one line and gives area 1's).
const ReceptionArea& receptionArea(int area);

class ReceptionScene : public SceneFrame {
public:
    ~ReceptionScene() override;

    static constexpr int kPatients = 3;
    static constexpr int kFractureMode = 1;
    /// The intro: a lead before "inComing", then the wait until the patients
    /// answer (1.6 s from the intro's start in all).
    static constexpr float kIntroLead = 0.1f;
    static constexpr float kIntroWait = 1.5f;
    /// Seconds between sneeze steps, and how long the sneezer's loop pauses.
    static constexpr float kSneezeEvery = 3.0f;
    static constexpr float kSneezePause = 0.1f;

    int area() const { return area_; }
    /// The stored "level" as the build step read it.
    int mode() const { return mode_; }
    /// Character 0 is the doctor, 1 to 3 the patients.
    engine::Node* characterNode(int index) const;
    /// Patients 1 to 3; null outside.
    engine::Node* hitArea(int patient) const;
    engine::Timeline* loopTimeline(int patient) const;
    engine::Timeline* sneezeTimeline(int patient) const;
    engine::Timeline* doctorTimeline() const { return doctorTimeline_.get(); }
    engine::Node* duck() const { return duck_; }
    engine::Timeline* duckTimeline() const { return duckTimeline_.get(); }

protected:
    explicit ReceptionScene(int area) : area_(area) {}

    const SceneRow& frameRow() const override { return sceneRow(SceneKind::Reception, area_); }
    void buildFirstMembers() override;
    bool buildOwn() override;
    void enterOwn() override;
    void introSequence() override;
    bool touchBeganOwn(const TouchPoint& point) override;

private:
    const ReceptionArea& areaRow() const { return receptionArea(area_); }
    void findCharacters(engine::Node* bg);
    void sneeze();
    void choose(int patient);

    struct Patient {
        engine::Node* hitArea = nullptr;
        engine::RefPtr<engine::Timeline> loop;
        engine::RefPtr<engine::Timeline> sneeze;
    };

    int area_;
    int mode_ = 0;
    engine::Node* duck_ = nullptr;
    engine::RefPtr<engine::Timeline> duckTimeline_;
    std::array<engine::Node*, kPatients + 1> characters_{};
    engine::RefPtr<engine::Timeline> doctorTimeline_;
    std::array<Patient, kPatients + 1> patients_{};  // index 0 unused: patients are 1 to 3
};

/// The class of one area: `Self` names itself and its area.
template <class Self, int Area>
using ReceptionOf = AreaSceneOf<Self, ReceptionScene, Area>;
