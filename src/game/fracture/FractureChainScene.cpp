/*
 * Supplies the treatment steps that fracture scenes assemble into a chain: scanner, blood
 * pressure, glasses parts and gas mask. The add methods register a step in a slot of the chain
 * along with a callback for when it is done. That callback plays a timed sequence, and for the
 * scanner and the cuff it ends by arming the slot that follows. The blood-pressure steps share the
 * device, its timeline and a tap counter, so buildBloodPressure has to run before they are added.
 * The busy flag is set while the device animates and cleared just before the next tap is armed.
 */
#include "game/fracture/FractureChainScene.h"

#include <string>
#include <utility>

#include "engine/particle/ParticleSystem.h"
#include "engine/platform/Random.h"
#include "engine/timeline/LayoutLoader.h"
#include "engine/timeline/Timeline.h"

namespace {

constexpr const char* kTickBookFile = "tickBookT.csb";
constexpr const char* kToolPanelFile = "treatmentBtn.csb";
constexpr float kDeviceSettle = 0.3f;  // "inComing" until "ready_0"
constexpr float kDeviceReady = 0.33f;  // "ready_0" until the first tap is taken
constexpr float kDeviceLeaves = 2.3f;  // after the last tap
constexpr float kDeviceFade = 0.4f;
// An offset for a relative move, so the device leaves from wherever it stands.
constexpr engine::Vec2 kDeviceSink{0, 130};
constexpr float kGlassesZoom = 0.9f;
constexpr engine::Vec2 kPartsPanelIn{65, 310};

// Every call advances the shared random generator, so adding or reordering draws changes the
// values that later callers get.
long nextDraw() { return engine::Random::getInstance()->lrand48(); }
// Joins prefix, number and extension: "sounds/mu_" with 7 gives "sounds/mu_7.mp3".
std::string sound(const char* prefix, long n) { return prefix + std::to_string(n) + ".mp3"; }

}  // namespace

void FractureChainScene::touchEndedOwn(const TouchPoint&) { chain_.ended(endedOrder_); }

void FractureChainScene::attachFractureChain() {
    attachChain();
    tickBook_.build(layoutRoot(), kTickBookFile);
    // Lets the chain stop the click particle through its follow hook without knowing about the
    // scene's frame particles.
    chain_.setFollowHook([this] { stopFrameParticle("click"); });
}

// Call this before addBloodPressure, which copies device_ into its step, and before the steps run,
// since they use deviceTimeline_ without a null test. The device stays hidden until
// bringBloodPressure shows it.
void FractureChainScene::buildBloodPressure(engine::Node* device, engine::Node* dragImage, const char* timelineFile) {
    device_ = device;
    dragImage_ = dragImage;
    deviceTimeline_ = engine::createTimeline(timelineFile);
    if (device_) {
        device_->runAction(deviceTimeline_.get());
        device_->setVisible(false);
    }
}

void FractureChainScene::stopFrameParticle(const char* name) {
    if (engine::ParticleSystem* p = frameParticle(name)) p->stopSystem();
}

void FractureChainScene::stopParticles(std::initializer_list<engine::ParticleSystem*> particles) {
    for (engine::ParticleSystem* p : particles)
        if (p) p->stopSystem();
}

// An empty parent name means the layout root; otherwise the parent is looked up under the root
// first. Spare particles are also stopped, so they do not emit.
void FractureChainScene::lookUpSpares(std::span<const SpareNode> spares, std::span<const SpareNode> spareParticles) {
    engine::Node* root = layoutRoot();
    auto parentOf = [root](const SpareNode& s) { return *s.parent ? child(root, s.parent) : root; };
    for (const SpareNode& s : spares) child(parentOf(s), s.name);
    for (const SpareNode& s : spareParticles)
        if (auto* p = childAs<engine::ParticleSystem>(parentOf(s), s.name)) p->stopSystem();
}

// The timeline is created even when the panel node is missing, so panelTimeline_ is set either
// way; it is run only on an existing panel.
void FractureChainScene::settleToolPanel(engine::Node* btns) {
    panelTimeline_ = engine::createTimeline(kToolPanelFile);
    if (!btns) return;
    btns->runAction(panelTimeline_.get());
    for (int i = 0; i < 4; ++i)
        if (auto* p = childAs<engine::ParticleSystem>(child(btns, numbered("btn_", i)), "part")) p->stopSystem();
}

void FractureChainScene::stepReward(bool happy) {
    chain_.completionCue();
    if (happy) happyAni();
}

