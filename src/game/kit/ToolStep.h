#pragma once
// Tool steps: the step mechanics of every tool chain (the treatment scenes and
// the fracture scenes built the same way), written once.
//
// A scene declares each step of its chain as a ToolStep record in its
// ToolChain (in its build step, after chain_.attach(*this) and
// chain_.hint().build(...); ToolChainScene::attachChain does both): the tool,
// the target, the kind of step with its numbers, and the call-backs where the
// scene's own sequences plug in.
//
//     drops_ = &chain_.add({.name = "drops", .kind = StepKind::Rub, .slot = 2,
//                           .tool = drops, .target = eyeZone, .home = {363, 118},
//                           .arming = StepPulse{0.5f, 0.67f, 0.57f},
//                           .release = StepPulse{0.5f, 0.67f, 0.57f},
//                           .hintOffset = Vec2{-10, -60}, .loopSound = "sounds/drop.mp3",
//                           .pose = ContactPose{180, 0}, .particles = {dropParticle},
//                           .onDone = [this] { dropsDone(); }});  // its sequence ends in chain_.arm(*next_)
//
// Its touch handlers then walk the steps in the scene's own fixed orders, one
// order per handler (ToolChainScene's handlers are these):
//
//     bool touchBeganOwn(const TouchPoint& p) override { chain_.began(beganOrder_, p); return true; }
//     void touchMovedOwn(const TouchPoint& p) override { chain_.moved(movedOrder_, p); }
//     void touchEndedOwn(const TouchPoint& p) override { chain_.hint().hide(); chain_.ended(endedOrder_); }
//
// A scene with tests of its own between the steps calls began/moved/ended for
// one step at a time instead. Every step in an order is visited on every
// event; a hit does not end the walk, and each visit sees the flags as the
// visits before it left them.
//
// Flags. Each step has a slot (0 .. kSlots - 1) in two flag arrays: armed (its
// tool may be picked up, its button or targets tapped) and held (its tool is in
// the hand). Held is only ever set while armed is. A row of parts uses the part
// flag pairs instead. One loop sound flag serves every rub step. Nothing here
// enforces one held tool at a time: the chain arms one step at a time.
//
// Points. A tool's pick (or tap) is tested with the layer point or, for a tool
// in a sub-panel, the parent point (the touch's world point in the space of the
// tool's parent); tap targets, choice icons, the tick button and parts always
// with their parent point. Boxes are bounding boxes in the parents' spaces;
// containment and overlap are closed (Rect).
//
// Progress. A rub step advances the X scale of "bar1" (child of "bar"), a
// 32-bit float: while it is below 1.0 the next passing move event sets it to
// the float nearest to its value, as a double, plus the step's increment (a
// double); the first passing event that finds it at 1.0 or more completes the
// step. So 0.01 completes on the 102nd passing event, 0.004 on the 251st, 0.009
// on the 113th. A release keeps the progress; a completion sets it back to 0.
//
// Ownership: the chain and its records keep plain pointers to nodes of the
// scene; the scene graph owns them. Engine thread only. Call-backs given in a
// record run inside the chain's handlers or in timed actions of the tool or
// the scene layer, so they may start actions, arm steps or leave the scene.
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "game/kit/Rewards.h"

namespace engine {
class Node;
class ParticleSystem;
class Sprite;
}  // namespace engine

class SceneFrame;
struct TouchPoint;

