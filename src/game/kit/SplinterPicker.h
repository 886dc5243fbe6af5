#pragma once
// The picker of the area-2 chains (the treatment and the fracture care): a
// CountedDrop step with pick-up zones that pulls the splinters one by one and
// carries each to the basket. The step's record holds the rules (zones,
// hint, basket drop, counting); this holds the two sequences between them.
//
// Pull (the step's onTake): the splinter on the patient hides, the picker's
// own splinter shows and "sounds/pick.mp3" plays; 0.1 s later all effects
// stop, the basket comes in at kBasketIn, the hint hand points at the basket
// and the step carries (ToolChain::carry).
//
// Let go during a pull's 0.1 s (the step's onRelease), the pull stops there:
// its sequence is dropped, the basket comes in and the step carries at once,
// and the hint hand stays hidden with the picker at home.
//
// Drop (the step's onDrop): the picker goes over the basket in 0.3 s, its
// splinter falls into the basket with "sounds/jump_1.mp3", it goes back home
// in 0.3 s and 0.5 s later the hint hand hides and the drop is counted
// (ToolChain::countDrop: the next splinter, or the step's onDone).
//
// Plain pointers to nodes of the scene; the scene graph owns them.
#include "engine/base/Geometry.h"

namespace engine {
class Node;
}  // namespace engine

class ToolChainScene;
struct ToolStep;

struct SplinterPicker {
    static constexpr engine::Vec2 kBasketIn{549, 62};
    static constexpr engine::Vec2 kBasketHint{529, 29};  // the hint hand while a splinter is carried

    engine::Node* picker = nullptr;
    engine::Node* carried = nullptr;  // "wood" in the picker
    engine::Node* basket = nullptr;
    engine::Node* fallen = nullptr;  // "wood_0" in the basket
    engine::Vec2 home{};             // where the picker goes back after a drop

    /// Finds "picker", "wood", "basket" and "wood_0" under `layoutRoot`; the
    /// two splinters are hidden.
    void build(engine::Node* layoutRoot, engine::Vec2 pickerHome);
    /// Tag of a pull's sequence on the scene.
    static constexpr int kPullTag = 0x5911;

    /// The pull of `splinter` (null-safe) for `step`, run by `scene`.
    void pull(ToolChainScene& scene, ToolStep& step, engine::Node* splinter) const;
    /// The release of `step`'s picker: a pull still under way ends at once,
    /// without its hint hand.
    void release(ToolChainScene& scene, ToolStep& step) const;
    /// The drop into the basket for `step`, run on the picker.
    void drop(ToolChainScene& scene, ToolStep& step) const;
};
