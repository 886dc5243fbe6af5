/*
 * Builds a playable chain of nine tool steps and links them through their completion callbacks.
 * Loading attaches the layouts, the patient's timeline and the rewards, then declares the steps;
 * the intro arms the first one half a second later. From there a step's onDone records its name,
 * gives the cue and arms its successor, mostly after a delay, until the last one starts an end
 * sequence. The step pointers are shared by the callbacks and the touch orders, so the steps must
 * be declared before the intro runs.
 */
#include "game/kit/toolstep/ChainScene.h"

#include "engine/action/Actions.h"
#include "engine/particle/ParticleSystem.h"
#include "engine/scene/Director.h"
#include "engine/scene/Sprite.h"
#include "engine/timeline/LayoutLoader.h"
#include "engine/timeline/Timeline.h"

namespace {

using engine::Vec2;

// Stands in the row for both of its trailing scene factories, so a scene change from here ends on
// a bare scene with no layout of its own.
engine::Scene* emptyScene() { return engine::Scene::create(); }

}  // namespace

// The row is a function-local static, built on the first call, so the returned reference stays
// good for the rest of the program.
const SceneRow& ChainScene::chainRow() {
    static const SceneRow row{SceneKind::Treatment, 3,           "ChainScene", &ChainScene::createScene,
                              "test_chain.csb",     {60, 560},   {140, 560},   NextButtonState::ScaleZero,
                              {220, 560},           &emptyScene, &emptyScene};
    return row;
}

// Searches the layout by name on every call, so it is of use only once the layout root has been
// loaded.
engine::Node* ChainScene::node(const std::string& name) const { return engine::findNode(layoutRoot(), name); }

// Order matters: the patient's timeline must exist before rewards_ receives it, and the layout
// must be loaded before declareSteps looks up its nodes. Running the timeline as an action on the
// patient node is what makes it advance; "ill" loops as the idle state.
bool ChainScene::buildOwn() {
    attachChain("test_indication.csb");
    tickBook_.build(layoutRoot(), "test_tickbook.csb");
    patientTimeline_ = engine::createTimeline("test_patient.csb");
    node("patient")->runAction(patientTimeline_);
    patientTimeline_->play("ill", true);
    rewards_.attach(*this, patientTimeline_, handOver(), patientSounds(3));
    declareSteps();
    return true;
}

// The name is recorded at once, before the tool's way home and the delays, so done() already shows
// the step while its successor is still unarmed. `next` is captured by value and dereferenced in
// the last callback, so it must not be null.
void ChainScene::finishAndArm(ToolStep& step, ToolStep* next) {
    noteDone(step);
    finishOnTool(step, step.home, [this] { cueAndHappy(); },
                 {engine::DelayTime::create(0.5f), engine::CallFunc::create([this, next] { chain_.arm(*next); })});
}