enum class StepKind {
    /// Instant drop: done at the first move event whose drop test passes
    /// (drop sound, flags cleared, onDone).
    Drop,
    /// Rub progress: every move event whose drop test passes advances "bar1";
    /// the first one that finds it full completes the step (onDone).
    Rub,
    /// Pick-and-drop counter: a Drop whose drop runs onDrop; the scene's
    /// sequence ends in ToolChain::countDrop, which arms the step again where
    /// the tool lies or, once the count passes `limit`, runs onDone. With
    /// `pickups` the tool first takes something from zone `count` (see
    /// PickupPhase) and only what it carries drops onto the target.
    CountedDrop,
    /// Tap counter: the step's targets are tapped, each once (it shrinks to
    /// scale 0); the tap that makes the count reach the number of targets
    /// clears the armed flag and runs onDone.
    TapCounter,
    /// Timed tap: a tap on the tool (a button) runs onDone, the scene's timed
    /// sequence; the flag is cleared first only with `disarmOnTap`.
    TimedTap,
    /// Choice grid with tick button: a tapped icon's copy (the tool) follows
    /// the finger; inside the zone the choice applies (a later one replaces
    /// it) and the tick button shows; a tap on the tick button, only while it
    /// is shown, ends the step (onDone).
    Choice,
    /// Row of parts: each part is dragged into the zone, in any order; the
    /// last one placed runs onDone.
    Parts,
    /// Rub over spots: on every move event of the held tool, each spot
    /// (`targets`, in order) whose box meets the rectangle of the tool's child
    /// `collider` (Animations::getChildRect, closed: a spot shrunk to scale 0
    /// still counts while its point lies in the rectangle) shrinks to scale 0,
    /// tints its mark white and advances "bar1" by `increment`; the first
    /// counted spot that finds "bar1" full completes the step (every mark white)
    /// and no spot after it counts in that event.
    SpotRub,
};

/// Where a CountedDrop with pick-up zones stands.
enum class PickupPhase {
    Empty,     // the tool takes from zone `count` when it meets it
    Taking,    // it met the zone; onTake's sequence ends in ToolChain::carry
    Carrying,  // it drops onto the target
};

/// Which point a box is tested with.
enum class PointSpace {
    Layer,   // the touch in the scene layer's space
    Parent,  // the touch's world point in the space of the node's parent
};

enum class DropTest {
    BoxOverlap,    // the tool's box meets the target's box
    FingerInZone,  // the target's box holds the finger (see zoneSpace)
};

/// The three numbers of Animations::scaleUpDown: each phase's duration, the
/// scale up and the scale down.
struct StepPulse {
    float duration = 0.5f;
    float up = 1.1f;
    float down = 1.0f;
};

/// A node whose opacity follows a rub step's progress q: a fading one takes
/// 255 - 255 q, a revealing one 255 q (32-bit float arithmetic, truncated,
/// clamped to 0..255). Completion sets them to 0 and 255.
struct StepOverlay {
    engine::Node* node = nullptr;
    bool reveals = false;
};

/// A rub tool's rotation while on its target and at rest (release, completion).
struct ContactPose {
    float contact = 0;
    float rest = 0;
};

/// One part of a row: the part, its twin shown in the zone once it is placed,
/// and its home in the part's parent space. A part with `revealAt` above 0 is
/// shown when that many parts have been placed (the scene hides it at first);
/// a part never shown cannot be picked.
struct StepPart {
    engine::Node* part = nullptr;
    engine::Node* twin = nullptr;
    engine::Vec2 home;
    int revealAt = 0;
};

/// A Choice's drop zone and the sprite there that takes the chosen picture.
struct ChoiceZone {
    engine::Node* zone = nullptr;
    engine::Sprite* display = nullptr;
};

/// One step of a chain. Fields a kind does not use are ignored.
struct ToolStep {
    /// For log lines.
    const char* name = "";
    StepKind kind = StepKind::Drop;
    /// The index in the armed and held flags (not used by Parts).
    int slot = 0;

    /// The tool dragged, the button tapped (TimedTap) or the drag copy (Choice).
    engine::Node* tool = nullptr;
    /// The drop zone.
    engine::Node* target = nullptr;
    /// The point the tool's pick or tap is tested with.
    PointSpace toolSpace = PointSpace::Layer;
    DropTest test = DropTest::BoxOverlap;
    /// The point FingerInZone tests with.
    PointSpace zoneSpace = PointSpace::Layer;
    /// The point a held tool is put at as the finger moves (Parent: for a tool
    /// in a sub-panel, so that it stays under the finger; its BoxOverlap test
    /// then takes both boxes into world space).
    PointSpace followSpace = PointSpace::Layer;
    /// Where the tool rests while armed and where a release sends it (tool's
    /// parent space).
    engine::Vec2 home{};
    /// The pulse of arm() (none: no pulse) and of the release's call-back 0.4 s
    /// after the tool is home (none: the move home is the whole release).
    std::optional<StepPulse> arming{};
    std::optional<StepPulse> release{};
    /// The wait between the tool being home and its release pulse.
    float releasePause = 0.4f;

