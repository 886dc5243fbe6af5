#pragma once
// The fracture care of area 2 (unicorn, llama, panda): one chain of eighteen
// steps worked on the patient's mouth, each armed by the end of the one
// before:
//
//   torch, three splinters (picker and basket), magnifier, four germ taps,
//   tongue cleaner, crack remover, cream, red remover, then twice (one pass a
//   hole): hole tap, second cream, hole remover; braces, braces tool over the
//   eighteen spots, stickers with their tick, syrup, spoon, injection tap and
//   injection
//
// then the tick, the Celebration and the end sequence that grows the next
// button (it leads to the area's playing scene). The step mechanics are the
// shared ToolChain's and the frame of a chain scene (characters, step numbers,
// touch orders) is ToolChainScene's; this class declares the steps with their
// numbers and writes the sequences between them.
//
// Timing from the intro's start: the mouth close-up opens at 1.8 s, the torch
// slides in at 2.3 s and is armed at 2.8 s, once it has arrived. After the
// fourth germ every touch is refused until the tongue cleaner is armed 3.4 s
// later. The injection answers a tap 4.6 s after the spoon's drop, can be
// picked up 3.33 s after the tap, and the end sequence comes 3.33 s after its
// drop.
//
// Releases: every tool goes back home in 0.2 s and pulses again 0.4 s later,
// the picker too (its phase, count and carried splinter kept), so a picker
// let go is not dragged by later touches; a dragged sticker is hidden with the
// sticker targets and parked off screen. The taps (germs, holes, injection)
// and the sticker icons have no release.
//
// Per-patient values (the rig's bones, the spoon's mouth point, where the
// spoon is aimed, the injection's animation and cry) are rows of a table
// indexed by "charS", which the frame has already brought into 1..3.
#include <array>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "game/kit/SplinterPicker.h"
#include "game/kit/ToolChainScene.h"

namespace engine {
class FiniteTimeAction;
class Node;
class Timeline;
}  // namespace engine

/// What differs between the patients of the area-2 fracture care.
struct Fracture2Patient {
    const char* name;
    engine::Vec2 mouthZone;   // "dummyMouth", where the spoon is dropped
    engine::Vec2 mouthPoint;  // where the spoon goes to feed
    const char* injectionCry;
};

/// The row of patient `charS` (1 unicorn, 2 llama, 3 panda); any other number
/// logs one line and gives the unicorn's.
const Fracture2Patient& fracture2Patient(int charS);

class GamePlaySceneFracture2 final : public ToolChainSceneOf<GamePlaySceneFracture2, 2, SceneKind::Fracture> {
public:
    /// The steps by their flag slots; the gaps are slots no step uses. The
    /// injection's tap flag has a slot of its own.
    enum Step {
        Torch = 0,
        Picker = 1,
        RedRemover = 4,
        Germs = 6,
        Magnifier = 9,
        TongueCleaner = 10,
        CrackRemover = 11,
        Cream = 12,
        HoleTap = 13,
        Cream2 = 14,
        HoleRemover = 15,
        Braces = 16,
        BracesTool = 17,
        Stickers = 18,
        Syrup = 19,
        Spoon = 20,
        Injection = 21,
        InjectionTap = 22,
    };

    static constexpr int kSplinters = 3;
    static constexpr int kGerms = 4;
    static constexpr int kBraceSpots = 18;
    static constexpr int kStickers = 3;
    static constexpr float kIntroLead = 1.8f;       // before the close-up opens
    static constexpr float kInjectionWait = 3.33f;  // after the tap, and after the drop
    static constexpr engine::Vec2 kBasketHint = SplinterPicker::kBasketHint;
    static constexpr engine::Vec2 kFirstHoleHint{622, 314};
    static constexpr engine::Vec2 kSecondHoleHint{499, 363};

    ~GamePlaySceneFracture2() override;

    /// Splinters taken to the basket so far (0..3).
    int splintersTaken() const { return countOf(Picker); }
    /// Set while the picker carries a splinter to the basket.
    bool isCarrying() const;
    /// 0 before the first hole is done, 2 after it, 3 after the second.
    int holesDone() const { return holes_; }
    /// The hole the hole tap tests.
    engine::Node* currentHole() const;
    /// The injection answers a tap.
    bool injectionTappable() const { return isArmed(InjectionTap); }

    const Fracture2Patient& patient() const { return fracture2Patient(handOver()); }
    engine::Timeline* doctorTimeline() const { return characterTimeline(0); }
    /// The injection's own timeline (the one its steps play) and the one of
    /// the injection at work ("FileNode_1").
    engine::Timeline* injectionTimeline() const { return injectionTimeline_.get(); }
    engine::Timeline* workingTimeline() const { return workingTimeline_.get(); }
    const TickBook& tickBook() const { return tickBook_; }

protected:
    bool buildOwn() override;
    void introSequence() override;

private:
    struct Nodes;  // the layout's nodes the chain uses

    void findNodes();
    void settleNodes();
    void declareFirstSteps();
    void declareMouthSteps();
    void declareLastSteps();

    void splintersDone();
    void holeOpened();
    void holeDone();
    void stickersTicked();
    void spoonFed();
    void injectionTapped();
    void injected();
    void endPartOne();
    void endPartTwo();

    /// The finished rub tool goes to `spot` in 0.2 s, 0.5 s later the step
    /// reward, then `rest`, all on the tool.
    void finishRub(Step s, engine::Vec2 spot, std::vector<engine::FiniteTimeAction*> rest);

    TickBook tickBook_;
    SplinterPicker picker_;
    int holes_ = 0;
    engine::RefPtr<engine::Timeline> injectionTimeline_, secondInjectionTimeline_, workingTimeline_;
    std::array<engine::RefPtr<engine::Timeline>, 3> deviceTimelines_;  // panel, stethoscope, cuff device
    Nodes* n_ = nullptr;                                               // owned
};
