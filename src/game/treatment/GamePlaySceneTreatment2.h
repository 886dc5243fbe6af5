#pragma once
// The treatment of area 2 (unicorn, llama, panda): one chain of sixteen tool
// steps and a closing tap step on the chosen patient, each armed by the end
// of the one before:
//
//   ribbon (scissors), three splinters (picker and basket), bees (spray),
//   honey, redness (remover from the bowl), scanner, germ taps, capsule, ear,
//   nail, bandage, bandage pattern, scratch, plaster pattern, dot, cuff, and
//   three taps on the blood-pressure device
//
// then the Celebration with the tick book and the end sequence that grows the
// next button (it leads to the area's fracture care). The step mechanics are
// the shared ToolChain's and the frame of a chain scene (characters, step
// numbers, touch orders) is ToolChainScene's; this class declares the steps
// with their numbers and writes the sequences between them. Its touch-began
// and touch-moved handlers test the scene's own rules (the device's readiness,
// the pattern icons) between the steps.
//
// Timing from the intro's start: the scissors start sliding in after 1.5 s
// and are armed at 2.0 s, while they are still on their way. The device
// starts up for 1.663 s after the cuff's drop and measures for 2.23 s after
// each of its first two taps; the busy flag refuses every touch meanwhile. The
// third tap's reading brings the Celebration 2.0 s after it and the end
// sequence 4.83 s after it.
//
// Taps and touches the scene does not take: a pattern step ends with its tick
// (the panel leaves and the step is disarmed, so the panel's icons and tick
// answer no more), and the tick answers only while it is shown; the tick, like
// the icons, is tested in its panel's own space. A splinter's zone, once taken,
// is shrunk to scale 0; the pull is guarded at once, so one pass over it takes
// one splinter. A particle placed at a node goes where the node is on screen, also
// when it is that node's own child (the ear's dirt).
//
// Per-patient values (the drop zones on the body, where the ribbon, the bees
// and the device go, the ear picture, the bones that carry the splinters,
// honey, redness and ribbon) are rows of a table indexed by "charS", which the
// frame has already brought into 1..3 (Area2Patients.h: the area-2 fracture
// care reads the same rows).
#include <array>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "game/kit/Area2Patients.h"
#include "game/kit/SplinterPicker.h"
#include "game/kit/ToolChainScene.h"

namespace engine {
class FiniteTimeAction;
class Node;
class Sprite;
class Timeline;
}  // namespace engine

class GamePlaySceneTreatment2 final : public ToolChainSceneOf<GamePlaySceneTreatment2, 2> {
public:
    /// The steps, in the order of the chain; each one's flag slot is its
    /// number. The three device taps have a slot each: their armed flags are
    /// the tap flags (the first, second or third tap is expected).
    enum Step {
        Ribbon,
        Splinters,
        Bees,
        Honey,
        Redness,
        Scanner,
        Germs,
        Capsule,
        Ear,
        Nail,
        Bandage,
        BandagePattern,
        Scratch,
        PlasterPattern,
        Dot,
        Cuff,
        Reading1,
        Reading2,
        Reading3,
        kStepCount
    };

    static constexpr float kIntroLead = 1.5f;      // before the scissors slide in
    static constexpr float kStartUp = 1.333f;      // the device's "inComing"
    static constexpr float kReadyPause = 0.33f;    // then ready, and taps answer
    static constexpr float kReading = 2.0f;        // from a tap to the reading
    static constexpr float kNextTapPause = 0.23f;  // from a reading to the next tap
    static constexpr float kToEnd = 2.83f;         // from the Celebration to the end sequence
    static constexpr int kSplinters = 3;
    static constexpr engine::Vec2 kBasketHint = SplinterPicker::kBasketHint;

    ~GamePlaySceneTreatment2() override;

    /// Splinters taken to the basket so far (also the current splinter, 0..2).
    int splintersTaken() const { return countOf(Splinters); }
    /// Set while the picker holds a splinter.
    bool isCarrying() const {
        const ToolStep* s = stepIfAdded(Splinters);
        return s && s->phase == PickupPhase::Carrying;
    }

    engine::Timeline* doctorTimeline() const { return characterTimeline(0); }
    engine::Timeline* deviceTimeline() const { return deviceTimeline_.get(); }
    const TickBook& tickBook() const { return tickBook_; }
    const Treatment2Patient& patient() const { return treatment2Patient(handOver()); }

protected:
    bool buildOwn() override;
    void introSequence() override;
    bool touchBeganOwn(const TouchPoint& point) override;
    void touchMovedOwn(const TouchPoint& point) override;

private:
    struct Nodes;  // the layout's nodes the chain uses

    void findNodes();
    void settleNodes();
    void declareSteps();
    void declarePatterns(const StepPulse& pulse);
    void declareDevice();

    // What each step does once it is triggered or done.
    void ribbonCut();
    void splintersDone();
    void beesGone();
    void capsuleSwallowed();
    void cuffOn();
    void measure(int tap);
    void celebrate();
    /// A tap on the icons of a pattern panel while its step is armed.
    void patternTap(Step s, engine::Sprite* display, const TouchPoint& point);
    /// The tick of a pattern step: the panel leaves, and `next` comes in.
    void patternTicked(engine::Node* panel, engine::Node* tick, engine::Node* nextTool, Step next);

    /// The finished tool goes home (or to `spot`) in 0.2 s, 0.5 s later the
    /// cue and happyAni, 0.5 s later it leaves for `away` in `awayTime`; then
    /// `rest`, all on the tool.
    void finishAndLeave(ToolStep& step, engine::Vec2 spot, engine::Vec2 away, float awayTime,
                        std::vector<engine::FiniteTimeAction*> rest);
    void restScissors();
    /// Puts `particle` where `node` is, whatever their parents.
    static void placeAt(engine::Node* particle, const engine::Node* node);

    TickBook tickBook_;
    // The orders touch-began and touch-moved walk between their own tests
    // (touch-ended walks endedOrder_).
    StepOrder firstBegan_, readings_, movedBefore_, movedAfter_;
    SplinterPicker picker_;
    engine::Vec2 touchWorld_{};  // the finger of the move being handled

    engine::RefPtr<engine::Timeline> deviceTimeline_;
    Nodes* n_ = nullptr;  // owned
};