    /// The pick shows the hint hand at the position of `hintFrom` (default: the
    /// target) plus this offset; none: the pick leaves the hand alone.
    std::optional<engine::Vec2> hintOffset{};
    engine::Node* hintFrom = nullptr;
    /// A release leaves the hint hand as it is (some fracture tools).
    bool hintStaysOnRelease = false;
    /// The pick stops the tool's actions (its pulse, a move home); the tool
    /// keeps the scale and place it had at that moment.
    bool stopActionsOnPick = true;
    /// The rotation the pick gives a tool that rests turned away from the way
    /// it works (none: the pick keeps its rotation). Then the tool works the
    /// same way after a release as at its first pick, and a rectangle carried
    /// through its transform (SpotRub) lies where it did under the finger.
    std::optional<float> pickRotation{};
    /// Played by a pick, a choice tap and a tick tap ("" : none).
    std::string pickSound = "pick.mp3";
    /// Played by a Drop, CountedDrop or part placed ("" : none).
    std::string dropSound = "sounds/drag.mp3";

    // ---- Rub ----
    /// Added to "bar1" per passing move event (a double constant).
    double increment = 0.01;
    /// Started looped at the first contact (loop sound flag clear).
    std::string loopSound{};
    std::optional<ContactPose> pose{};
    std::vector<StepOverlay> overlays{};
    /// Restarted at a contact when the first is not active; stopped by the
    /// completion and the release. TapCounter: particles[0] bursts at each tap.
    std::vector<engine::ParticleSystem*> particles{};

    // ---- counting kinds ----
    /// CountedDrop: the step repeats while the count before the drop is at most
    /// `limit` (limit 2: three repeats, four drops in all).
    int limit = 0;
    /// TapCounter: the targets; Choice: the icons (sprites).
    std::vector<engine::Node*> targets{};
    /// TapCounter: played at each tap.
    std::string tapSound = "success_0.mp3";
    /// Choice: the tick button.
    engine::Node* tick = nullptr;
    /// Choice: the sprites that take the chosen icon's texture.
    std::vector<engine::Sprite*> displays{};
    /// Choice: several drop zones, each tested in its parent's space in turn;
    /// the copy applies to every one that holds the finger (zone faded to 0,
    /// its display shown with the picture). None: the one `target`.
    std::vector<ChoiceZone> zones{};
    /// Parts: at most ToolChain::kParts.
    std::vector<StepPart> parts{};
    /// CountedDrop: the zones the empty tool takes from, zone `count` for the
    /// drop `count`; a zone met shrinks to scale 0. The pick shows the hint
    /// hand at zone `count` plus `hintOffset`, or at `carryHint` while carrying.
    std::vector<engine::Node*> pickups{};
    std::optional<engine::Vec2> carryHint{};
    /// SpotRub: the tool's child whose rectangle meets the spots, and the marks
    /// (index by index with the spots) tinted white as their spots count.
    engine::Node* collider = nullptr;
    std::vector<engine::Node*> marks{};
    /// TimedTap: the tap clears the armed flag.
    bool disarmOnTap = true;
    /// Parts: a touch picks only the first part under the finger, so no other
    /// part is left marked held when two overlap.
    bool onePartPerTouch = false;

