#pragma once
// The base of the fracture scenes whose game is one tool chain (areas 3 and
// 4, and any area built the same way): a ToolChainScene on the fracture row,
// with the pieces those chains share:
//
// - the step reward: the completion cue, with the patient's happy reaction
//   where the step has one;
// - the blood-pressure device: the cuff "bpTool" dropped on its zone brings
//   the device in (0.63 s of busy flag), then three taps on the device, each
//   a 2.0 s measurement with the pump sound during which every touch is
//   refused (busy flag, 2.23 s for the first two taps); what the third tap
//   leads to is the scene's;
// - the gas mask: onto the face, 5.5 s of gas, away again;
// - the tick book, and the click particle stopped while a tool is dragged.
//
// A release walks endedOrder_ only: each step says whether its release hides
// the hint hand (hintStaysOnRelease), and a touch that holds nothing changes
// nothing.
//
// The scene graph owns every node; the scene keeps plain pointers.
#include <array>
#include <functional>
#include <initializer_list>
#include <span>

#include "engine/base/Ref.h"
#include "framework/Steps.h"
#include "game/kit/ToolChainScene.h"

namespace engine {
class ParticleSystem;
class Timeline;
}  // namespace engine

/// A node of the layout that a chain leaves as it is (a prop of the room it
/// does not use): `name` under the root's child `parent` ("" : the root).
struct SpareNode {
    const char* parent;
    const char* name;
};

class FractureChainScene : public ToolChainScene {
public:
    /// The pulse of the small tools (the cuff, the scanner and others).
    static constexpr StepPulse kSmallPulse{0.3f, 1.1f, 1.0f};
    /// The gas mask's pulse.
    static constexpr StepPulse kMaskPulse{0.4f, 0.51f, 0.45f};
    /// The device's measurement, from a tap to the call after it.
    static constexpr float kMeasureTime = 2.0f;
    /// From the measurement's end to the next tap being taken.
    static constexpr float kMeasureRest = 0.23f;
    /// Taps on the device in one visit.
    static constexpr int kDeviceTaps = 3;
    /// The gas mask's time on the face, once it has settled.
    static constexpr float kGasTime = 5.5f;

    TickBook& tickBook() { return tickBook_; }
    engine::Node* bloodPressureDevice() const { return device_; }
    engine::Timeline* bloodPressureTimeline() const { return deviceTimeline_.get(); }
    /// Taps made on the device so far.
    int deviceTaps() const { return deviceTaps_; }

protected:
    explicit FractureChainScene(int area) : ToolChainScene(area, SceneKind::Fracture) {}

    void touchEndedOwn(const TouchPoint& point) override;

    /// The build step's start: the chain and its hint hand, the tick book
    /// ("tickBookT.csb"), the click particle stopped on every drag move.
    void attachFractureChain();
    /// The blood-pressure device `device` (hidden until the cuff is placed),
    /// running a timeline of `timelineFile`; `dragImage` is the drag image the
    /// cuff's placing hides (either may be null).
    void buildBloodPressure(engine::Node* device, engine::Node* dragImage,
                            const char* timelineFile = "bloodPressure_0.csb");

    /// The step reward: all effects stopped, one of the three bursts, the
    /// completion sound; then happyAni when `happy`.
    void stepReward(bool happy);

    /// Steps `cuffSlot` and `tapsSlot`: the cuff `cuff` dropped on `zone`
    /// (pulse (0.3, 1.1, 1.0), the hint hand at the zone + (-10, -40) and left
    /// shown by a release; no drop sound) brings the device in
    /// (bringBloodPressure), whose taps are step `tapsSlot`
    /// (tapBloodPressure); `afterLast` makes what the last tap leads to.
    void addBloodPressure(int cuffSlot, int tapsSlot, engine::Node* cuff, engine::Node* zone, engine::Vec2 home,
                          bool stopTrail, std::function<steps::Parts()> afterLast);

    /// The cuff `cuff` is placed (the drop has hidden the hint hand and cleared
    /// its flags): the drag image and the cuff vanish, all effects stop, three
    /// praise sounds, the trail stops when `stopTrail`, and the device comes in
    /// with the busy flag set; 0.63 s later the busy flag clears and step
    /// `tapsSlot` (the device's TimedTap) is armed, by a sequence on the scene
    /// layer.
    void bringBloodPressure(engine::Node* cuff, int tapsSlot, bool stopTrail);
    /// One tap on the device (the TimedTap's onDone; the tap has disarmed it):
    /// the pump runs for kMeasureTime with the busy flag set. After the first
    /// two the device rests, and kMeasureRest later the busy flag clears and
    /// the step is armed again; after the third the scene runs `afterLast`
    /// (starting with its own call at the measurement's end) while the device
    /// fades out and sinks 2.3 s after the tap.
    void tapBloodPressure(int tapsSlot, steps::Parts afterLast);