// The callbacks capture only `this` and read the step pointers when they run. That is why weigh
// can refer to drop, or rub to scan, although the later pointer is still null when the earlier
// step is declared. The addresses taken from chain_.add must stay valid while further steps are
// added.
void ChainScene::declareSteps() {
    // Both casts give null when the layout node has another type, so a changed layout shows up as
    // a null entry in the step and not as a compile error.
    auto sprite = [this](const char* name) { return dynamic_cast<engine::Sprite*>(node(name)); };
    auto particle = [this](const char* name) { return dynamic_cast<engine::ParticleSystem*>(node(name)); };
    const StepPulse small{0.3f, 1.1f, 1.0f};

    weigh = &chain_.add({.name = "weigh",
                         .kind = StepKind::TimedTap,
                         .slot = 0,
                         .tool = node("button"),
                         .arming = StepPulse{0.4f, 0.7f, 0.6f},
                         .onDone = [this] {
                             noteDone(*weigh);
                             playEffect("pick.mp3", false);
                             weigh->tool->stopAllActions();
                             // The delay runs on the machine, not on the button whose actions were
                             // just stopped. The drop step is armed one second after the tap step
                             // is done, with the cue but without the patient's happy reaction.
                             node("machine")->runAction(engine::Sequence::create(
                                 {engine::DelayTime::create(1.0f), engine::CallFunc::create([this] {
                                      chain_.completionCue();
                                      chain_.arm(*drop);
                                  })}));
                         }});

    drop = &chain_.add({.name = "drop",
                        .kind = StepKind::Drop,
                        .slot = 1,
                        .tool = node("dropTool"),
                        .target = node("dropZone"),
                        .home = {220, 170},
                        .arming = StepPulse{0.5f, 0.5f, 0.4f},
                        .release = StepPulse{0.4f, 0.5f, 0.4f},
                        .hintOffset = Vec2{-10, -60},
                        .onDone = [this] { finishAndArm(*drop, rub); }});

    // Rub, scan and listen work on the same zone, so the armed step and the tool held decide which
    // of them a touch there serves.
    rub = &chain_.add({.name = "rub",
                       .kind = StepKind::Rub,
                       .slot = 2,
                       .tool = node("rubTool"),
                       .target = node("rubZone"),
                       .home = {320, 170},
                       .arming = StepPulse{0.3f, 1.2f, 1.0f},
                       .release = StepPulse{0.3f, 1.4f, 1.0f},
                       .hintOffset = Vec2{-10, -60},
                       .increment = 0.01,
                       .loopSound = "sounds/rub.mp3",
                       .pose = ContactPose{180, 0},
                       .overlays = {{node("dirt"), false}, {node("shine"), true}},
                       .particles = {particle("rubParticle")},
                       .onDone = [this] { finishAndArm(*rub, scan); }});

    // The increment sets the length of the rub: 0.004 a move needs 2.5 times as many moves as the
    // 0.01 of the rub step for the same progress.
    scan = &chain_.add({.name = "scan",
                        .kind = StepKind::Rub,
                        .slot = 3,
                        .tool = node("scanTool"),
                        .target = node("rubZone"),
                        .home = {420, 170},
                        .arming = small,
                        .release = small,
                        .hintOffset = Vec2{-10, -40},
                        .increment = 0.004,
                        .loopSound = "sounds/x-ray.mp3",
                        .overlays = {{node("scanView"), true}},
                        .onDone = [this] { finishAndArm(*scan, listen); }});

    listen = &chain_.add({.name = "listen",
                          .kind = StepKind::Rub,
                          .slot = 4,
                          .tool = node("listenTool"),
                          .target = node("rubZone"),
                          .home = {520, 170},
                          .arming = StepPulse{0.4f, 0.48f, 0.4f},
                          .release = StepPulse{0.4f, 0.48f, 0.4f},
                          .hintOffset = Vec2{-10, -110},
                          .increment = 0.009,
                          .loopSound = "stethoscope.mp3",
                          .onDone = [this] { finishAndArm(*listen, picker); }});

    picker = &chain_.add({.name = "picker",
                          .kind = StepKind::CountedDrop,
                          .slot = 5,
                          .tool = node("picker"),
                          .target = node("basket"),
                          .home = {620, 170},
                          .arming = StepPulse{0.4f, 1.1f, 1.0f},
                          .release = StepPulse{0.5f, 1.1f, 1.0f},
                          .hintOffset = Vec2{-20, -40},
                          .limit = 1,
                          .onDrop =
                              [this](int before) {
                                  // Animation names count from 1, so a `before` of 0 plays
                                  // "pick1".
                                  secondLayoutTimeline()->play("pick" + std::to_string(before + 1), false);
                                  // The drop is counted only 0.5 s later, which gives the pick
                                  // animation time to show before the count can complete the step.
                                  picker->tool->runAction(engine::Sequence::create(
                                      {engine::DelayTime::create(0.5f),
                                       engine::CallFunc::create([this] { chain_.countDrop(*picker); })}));
                              },
                          .onDone =
                              [this] {
                                  noteDone(*picker);
                                  // The picker does not go home to y 170 but down to y -100.
                                  // Nothing waits for this move: germs is armed in the same call.
                                  picker->tool->runAction(engine::MoveTo::create(0.5f, {620, -100}));
                                  chain_.completionCue();
                                  chain_.arm(*germs);
                              }});

    // This step has no tool and no target zone, only three nodes to tap, so its delay runs on the
    // scene itself.
    germs = &chain_.add({.name = "germs",
                         .kind = StepKind::TapCounter,
                         .slot = 6,
                         .arming = small,
                         .particles = {particle("germParticle")},
                         .targets = {node("germ1"), node("germ2"), node("germ3")},
                         .onDone = [this] {
                             noteDone(*germs);
                             runAction(engine::Sequence::create({engine::DelayTime::create(0.5f),
                                                                 engine::CallFunc::create([this] {
                                                                     cueAndHappy();
                                                                     // Arming comes before touch is enabled in the same
                                                                     // callback, so the choice is ready when the next
                                                                     // touch arrives.
                                                                     chain_.arm(*choice);
                                                                     enableSceneTouch();
                                                                 })}));
                         }});

    choice = &chain_.add({.name = "choice",
                          .kind = StepKind::Choice,
                          .slot = 7,
                          .tool = node("copy"),
                          .target = node("frame"),
                          .zoneSpace = PointSpace::Parent,
                          .targets = {node("icon0"), node("icon1")},
                          .tick = node("tickBtn"),
                          .displays = {sprite("display")},
                          .onDone = [this] {
                              noteDone(*choice);
                              cueAndHappy();
                              // The grid needs 0.2 s to move away and parts is armed after 0.5 s,
                              // so the row of parts becomes active with the grid already at rest.
                              node("grid")->runAction(engine::MoveTo::create(0.2f, {-343, 220}));
                              runAction(engine::Sequence::create(
                                  {engine::DelayTime::create(0.5f),
                                   engine::CallFunc::create([this] { chain_.arm(*parts); })}));
                          }});

    // The only step without a slot. Each entry pairs a part with its slot node and a position; the
    // positions lie 100 apart.
    parts = &chain_.add({.name = "parts",
                         .kind = StepKind::Parts,
                         .target = node("partsZone"),
                         .hintOffset = Vec2{-10, -60},
                         .parts = {{node("part1"), node("slot1"), {50, 40}},
                                   {node("part2"), node("slot2"), {150, 40}},
                                   {node("part3"), node("slot3"), {250, 40}}},
                         .onDone = [this] {
                             noteDone(*parts);
                             cueAndHappy();
                             runAction(engine::Sequence::create(
                                 {engine::DelayTime::create(0.5f), engine::CallFunc::create([this] {
                                      // The flag is read when this callback runs, not when the
                                      // step is declared. Being static, it keeps its value from
                                      // one scene to the next until someone sets it again.
                                      if (endWithGrowth)
                                          rewards_.endSequenceWithGrowth();
                                      else
                                          rewards_.endSequenceWithPulse();
                                  })}));
                         }});

    // Filled last, because the lists copy the pointer values and would hold nulls if built before
    // the steps were added.
    beganOrder_ = {weigh, drop, rub, scan, listen, picker, germs, choice, parts};
    // The two tap steps, weigh and germs, are left out, as they take no part in dragging. The
    // order also differs from the one for touch began: parts comes before choice, and picker is
    // last.
    movedOrder_ = {drop, rub, scan, listen, parts, choice, picker};
    endedOrder_ = movedOrder_;
}

// The time is noted first, as the tests measure the cries from it; it starts at -1, so a value of
// 0 or more tells that the intro has run. The cry loop begins here, half a second before the first
// step is armed.
void ChainScene::introSequence() {
    introTime_ = engine::Director::getInstance()->getTime();
    setReady(true);
    rewards_.startCryLoop();
    runAction(engine::Sequence::create(
        {engine::DelayTime::create(0.5f), engine::CallFunc::create([this] { chain_.arm(*weigh); })}));
}
