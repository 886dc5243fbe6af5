#pragma once
// The patient's reactions and the rewards of the patient scenes: the hint hand,
// the tick book, the Celebration, happyAni, the cry loop and the two end
// sequences that bring in the next button. Written once; the treatment and
// fracture scenes (and any other patient scene) hold one of each and call them
// from their own sequences.
//
// Each of them keeps plain pointers to nodes of its scene; the scene graph owns
// them. All of it runs on the engine's thread, and all timing is engine
// actions, so it overlaps freely with the scene's own sequences.
#include <array>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"

namespace engine {
class Node;
class Timeline;
}  // namespace engine

class SceneFrame;

/// The pointing hand "indication" under the layout root, with its own timeline.
class HintHand {
public:
    /// Finds "indication" under `layoutRoot`, makes its timeline from
    /// `timelineFile` ("indication.csb" in area 1, "indication_2.csb" in areas
    /// 2 to 4) and lets the hand run it; with `loopIndi` the timeline plays
    /// "indi" looped. The hand is hidden. A missing node is logged by the
    /// lookup and leaves every call below doing nothing. A scene with a second
    /// hand names its node (`name`).
    void build(engine::Node* layoutRoot, const std::string& timelineFile, bool loopIndi,
               const std::string& name = "indication");

    /// Shows the hand at `position` (the layout root's space).
    void showAt(engine::Vec2 position);
    void hide();
    bool isShown() const;
    /// Plays an animation of the hand's timeline (area 1: "indi_" + button, "base").
    void play(const std::string& animation, bool loop);

    engine::Node* node() const { return node_; }
    engine::Timeline* timeline() const { return timeline_; }

private:
    engine::Node* node_ = nullptr;
    engine::Timeline* timeline_ = nullptr;  // run (and so kept) by node_
};

/// The tick book "tickBook" under the layout root: its marks "tick_" + i under
/// its child "bg" and its timeline ("onStart", "onComplete", "onEnd").
class TickBook {
public:
    /// Finds the book and its `marks` marks, sets every mark to scale 0, makes
    /// the book's timeline from `timelineFile` ("tickBookT.csb", "tickBookF.csb")
    /// and lets the book run it.
    void build(engine::Node* layoutRoot, const std::string& timelineFile, int marks = 4);
    /// The tick pop: mark `index` scales to 1.0 in 0.2 s and the timeline plays
    /// "onComplete" once. An index without a mark only plays the animation.
    void pop(int index);
    /// Plays an animation of the book's timeline once.
    void play(const std::string& animation);

    engine::Node* node() const { return node_; }
    engine::Node* mark(int index) const;
    engine::Timeline* timeline() const { return timeline_; }

private:
    engine::Node* node_ = nullptr;
    std::vector<engine::Node*> marks_;
    engine::Timeline* timeline_ = nullptr;
};

/// What the patients of one area sound like, by "charS" 1 to 3.
struct PatientSounds {
    /// happyAni's animal sound; null where the area's scenes have none.
    std::array<const char*, 3> joy{};
    /// The cry of the cry loop.
    std::array<const char*, 3> cry{};
};

/// The sounds of the patients of `area` (1 to 4). Areas 3 and 4 cry with the
/// area-2 files, since no cry of their own animals ships; area 1 has no joy
/// sounds (its scenes do not use happyAni). Another area gets no sounds.
const PatientSounds& patientSounds(int area);
/// `sounds` of patient `patient`, null for a patient outside 1 to 3.
const char* soundOf(const std::array<const char*, 3>& sounds, int patient);

/// The patient reactions and the rewards of one scene.
class PatientRewards {
public:
    /// Binds to `scene` (its home button carries the cry loop, its next button
    /// is grown by the end sequences, its frame particles burst) and to the
    /// chosen patient: its timeline (the second rig timeline; may be null),
    /// its number "charS" and the area's sounds. `idle` is the loop happyAni
    /// returns to ("ill" in most scenes).
    void attach(SceneFrame& scene, engine::Timeline* patient, int patientIndex, const PatientSounds& sounds,
                std::string idle = "ill");

    /// The three praise sounds at once, not looped, each with its own draw in
    /// this order: "ex_" + (draw % 6), "success_" + (draw % 3), "mu_7" + (draw %
    /// 8), each + ".mp3". Stops nothing.
    void celebrationSounds();
    /// The Celebration: with a `book`, its mark `tickMark` pops first; then all
    /// effects stop, the three sounds play and "endScene" restarts.
    void Celebration(TickBook* book = nullptr, int tickMark = -1);

    /// The happy reaction, run by the scene layer as one sequence: at once the
    /// patient plays "happy" and its joy sound; 1.5 s later it plays the idle
    /// loop again; 2.0 s after that one draw, and on an even draw a second
    /// draw picks "exp/mu_" + (draw % 8) + ".mp3". Calls overlap freely.
    void happyAni();

    /// The cry loop: the home button repeats forever a 4.0 s delay and the
    /// patient's cry, so the first cry comes 4.0 s after the start. A patient
    /// outside 1 to 3 stays silent. The cry is chosen again at every turn.
    void startCryLoop();
    /// Stops every action of the home button (the cry loop ends with them).
    void stopCryLoop();

    /// The end sequence of areas 1 and 2: all effects stop, the cry loop ends,
    /// the three sounds play, both confetti restart, and the next button is
    /// shown and grows from its scale to 1.0 in 0.4 s, eased cubic in, then
    /// pulses (0.3, 1.1, 1.0) forever.
    void endSequenceWithGrowth();
    /// The end sequence of areas 3 and 4: the next button pulses (0.3, 1.1,
    /// 1.0) at once, growing from scale 0 through its first pulse; the three
    /// sounds play without stopping other effects; both confetti and
    /// "endScene" restart. The cry loop goes on.
    void endSequenceWithPulse();

    int patient() const { return patient_; }
    engine::Timeline* patientTimeline() const { return timeline_; }

    static constexpr float kHappyToIdle = 1.5f;
    static constexpr float kIdleToChance = 2.0f;
    static constexpr float kCryInterval = 4.0f;

private:
    void restartFrameParticle(const char* name);

    SceneFrame* scene_ = nullptr;
    engine::Timeline* timeline_ = nullptr;
    int patient_ = 0;
    PatientSounds sounds_{};
    std::string idle_ = "ill";
};