// Swaps the dropped cuff for the measuring device and opens the tap step. The scene is busy for
// 0.3 + 0.33 = 0.63 s while the device comes in, and the last callback clears the flag and arms
// tapsSlot.
void FractureChainScene::bringBloodPressure(engine::Node* cuff, int tapsSlot, bool stopTrail) {
    steps::visibleNow(dragImage_, false);
    steps::opacityNow(cuff, 0);
    // Has to come before the new sounds below, which it would otherwise cut off.
    stopAllEffect();
    // Three statements: the draws come in this order.
    std::string success = sound("sounds/success_", nextDraw() % 3);
    // The remainder picks one of eight sounds, mu_0 to mu_7; the success sound above is one of
    // three.
    std::string mu = sound("sounds/mu_", nextDraw() % 8);
    playEffect(success, false);
    playEffect(mu, false);
    playEffect("treatment_board.mp3", false);
    if (stopTrail) stopFrameParticle("moveParticle");
    // Set outside the sequence, so touches are already held off before its first callback runs.
    setBusy(true);
    steps::visibleNow(device_, true);
    engine::Timeline* timeline = deviceTimeline_.get();
    // On the scene, not on the drag image: a layout without it must not leave
    // the scene busy for good.
    steps::run(this, {steps::call([this, timeline] {
                        timeline->play("inComing", false);
                        playEffect("jump_0.mp3", false);
                    }),
                    steps::wait(kDeviceSettle), steps::call([timeline] { timeline->play("ready_0", true); }),
                    steps::wait(kDeviceReady), steps::call([this, tapsSlot] {
                        setBusy(false);
                        arm(tapsSlot);
                    })});
}

// Handles one tap on the device. Each tap but the last plays a measurement, rests and arms the
// same slot again; the last one hands over to the caller's afterLast actions.
void FractureChainScene::tapBloodPressure(int tapsSlot, steps::Parts afterLast) {
    // The counter rises at once, but tap keeps the old value and so counts from 0. If kDeviceTaps
    // were 3, taps 0 and 1 would arm the slot again and tap 2 would take the closing branch.
    int tap = deviceTaps_++;
    engine::Timeline* timeline = deviceTimeline_.get();
    playEffect("pick.mp3", false);
    timeline->play("click_0", false);
    setBusy(true);
    playEffect("bp-sound.mp3", true);
    if (tap + 1 < kDeviceTaps) {
        runAction(engine::Sequence::create({steps::wait(kMeasureTime), steps::call([this, timeline] {
                                                timeline->play("ready_0", true);
                                                stopAllEffect();
                                            }),
                                            steps::wait(kMeasureRest), steps::call([this, tapsSlot] {
                                                setBusy(false);
                                                arm(tapsSlot);
                                            })}));
        return;
    }
    // This branch neither clears the busy flag nor stops the looping sound itself, so afterLast
    // has to take care of both where the scene goes on.
    steps::Parts last{steps::wait(kMeasureTime)};
    last.insert(last.end(), afterLast.begin(), afterLast.end());
    runAction(engine::Sequence::create(last));
    // Runs on the device alongside the scene's sequence: it waits 2.3 s from the tap, then fades
    // and moves for 0.4 s. Changing kMeasureTime does not shift this exit.
    steps::run(device_, {steps::wait(kDeviceLeaves), engine::Spawn::create({engine::FadeOut::create(kDeviceFade),
                                                                        steps::moveBy(kDeviceFade, kDeviceSink)})});
}

// Registers the rub step that reveals the overlays. When it is done, the reward comes at 0.4 s,
// the scanner and stomach leave at 1.7 s, the glasses zoom in at 2.7 s, and the parts panel slides
// in at 3.2 s as partsSlot is armed. The callback holds its own copy of the Scanner data, since it
// runs long after this call has returned.
ToolStep& FractureChainScene::addScanner(int slot, const Scanner& s) {
    const StepPulse pulse = kSmallPulse;
    return addStep(slot, {.name = "scanner",
                          .kind = StepKind::Rub,
                          .tool = s.tool,
                          .target = s.zone,
                          .home = s.home,
                          .arming = pulse,
                          .release = pulse,
                          .hintOffset = engine::Vec2{-10, -40},
                          .increment = 0.005,
                          .loopSound = "sounds/x-ray.mp3",
                          .overlays = s.revealed,
                          .particles = {s.particle},
                          .onDone = [this, s] {
                              steps::run(s.tool, {steps::moveTo(0.2f, s.home), steps::wait(0.2f),
                                                  steps::call([this] { stepReward(true); }), steps::wait(1.3f),
                                                  steps::call([s] {
                                                      steps::startMove(s.stomach, s.stomachAway);
                                                      steps::startMove(s.tool, s.away);
                                                  }),
                                                  steps::wait(1.0f),
                                                  steps::call([s] { steps::startScale(s.glassesZoom, kGlassesZoom, 0.5f); }),
                                                  steps::wait(0.5f), steps::call([this, s] {
                                                      steps::startMove(s.partsPanel, kPartsPanelIn);
                                                      arm(s.partsSlot);
                                                  })});
                          }});
}

