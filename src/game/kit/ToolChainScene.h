#pragma once
// The base of the scenes whose game is one tool chain on the chosen patient
// (the treatment scenes of areas 2 to 4): the chain and its hint hand, the
// patient's rewards, the step records by number, the doctor and the three
// patients, and touch handlers that walk the scene's step orders. A scene
// class derives from ToolChainSceneOf<Self, Area> and, in its build step,
// binds the chain, builds the characters, adds its steps and sets its orders:
//
//     bool buildOwn() override {
//         attachChain();
//         buildCharacters({"char_doctor.csb", "char_a.csb", "char_b.csb", "char_c.csb"});
//         addStep(Weighing, {.name = "weighing", .kind = StepKind::TimedTap, ...});
//         ...
//         beganOrder_ = order({Weighing, EyeDrops, ...});
//         movedOrder_ = endedOrder_ = order({EyeDrops, ...});
//         return true;
//     }
//
// Touches: touch-began walks beganOrder_ and claims the touch; touch-moved
// walks movedOrder_; touch-ended (and cancelled) hides the hint hand and walks
// endedOrder_ (see ToolChain for what a walk does). A scene with tests of its
// own between the steps overrides the handler and walks its own orders.
//
// Steps are numbered by their flag slot (0 .. ToolChain::kSlots - 1): addStep
// gives the record its number as its slot. The scene graph owns the nodes;
// the records keep plain pointers to them.
#include <array>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/GameLog.h"
#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/timeline/LayoutLoader.h"
#include "framework/AreaScene.h"
#include "game/kit/Rewards.h"
#include "game/kit/RoomParts.h"
#include "game/kit/ToolStep.h"
#include "screens/SceneFrame.h"

namespace engine {
class FiniteTimeAction;
}  // namespace engine

/// Row `charS` (1 to 3) of a table of the three patients, whose rows have a
/// `name`; any other number logs one line naming `scene` and the first row's
/// patient, and gives the first row.
template <class Row>
const Row& patientRowOf(const Row (&rows)[3], int charS, const char* scene) {
    if (charS < 1 || charS > 3) {
        gameLog("%s: no patient %d, taking the %s", scene, charS, rows[0].name);
        charS = 1;
    }
    return rows[charS - 1];
}

class ToolChainScene : public SceneFrame {
public:
    /// The hint hand's timeline file of these scenes.
    static constexpr const char* kHintFile = "indication_2.csb";
    /// Character 0 is the doctor, 1 to 3 the patients.
    static constexpr int kCharacters = 4;

    /// The chosen patient's happy reaction (PatientRewards::happyAni with the
    /// area's joy sounds).
    void happyAni() { rewards_.happyAni(); }

    ToolChain& chain() { return chain_; }
    const ToolChain& chain() const { return chain_; }
    PatientRewards& rewards() { return rewards_; }
    const PatientRewards& rewards() const { return rewards_; }

    /// Step `slot`, which must have been added.
    ToolStep& step(int slot) { return *steps_[size_t(slot)]; }
    /// Step `slot`, or null when none was added there.
    const ToolStep* stepIfAdded(int slot) const;
    /// Whether step `slot` is armed (held): for a row of parts, whether any of
    /// its parts is; for a slot without a step (one the scene runs by its own
    /// rules), the slot's flag.
    bool isArmed(int slot) const;
    bool isHeld(int slot) const;
    /// The count the chain keeps for step `slot` (drops, taps, parts); 0 when
    /// no step was added there.
    int countOf(int slot) const;

    /// Character `i` ("char_" + i); null outside 0 .. 3 and before the build.
    engine::Node* characterNode(int i) const;
    /// The timeline the scene plays on character `i` (the second made from its
    /// rig file); null outside 0 .. 3.
    engine::Timeline* characterTimeline(int i) const;
    engine::Node* patientNode() const { return characterNode(handOver()); }
    engine::Timeline* patientTimeline() const { return characterTimeline(handOver()); }

protected:
    /// `area` (1 to 4) and `kind` name the frame's row; the area names the
    /// patients' sounds.
    explicit ToolChainScene(int area, SceneKind kind = SceneKind::Treatment) : area_(area), kind_(kind) {}

    const SceneRow& frameRow() const override { return sceneRow(kind_, area_); }
    bool touchBeganOwn(const TouchPoint& point) override;
    void touchMovedOwn(const TouchPoint& point) override;
    void touchEndedOwn(const TouchPoint& point) override;

    // ---- the build step ----
    /// The node `name` below `parent` (engine::findNode); null when `parent`
    /// is, whose own lookup has reported it missing already.
    static engine::Node* child(engine::Node* parent, const std::string& name) {
        return parent ? engine::findNode(parent, name) : nullptr;
    }
    template <class T>
    static T* childAs(engine::Node* parent, const std::string& name) {
        return parent ? engine::findNodeAs<T>(parent, name) : nullptr;
    }
    /// `prefix` followed by `i` ("germ" and 2 make "germ2"): the layout's
    /// numbered names.
    static std::string numbered(const char* prefix, int i) { return prefix + std::to_string(i); }
    /// Binds the chain to this scene (ToolChain::attach) and builds its hint
    /// hand from `hintFile`, looping "indi". Call first: the steps need both.
    void attachChain(const char* hintFile = kHintFile);
    /// Finds "char_0" to "char_3" under the layout root; each runs two
    /// timelines made from its file of `rigs`: the first, never played by
    /// name, and the second, which the scene plays. The chosen patient is shown
    /// and the other two hidden; the doctor is shown with `doctorShown`. The
    /// doctor loops "mainAni", the patient its `idle` loop. Then the rewards
    /// are bound to the patient's timeline, its "charS", the area's sounds and
    /// the idle loop (the one happyAni returns to).
    void buildCharacters(const std::array<const char*, kCharacters>& rigs, bool doctorShown = true,
                         const char* idle = "ill");
    /// Adds `record` to the chain as step `slot`, which becomes its flag slot;
    /// the reference stays valid for the scene's life. A slot outside the
    /// chain's is logged by the chain and kept by number nowhere.
    ToolStep& addStep(int slot, ToolStep record);
    /// The added steps `slots`, in that order.
    StepOrder order(std::initializer_list<int> slots);

    // ---- the sequences ----
    void arm(int slot) { chain_.arm(step(slot)); }
    /// The completion cue and the happy reaction, at once.
    void cueAndHappy();
    /// The finished step's tool goes to `spot` in 0.2 s, 0.5 s later `cue`
    /// runs (one call-back), then `rest`: one sequence on the tool.
    void finishOnTool(ToolStep& step, engine::Vec2 spot, std::function<void()> cue,
                      std::vector<engine::FiniteTimeAction*> rest);

    ToolChain chain_;
    PatientRewards rewards_;
    StepOrder beganOrder_, movedOrder_, endedOrder_;

private:
    int area_;
    SceneKind kind_;
    std::array<ToolStep*, ToolChain::kSlots> steps_{};
    std::array<RoomCharacter, kCharacters> characters_{};
};

/// The class of one area and kind: `Self` names itself, its area and kind.
template <class Self, int Area, SceneKind Kind = SceneKind::Treatment>
class ToolChainSceneOf : public ToolChainScene {
public:
    /// A new layer of Self, built (autoreleased); null when its build step fails.
    static Self* create() { return createLayer<Self>(); }
    /// A new engine scene holding one new layer of Self (none when create fails).
    static engine::Scene* createScene() { return createSceneWith<Self>(); }

protected:
    ToolChainSceneOf() : ToolChainScene(Area, Kind) {}
};