    // ---- the scene's own work ----
    /// After the pick (sound, actions stopped, held, hint hand).
    std::function<void()> onPick{};
    /// Rub: at the first contact, after the loop sound and the contact pose.
    std::function<void()> onContact{};
    /// Rub: before the particles restart at a contact (to place them).
    std::function<void()> beforeParticles{};
    /// After the release's flags and pose, before the move home.
    std::function<void()> onRelease{};
    /// With the release pulse, once the tool is home and has waited (only for
    /// a step with a release pulse).
    std::function<void()> onHome{};
    /// CountedDrop: at each drop, with the count of the drops before it.
    std::function<void(int)> onDrop{};
    /// CountedDrop with pickups: the zone `count` was met (already shrunk, the
    /// hint hand hidden); the step is guarded at once, so later moves take
    /// nothing until the scene's sequence calls ToolChain::carry.
    std::function<void(int)> onTake{};
    /// The completion sequence; as a rule it ends by arming the next step.
    std::function<void()> onDone{};

    /// Kept by the chain: CountedDrop drops counted, TapCounter taps, parts
    /// placed, SpotRub spots counted.
    int count = 0;
    PickupPhase phase = PickupPhase::Empty;
};

using StepOrder = std::vector<ToolStep*>;

/// The X scale of "bar1" as the rub progress, shown in "bar".
class RubProgress {
public:
    /// Finds "bar" and its child "bar1" under `layoutRoot` and hides "bar";
    /// "bar1" keeps the scale the layout gives it.
    void build(engine::Node* layoutRoot);
    /// One passing move event's advance. Returns false when the progress was
    /// already 1.0 or more (the step is done; nothing changes); otherwise
    /// stores the float nearest to (double(p) + increment), shows "bar" and
    /// returns true. `q` receives the new value.
    bool advance(double increment, float* q = nullptr);
    /// Back to 0, "bar" hidden.
    void clear();
    void show();
    float value() const;
    engine::Node* bar() const { return bar_; }
    engine::Node* fill() const { return fill_; }

private:
    engine::Node* bar_ = nullptr;
    engine::Node* fill_ = nullptr;
};

/// An overlay's opacity for progress `q` (see StepOverlay).
uint8_t overlayOpacity(float q, bool reveals);

/// A step whose tool rests at `home` and pulses with `pulse` when armed and
/// after a release, and whose pick shows the hint hand at the target plus
/// `hint` (none: no hint hand).
ToolStep pulsedStep(const char* name, StepKind kind, engine::Node* tool, engine::Node* target, engine::Vec2 home,
                    StepPulse pulse, std::optional<engine::Vec2> hint);
/// Such a rub, with `sound` looped while the tool is on its target.
ToolStep rubStep(const char* name, engine::Node* tool, engine::Node* target, engine::Vec2 home, StepPulse pulse,
                 engine::Vec2 hint, const char* sound);

class ToolChain {
public:
    static constexpr int kSlots = 30;
    static constexpr int kParts = 6;

    /// The build step's part: binds to `scene`, finds "bar"/"bar1" (bar
    /// hidden) and "explosion_0" to "explosion_2" (stopped, left visible)
    /// under its layout root. Call from buildOwn, after the layout exists.
    void attach(SceneFrame& scene);
    /// The hint hand the picks show and the drops hide (build it with
    /// HintHand::build).
    HintHand& hint() { return hint_; }
    RubProgress& progress() { return progress_; }

    /// Adds a step; the reference stays valid for the chain's life. A slot
    /// outside 0 .. kSlots - 1 (or too many parts) is logged, and the step
    /// then never arms.
    ToolStep& add(ToolStep step);

    // ---- the handlers ----
    /// Touch-began: pick, tap, choice or tick tests of `step` (see StepKind).
    void began(ToolStep& step, const TouchPoint& point);
    /// Touch-moved: a held tool (copy, part) follows the finger, then the drop
    /// test and the step's rule.
    void moved(ToolStep& step, const TouchPoint& point);
    /// Touch-ended (and cancelled): a held tool goes back. Hint hand hidden
    /// (unless hintStaysOnRelease), all effects stopped, particles stopped,
    /// held and loop sound flags cleared, the rest rotation put back, onRelease;
    /// then the tool moves home in 0.2 s and releasePause (0.4 s) later pulses
    /// with its release pulse and runs onHome. A part moves home in 0.2 s without a pulse; a choice copy is
    /// hidden and parked at X -500. Armed and the progress stay.
    void ended(ToolStep& step);
    /// The same for every step of `order`, in order.
    void began(const StepOrder& order, const TouchPoint& point);
    void moved(const StepOrder& order, const TouchPoint& point);
    void ended(const StepOrder& order);