    /// The gas mask `mask` (the drop done): it moves to `spot` in 0.4 s, then
    /// scales to `scale` in 0.4 s; the gas sound loops and `gas` runs for
    /// kGasTime; then effects and gas stop, the mask goes to `away` in 0.5 s,
    /// and 0.5 s later `tail` runs.
    void gasMask(engine::Node* mask, engine::ParticleSystem* gas, engine::Vec2 spot, float scale, engine::Vec2 away,
                 steps::Parts tail);

    /// The scanner of both areas and what its completion brings in.
    struct Scanner {
        engine::Node* tool = nullptr;
        engine::Node* zone = nullptr;
        engine::Vec2 home, away;
        engine::ParticleSystem* particle = nullptr;
        std::vector<StepOverlay> revealed;  // what the scan makes appear
        engine::Node* stomach = nullptr;    // its close-up
        engine::Vec2 stomachAway;
        engine::Node* glassesZoom = nullptr;
        engine::Node* partsPanel = nullptr;
        int partsSlot = 0;
    };
    /// Step `slot`, the scanner: a rub at +0.005 with the x-ray loop, pulse
    /// (0.3, 1.1, 1.0), the hint hand at its zone + (-10, -40). Its completion:
    /// home in 0.2 s, 0.2 s later the step reward with happyAni; 1.3 s later
    /// the stomach close-up and the scanner leave (0.5 s); 1.0 s later the
    /// glasses close-up grows to 0.9 in 0.5 s; 0.5 s later the parts panel
    /// slides in and step `partsSlot` is armed.
    ToolStep& addScanner(int slot, const Scanner& scanner);
    /// The glasses close-up "zoomInGlasses" with its parts "part1".."part6"
    /// and the panel "gridParts" with the pieces "partG1".."partG6".
    struct Glasses {
        engine::Node* zoom = nullptr;
        engine::Node* grid = nullptr;
        std::array<engine::Node*, 6> zoomParts{}, gridPieces{};
    };
    /// Looks the glasses up below the layout root.
    Glasses findGlasses() const;
    /// The close-up's parts hidden, the first three pieces shown on the panel.
    static void settleGlasses(const Glasses& glasses);
    /// Step `slot`, the glasses parts: the first `homes.size()` pieces (their
    /// homes in the panel's space, each shown once `revealAt` parts are
    /// placed) dragged, finger first, into the close-up, in any order, one per
    /// touch, each picked without stopping its actions, each showing its part;
    /// the hint hand at the close-up + (-10, -60); `done` after the last.
    ToolStep& addGlassesParts(int slot, const Glasses& glasses, std::span<const engine::Vec2> homes,
                              std::span<const int> revealAt, std::function<void()> done);

    /// Step `slot`, the gas mask: dropped on `zone` (kMaskPulse, the hint
    /// hand at the zone + (-20, -60)); `done` after the drop.
    ToolStep& addGasMask(int slot, engine::Node* mask, engine::Node* zone, engine::Vec2 home,
                         std::function<void()> done);
    /// The patient's joy as steps: "happy" once, 1.0 s later its "ani1"
    /// loop, then 1.0 s more.
    steps::Parts patientJoy();

    /// The frame particle `name`, stopped (null-safe).
    void stopFrameParticle(const char* name);
    /// Each of `particles` that is there, stopped.
    static void stopParticles(std::initializer_list<engine::ParticleSystem*> particles);
    /// Looks up `spares` (a missing one is reported by its lookup) and stops
    /// the particles `spareParticles`, props the chain leaves alone.
    void lookUpSpares(std::span<const SpareNode> spares, std::span<const SpareNode> spareParticles);
    /// The tool panel `btns` runs "treatmentBtn.csb"; the "part" particle of
    /// each of its buttons "btn_0".."btn_3" is stopped (null-safe).
    void settleToolPanel(engine::Node* btns);

private:
    TickBook tickBook_;
    engine::Node* device_ = nullptr;
    engine::Node* dragImage_ = nullptr;
    engine::RefPtr<engine::Timeline> deviceTimeline_;
    engine::RefPtr<engine::Timeline> panelTimeline_;
    int deviceTaps_ = 0;
};

/// The fracture class of one area: `Self` names itself and its area.
template <class Self, int Area>
using FractureChainSceneOf = AreaSceneOf<Self, FractureChainScene, Area>;