// Fills two slots that work as a pair: dropping the cuff runs bringBloodPressure, which arms
// tapsSlot for the taps on the device.
void FractureChainScene::addBloodPressure(int cuffSlot, int tapsSlot, engine::Node* cuff, engine::Node* zone,
                                          engine::Vec2 home, bool stopTrail, std::function<steps::Parts()> afterLast) {
    const StepPulse pulse = kSmallPulse;
    addStep(cuffSlot, {.name = "blood-pressure cuff",
                       .kind = StepKind::Drop,
                       .tool = cuff,
                       .target = zone,
                       .home = home,
                       .arming = pulse,
                       .release = pulse,
                       .hintOffset = engine::Vec2{-10, -40},
                       .hintStaysOnRelease = true,
                       .dropSound = "",
                       .onDone = [this, cuff, tapsSlot, stopTrail] { bringBloodPressure(cuff, tapsSlot, stopTrail); }});
    // afterLast is a function rather than a finished list, so every tap gets newly built actions.
    // It is called on earlier taps too, where the result goes unused, so it should only build
    // actions and have no side effects.
    addStep(tapsSlot, {.name = "blood-pressure taps",
                       .kind = StepKind::TimedTap,
                       .tool = device_,
                       .onDone = [this, tapsSlot, afterLast] { tapBloodPressure(tapsSlot, afterLast()); }});
}

// Pairs nodes by index: entry k holds "part" and "partG" with the number k + 1, so piece 0 is
// "partG1" and belongs to "part1".
FractureChainScene::Glasses FractureChainScene::findGlasses() const {
    Glasses g;
    g.zoom = child(layoutRoot(), "zoomInGlasses");
    g.grid = child(layoutRoot(), "gridParts");
    for (size_t k = 0; k < g.zoomParts.size(); ++k) {
        g.zoomParts[k] = child(g.zoom, numbered("part", int(k) + 1));
        g.gridPieces[k] = child(g.grid, numbered("partG", int(k) + 1));
    }
    return g;
}

// Starting state of the puzzle: no part is in the glasses yet, and the grid offers the first three
// pieces.
void FractureChainScene::settleGlasses(const Glasses& g) {
    for (size_t k = 0; k < g.zoomParts.size(); ++k) {
        steps::visibleNow(g.zoomParts[k], false);
        steps::visibleNow(g.gridPieces[k], k < 3);
    }
}

// Registers the step in which grid pieces are dragged into the glasses, each tied to the zoom part
// of the same index.
ToolStep& FractureChainScene::addGlassesParts(int slot, const Glasses& g, std::span<const engine::Vec2> homes,
                                              std::span<const int> revealAt, std::function<void()> done) {
    std::vector<StepPart> parts;
    // Stops at the shortest of the three lists, so with four homes and three revealAt entries
    // three parts are made.
    for (size_t k = 0; k < homes.size() && k < g.gridPieces.size() && k < revealAt.size(); ++k)
        parts.push_back({g.gridPieces[k], g.zoomParts[k], homes[k], revealAt[k]});
    return addStep(slot, {.name = "glasses parts",
                          .kind = StepKind::Parts,
                          .target = g.zoom,
                          .test = DropTest::FingerInZone,
                          .zoneSpace = PointSpace::Layer,
                          .hintOffset = engine::Vec2{-10, -60},
                          .stopActionsOnPick = false,
                          .parts = std::move(parts),
                          .onePartPerTouch = true,
                          .onDone = std::move(done)});
}

// The mask pulses the same way when armed and when let go; what follows a drop is left entirely to
// done.
ToolStep& FractureChainScene::addGasMask(int slot, engine::Node* mask, engine::Node* zone, engine::Vec2 home,
                                         std::function<void()> done) {
    return addStep(slot, {.name = "gas mask",
                          .kind = StepKind::Drop,
                          .tool = mask,
                          .target = zone,
                          .home = home,
                          .arming = kMaskPulse,
                          .release = kMaskPulse,
                          .hintOffset = engine::Vec2{-20, -60},
                          .onDone = std::move(done)});
}

// Builds new actions on every call, lasting 2 s in total. The timeline is fetched when each
// callback fires, so a scene without one simply waits.
steps::Parts FractureChainScene::patientJoy() {
    return {steps::call([this] {
                if (engine::Timeline* t = patientTimeline()) t->play("happy", false);
            }),
            steps::wait(1.0f), steps::call([this] {
                if (engine::Timeline* t = patientTimeline()) t->play("ani1", true);
            }),
            steps::wait(1.0f)};
}

// Moves the mask to spot, scales it, runs gas and sound for kGasTime, then sends it away. The tail
// starts 0.8 s + kGasTime + 0.5 s after the call and runs on the mask too, so a move or fade
// placed in it acts on the mask.
void FractureChainScene::gasMask(engine::Node* mask, engine::ParticleSystem* gas, engine::Vec2 spot, float scale,
                                 engine::Vec2 away, steps::Parts tail) {
    steps::Parts steps{steps::moveTo(0.4f, spot), steps::scaleTo(0.4f, scale), steps::call([this, gas] {
                         playEffect("sounds/baloon-filling.mp3", true);
                         if (gas) gas->resetSystem();
                     }),
                     steps::wait(kGasTime), steps::call([this, gas, mask, away] {
                         stopAllEffect();
                         if (gas) gas->stopSystem();
                         steps::startMove(mask, away);
                     }),
                     steps::wait(0.5f)};
    steps.insert(steps.end(), tail.begin(), tail.end());
    steps::run(mask, steps);
}