    // ---- arming and counting ----
    /// Arms `step`: its arming pulse on the tool (TapCounter: on every target;
    /// Parts: on every part) and its flag(s) set.
    void arm(ToolStep& step);
    void disarm(ToolStep& step);
    /// The end of a CountedDrop's sequence: count + 1; while the count before
    /// was at most `limit` the tool pulses again where it lies and the step is
    /// armed; otherwise onDone.
    void countDrop(ToolStep& step);

    /// The end of a pick-up's sequence: the tool carries what it took, and
    /// its drop onto the target is tested from now on.
    void carry(ToolStep& step);

    /// The completion cue: all effects stopped, "explosion_" + (draw % 3)
    /// restarted, "sounds/completion.mp3" played once.
    void completionCue();
    /// Restarts "explosion_" + (draw % 3) (the cue's burst, on its own).
    void burstExplosion();

    /// Runs after a held tool, copy or part has followed the finger, before
    /// its drop test (the fracture scenes stop their click particle there).
    void setFollowHook(std::function<void()> hook) { follow_ = std::move(hook); }

    // ---- state ----
    bool isArmed(const ToolStep& step) const;
    bool isHeld(const ToolStep& step) const;
    bool armed(int slot) const { return validSlot(slot) && armed_[size_t(slot)]; }
    bool held(int slot) const { return validSlot(slot) && held_[size_t(slot)]; }
    /// Direct access for steps a scene runs by its own rules. Held is only
    /// set while armed is.
    void setArmed(int slot, bool on);
    void setHeld(int slot, bool on);
    bool partArmed(int k) const { return k >= 0 && k < kParts && partArmed_[size_t(k)]; }
    bool partHeld(int k) const { return k >= 0 && k < kParts && partHeld_[size_t(k)]; }
    /// The part whose held flag was set last (-1 before any).
    int partInHand() const { return partInHand_; }
    bool loopSoundFlag() const { return loopSound_; }
    engine::ParticleSystem* explosion(int i) const { return i >= 0 && i < 3 ? explosions_[size_t(i)] : nullptr; }
    SceneFrame* scene() const { return scene_; }

private:
    static bool validSlot(int slot) { return slot >= 0 && slot < kSlots; }
    engine::Vec2 toolPoint(const ToolStep& step, const TouchPoint& point) const;
    void showHint(const ToolStep& step);
    void pick(ToolStep& step);
    void dropped(ToolStep& step);
    void rub(ToolStep& step);
    void contact(ToolStep& step);
    void rubSpots(ToolStep& step);
    void movedCounted(ToolStep& step);
    void applyChoiceTo(ToolStep& step, const ChoiceZone& zone);
    void completeRub(ToolStep& step);
    void tapTarget(ToolStep& step, engine::Node* target);
    void choose(ToolStep& step, engine::Node* icon, const TouchPoint& point);
    void applyChoice(ToolStep& step);
    void pickPart(ToolStep& step, int k);
    void placePart(ToolStep& step, int k);
    void releaseCommon(ToolStep& step);
    void pulse(engine::Node* node, const std::optional<StepPulse>& pulse);
    void play(const std::string& file, bool loop);

    SceneFrame* scene_ = nullptr;
    HintHand hint_;
    RubProgress progress_;
    std::array<engine::ParticleSystem*, 3> explosions_{};
    std::deque<ToolStep> steps_;
    std::array<bool, kSlots> armed_{};
    std::array<bool, kSlots> held_{};
    std::array<bool, kParts> partArmed_{};
    std::array<bool, kParts> partHeld_{};
    int partInHand_ = -1;
    bool loopSound_ = false;
    std::function<void()> follow_;
};
