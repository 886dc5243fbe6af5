/*
 * Runs a room of six toys for three areas: it builds the room from the area's row, passes touches
 * to the toy bar, rope, drum and then the area's own toys, and resets the room between stages. A
 * toy button tap clears the old stage and closes touch input, and the area's setUpStage has to
 * open it again. For toys held by the finger, a press sets a flag, moves test it and the release
 * clears it. Timed steps run either on a toy's own node, ended by halt, or on the scene layer
 * under one tag, ended by stopToySequences.
 */
#include "game/playing/Playroom.h"

#include <string>

#include "engine/base/Log.h"
#include "engine/particle/ParticleSystem.h"
#include "engine/platform/Random.h"
#include "engine/timeline/Timeline.h"
#include "game/kit/BarIntro.h"

namespace {

constexpr const char* kHintFile = "indication_2.csb";
constexpr float kTextScale = 0.5f;
constexpr engine::Vec2 kButtonShake{0, 10};
constexpr float kButtonShakeTime = 0.3f;

// Rows stand in area order from 2, because playroomRow indexes by area - 2: area 4 reads
// kRooms[2]. A further row also needs the range check there widened.
constexpr PlayroomRow kRooms[] = {
    {"playingBtn_2.csb",
     {"char_doctor.csb", "char_Unicorn_Eating.csb", "char_LLma_Eating.csb", "char_panda_Eating.csb"},
     {{{"exp/mu_", 6}, {"success_", 3}, {"mu_7", 8}}},
     true,
     {{{{424, 195}, "sounds/drumSound.mp3"}}},
     1},
    {"playingBtn_3.csb",
     {"char_doctor.csb", "char_hippo_Eating.csb", "char_lion_Eating.csb", "char_monkey_Eating.csb"},
     {{{"ex_", 6}, {"success_", 3}, {"mu_", 8}}},
     true,
     {{{{328, 295}, "sounds/drumSound2.mp3"}, {{470, 262}, "sounds/drumSound3.mp3"}}},
     2},
    {"playingBtn_4.csb",
     {"char_doctor.csb", "char_cow_Eating.csb", "char_pig_Eating.csb", "char_sheep_Eating.csb"},
     {{{"ex_", 6}, {"success_", 3}, {"mu_", 8}}},
     false,
     {{{{513, 107}, "sounds/drumSound.mp3"}}},
     1},
};

std::string numbered(const char* prefix, long i) { return prefix + std::to_string(i); }

}  // namespace

const PlayroomRow& playroomRow(int area) {
    if (area < 2 || area > 4) {
        engine::logf(engine::LogPriority::Error, "main", "no playroom in area %d", area);
        area = 2;
    }
    return kRooms[area - 2];
}

// ------------------------------------------------------------------ build step

bool Playroom::buildOwn() {
    engine::Node* root = layoutRoot();
    loopSound_ = false;
    stages_ = {};
    textIndex_ = 0;

    for (int i = 0; i < 3; ++i) {
        explosions_[size_t(i)] = particle(numbered("explosion_", i));
        if (explosions_[size_t(i)]) {
            // Stopped but left visible, so a later restart of the system is enough to show a
            // burst.
            explosions_[size_t(i)]->stopSystem();
            explosions_[size_t(i)]->setVisible(true);
        }
    }
    dumy_ = node("dumy");
    hint_.build(root, kHintFile, true);

    bar_ = node("btns");
    barTimeline_ = engine::createTimeline(room().barFile);
    if (bar_) bar_->runAction(barTimeline_.get());
    // The toggle is given the bar's timeline, so this has to follow createTimeline.
    toggle_.attach(bar_, barTimeline_.get(), kBarToggleWithSound);
    turns_.emplace(area_, handOver());

    for (int i = 0; i < kToys; ++i) buttons_[size_t(i)] = bar_ ? engine::findNode(bar_, numbered("item_", i)) : nullptr;
    for (int i = 0; i < kTexts; ++i) {
        engine::Node* text = node(numbered("text", i + 1));
        texts_[size_t(i)] = text;
        if (!text) continue;
        text->setVisible(false);
        text->setScale(kTextScale);
    }
    restart(particle("bgParticle"));
    restart(particle("leaveParticle"));

    buildCharacters();
    buildPull(rope_, "ropeBtn", "ropeAni", kRopeRest);
    // The drum is cleared, then given its stick count, rests and sounds before buildDrum runs:
    // that call loops over stickCount and fills in only the nodes, so a count set later would
    // leave the second stick without one.
    drum_ = {};
    drum_.stickCount = room().stickCount;
    for (int i = 0; i < drum_.stickCount; ++i) {
        const StickRow& r = room().sticks[size_t(i)];
        drum_.sticks[size_t(i)] = {nullptr, r.rest, r.sound};
    }
    buildDrum(drum_);
    buildToys();
    return true;
}

void Playroom::buildCharacters() {
    // Every patient plays, not only the chosen one.
    characters_ = buildRoomCharacters(layoutRoot(), room().rigs, handOver(), {.idle = nullptr});
    patientsPlay("ani1", true);
}

engine::Node* Playroom::characterNode(int i) const {
    return i >= 0 && i < kCharacters ? characters_[size_t(i)].node : nullptr;
}

engine::Timeline* Playroom::characterTimeline(int i) const {
    return i >= 0 && i < kCharacters ? characters_[size_t(i)].second.get() : nullptr;
}

// ----------------------------------------------------------------------- intro

void Playroom::introSequence() {
    if (barTimeline_) barTimeline_->play("inComing", false);
    // The two halves add up to kReadyAfter, 1.0 s. Until the call fires, touchBeganOwn ignores the
    // toy buttons. The patient turns are started on the same node, so stopping all of its actions
    // would end both.
    steps::run(dumy_, {steps::wait(kReadyAfter / 2), steps::wait(kReadyAfter / 2), steps::call([this] {
                           setReady(true);
                           playBarIndi(barTimeline_.get());
                       })});
    if (turns_) turns_->start(dumy_, *this);
}

// --------------------------------------------------------------------- touches

bool Playroom::touchBeganOwn(const TouchPoint& point) {
    // Only the toy buttons wait for the ready flag. A hit does not end the handling: the same
    // touch goes on to the toggle, the rope, the drum and the area's toys. Where buttons overlap,
    // each hit runs a full toyBarTap, which clears the stage flags, so the last one hit is the
    // stage left open.
    if (isReady()) {
        for (int i = 0; i < kToys; ++i) {
            if (!boxHolds(buttons_[size_t(i)], pointFor(buttons_[size_t(i)], point))) continue;
            toyBarTap(i);
        }
    }
    toggle_.tapAt(point.world, this, *this, moveParticle(), [this](bool busy) { setBusy(busy); });
    pullBegan(rope_, point);
    drumBegan(drum_, point);
    toysBegan(point);
    return true;
}

void Playroom::touchMovedOwn(const TouchPoint& point) {
    drumMoved(drum_, point);
    toysMoved(point);
}

// The rope and the drum are released wherever the finger lifts; their pulled and held flags decide
// whether there is anything to end.
void Playroom::touchEndedOwn(const TouchPoint& point) {
    pullEnded(rope_);
    drumEnded(drum_);
    toysEnded(point);
}

void Playroom::toyBarTap(int toy) {
    if (toy < 0 || toy >= kToys) return;
    // Effects are stopped before "jump_0.mp3" starts, as the reverse order would cut the button's
    // own sound.
    stopAllEffect();
    resetRoom();
    resetPlay();
    stages_ = {};
    disableSceneTouch();
    playEffect("jump_0.mp3", false);
    engine::Node* button = buttons_[size_t(toy)];
    if (button) shakeNodeOnce(button, kButtonShake.x, kButtonShake.y, kButtonShakeTime);
    if (engine::ParticleSystem* move = moveParticle()) {
        if (button) move->setPosition(button->getPosition());
        move->resetSystem();
    }
    // Set before setUpStage, so the area already sees its stage as open and may close it again
    // with closeStage.
    stages_[size_t(toy)] = true;
    setUpStage(toy);
}

void Playroom::resetRoom() {
    stopParticle(moveParticle());
    hint_.hide();
    hideTexts();
    stopToySequences();
    placeAt(characterNode(3), kPatientHome);
    // resetPull leaves the timeline alone, so this pause is what ends the loop of a rope still
    // pulled when the stage changes.
    if (engine::Timeline* t = secondLayoutTimeline()) t->gotoFrameAndPause(0);
    resetPull(rope_);
    resetDrum(drum_);
}

// ------------------------------------------------------------------- services

void Playroom::Celebration() {
    if (room().celebrationStopsEffects) stopAllEffect();
    // The draw is reduced to 0..count - 1: a draw of 20 for {"ex_", 6} gives 2 and plays
    // "ex_2.mp3".
    for (const SoundFamily& f : room().celebration) playEffect(numbered(f.prefix, draw() % f.count) + ".mp3", false);
}

engine::Node* Playroom::node(const std::string& name) const {
    return layoutRoot() ? engine::findNode(layoutRoot(), name) : nullptr;
}

engine::ParticleSystem* Playroom::particle(const std::string& name) const {
    return particleUnder(layoutRoot(), name);
}

engine::ParticleSystem* Playroom::particleUnder(engine::Node* parent, const std::string& name) {
    return parent ? engine::findNodeAs<engine::ParticleSystem>(parent, name) : nullptr;
}

long Playroom::draw() { return engine::Random::getInstance()->lrand48(); }

int Playroom::showNewText() {
    // Draws from the first four pop-ups only, so "text5" is never chosen here. The previous pop-up
    // is not hidden; callers do that, or two could be up together.
    textIndex_ = int(draw() % 4);
    setShown(textPopUp(textIndex_), true);
    return textIndex_;
}

void Playroom::hideText(int index) { setShown(textPopUp(index), false); }

void Playroom::hideTexts() {
    for (int i = 0; i < kTexts; ++i) hideText(i);
}

void Playroom::runToySequence(std::initializer_list<engine::FiniteTimeAction*> parts) {
    steps::runTagged(this, kToySequenceTag, parts);
}

void Playroom::stopToySequences() { stopAllActionsByTag(kToySequenceTag); }

// The loop runs on the held node and not under the toy sequence tag, so stopToySequences does not
// end it; halting the node does. A halt may fall between showing and hiding a pop-up, so whoever
// ends the loop must also hide the texts, as pullEnded does.
void Playroom::startReactionLoop(engine::Node* held) {
    steps::start(held, steps::forever(steps::seq({steps::wait(1.0f), steps::call([this] {
                                                      showNewText();
                                                      // Needed although Celebration can stop effects
                                                      // itself, because area 4's row tells it not to.
                                                      stopAllEffect();
                                                      Celebration();
                                                  }),
                                                  steps::wait(1.0f), steps::call([this] { hideText(textIndex_); }),
                                                  steps::wait(1.0f)})));
}

void Playroom::patientsPlay(const char* animation, bool loop) {
    // Starts at 1 to leave out the doctor, character 0, whose own loop goes on.
    for (int i = 1; i < kCharacters; ++i)
        if (engine::Timeline* t = characterTimeline(i)) t->play(animation, loop);
}

void Playroom::setShown(engine::Node* node, bool shown) { steps::visibleNow(node, shown); }

void Playroom::placeAt(engine::Node* node, engine::Vec2 at) { steps::positionNow(node, at); }

void Playroom::halt(engine::Node* node) { steps::stopAll(node); }

void Playroom::restart(engine::ParticleSystem* p) { steps::resetSystem(p); }

void Playroom::stopParticle(engine::ParticleSystem* p) { steps::stopSystem(p); }

bool Playroom::isActive(const engine::ParticleSystem* p) { return p && p->isActive(); }

void Playroom::hintAt(const engine::Node* node, engine::Vec2 offset) {
    if (node) hint_.showAt(node->getPosition() + offset);
}

// ----------------------------------------------------------------- shared toys

void Playroom::buildPull(PullToy& toy, const char* name, const char* animation, int restFrame) {
    toy = {node(name), animation, restFrame, false};
    setShown(toy.button, false);
}

bool Playroom::pullBegan(PullToy& toy, const TouchPoint& point) {
    // The button is used without a null check further down, so this test has to turn a missing one
    // away.
    if (!boxHolds(toy.button, point.layer)) return false;
    playEffect("pick.mp3", false);
    hint_.hide();
    toy.pulled = true;
    if (engine::Timeline* t = secondLayoutTimeline()) t->play(toy.animation, true);
    hideTexts();
    toy.button->setScale(0.8f);
    startReactionLoop(toy.button);
    return true;
}

void Playroom::pullEnded(PullToy& toy) {
    // Without this return, lifting any finger would silence every effect and hide the texts, even
    // with the rope untouched.
    if (!toy.pulled) return;
    halt(toy.button);
    if (toy.button) toy.button->setScale(1.0f);
    stopAllEffect();
    toy.pulled = false;
    if (engine::Timeline* t = secondLayoutTimeline()) t->gotoFrameAndPause(toy.restFrame);
    hideTexts();
}

void Playroom::resetPull(PullToy& toy) {
    halt(toy.button);
    setShown(toy.button, false);
    if (toy.button) toy.button->setScale(1.0f);
    toy.pulled = false;
}

// Leaves touch input closed; the area's setUpStage opens it afterwards.
void Playroom::setUpPull(PullToy& toy) {
    setShown(toy.button, true);
    halt(toy.button);
    stopToySequences();
    if (engine::Timeline* t = secondLayoutTimeline()) t->gotoFrameAndPause(toy.restFrame);
    hintAt(toy.button, {10, -30});
}

void Playroom::setUpKeys(KeysToy& toy) {
    setShown(toy.instrument, true);
    halt(toy.instrument);
    stopToySequences();
    hintAt(toy.instrument, {10, -70});
}

// resetRoom covers only the rope and the drum, so an area with keys has to call this from its own
// resetPlay.
void Playroom::resetKeys(KeysToy& toy) {
    halt(toy.instrument);
    setShown(toy.instrument, false);
    stopParticle(toy.music);
    stopParticle(toy.light);
}

void Playroom::setUpDrum(DrumToy& toy, engine::Vec2 hint) {
    setShown(toy.drum, true);
    halt(toy.drum);
    for (int i = 0; i < toy.stickCount; ++i) {
        setShown(toy.sticks[size_t(i)].stick, true);
        halt(toy.sticks[size_t(i)].stick);
    }
    stopToySequences();
    hintAt(toy.sticks[0].stick, hint);
}

void Playroom::pulse(HeldTool& t) {
    if (t.tool) scaleUpDown(t.tool, 0.4f, t.pulseHigh, t.pulseLow);
}

// The steps take 0.1 + 0.1 + 0.5 + 0.5 = 1.2 s, and only the last one opens touch input, so
// halting the tool on its way up leaves input closed. The step keeps a reference to `t`, which
// must therefore be a member that outlives the action, not a local.
void Playroom::arrive(HeldTool& t) {
    halt(t.tool);
    steps::run(t.tool, {steps::scaleTo(0.1f, t.scale), steps::wait(0.1f), steps::moveTo(0.5f, t.works),
                        steps::wait(0.5f), steps::call([this, &t] {
                            pulse(t);
                            enableSceneTouch();
                        })});
}

bool Playroom::pick(HeldTool& t, engine::Node* shown, engine::Node* hint, const TouchPoint& point) {
    if (!shown || !shown->isVisible() || !boxHolds(t.tool, point.layer)) return false;
    playEffect("pick.mp3", false);
    // Ends the waiting pulse or a move back from letGo, which would otherwise pull the tool away
    // from the finger.
    t.tool->stopAllActions();
    t.held = true;
    hintAt(hint, {10, 10});
    return true;
}

void Playroom::letGo(HeldTool& t) {
    if (!t.held) return;
    stopAllEffect();
    t.held = false;
    loopSound_ = false;
    steps::run(t.tool, {steps::moveTo(0.5f, t.works), steps::call([this, &t] { pulse(t); }), steps::wait(0.1f)});
    hideTexts();
}

// Unlike letGo, this lets effects play on and starts no new pulse. Clearing held also makes the
// letGo of the following finger lift return at once, so a finished tool is not brought back.
void Playroom::leave(HeldTool& t) {
    t.held = false;
    loopSound_ = false;
    steps::run(t.tool, {steps::moveTo(0.5f, t.away)});
}

bool Playroom::dragOnto(engine::Node* tool, engine::Node* zone, const TouchPoint& point) {
    if (!tool) return false;
    // The tool follows the finger even off the zone; only the result depends on the overlap, which
    // is tested between the two boxes and not at the finger.
    tool->setPosition(point.layer);
    stopParticle(clickParticle());
    if (!boxesMeet(tool, zone)) return false;
    hint_.hide();
    return true;
}

bool Playroom::startLoopSound(const char* file) {
    // A drag calls this on every move. The flag lets only the first call through, and callers use
    // the true result to start things that must happen once per drag. Whoever ends the sound must
    // clear the flag, or the next drag stays silent.
    if (loopSound_) return false;
    loopSound_ = true;
    playEffect(file, true);
    return true;
}

void Playroom::buildDrum(DrumToy& toy) {
    toy.drum = node("drum");
    setShown(toy.drum, false);
    toy.music = particleUnder(toy.drum, "musicParticle2");
    toy.light = particleUnder(toy.drum, "lightParticle2");
    stopParticle(toy.music);
    stopParticle(toy.light);
    for (int i = 0; i < toy.stickCount; ++i) {
        // Stick 0 is the node "stick" and stick 1 is "stick_0", so the suffix runs one behind the
        // index.
        toy.sticks[size_t(i)].stick = node(i == 0 ? "stick" : "stick_" + std::to_string(i - 1));
        setShown(toy.sticks[size_t(i)].stick, false);
    }
}

bool Playroom::drumBegan(DrumToy& toy, const TouchPoint& point) {
    if (!toy.drum || !toy.drum->isVisible()) return false;
    bool took = false;
    for (int i = 0; i < toy.stickCount; ++i) {
        DrumStick& s = toy.sticks[size_t(i)];
        if (!boxHolds(s.stick, point.layer)) continue;
        playEffect("pick.mp3", false);
        s.stick->stopAllActions();
        s.held = true;
        stickPicked(i);
        stopAllEffect();
        Celebration();
        took = true;
    }
    return took;
}

void Playroom::drumMoved(DrumToy& toy, const TouchPoint& point) {
    for (int i = 0; i < toy.stickCount; ++i) {
        DrumStick& s = toy.sticks[size_t(i)];
        if (!s.held || !dragOnto(s.stick, toy.drum, point)) continue;
        // Particles that have run out are restarted on any move over the drum, while the shake and
        // the dance below start only with the loop sound. With two sticks held, the first to reach
        // the drum supplies the sound.
        if (!isActive(toy.music)) restart(toy.music);
        if (!isActive(toy.light)) restart(toy.light);
        if (!startLoopSound(s.sound)) continue;
        shakeNodeEase(toy.drum, 0, 10, 0.3f);
        patientsPlay("dance", true);
    }
}

void Playroom::drumEnded(DrumToy& toy) {
    for (int i = 0; i < toy.stickCount; ++i) {
        DrumStick& s = toy.sticks[size_t(i)];
        if (!s.held) continue;
        stopAllEffect();
        s.held = false;
        loopSound_ = false;
        stopParticle(toy.music);
        stopParticle(toy.light);
        halt(toy.drum);
        // The patients return to their idle loop 0.2 + 0.4 = 0.6 s after the release. That call is
        // a step on the stick itself, so stopping the stick's actions drops it.
        steps::run(s.stick, {steps::moveTo(0.2f, s.rest), steps::wait(0.4f),
                             steps::call([this] { patientsPlay("ani1", true); })});
        hideTexts();
    }
}

void Playroom::resetDrum(DrumToy& toy) {
    halt(toy.drum);
    setShown(toy.drum, false);
    for (int i = 0; i < toy.stickCount; ++i) {
        DrumStick& s = toy.sticks[size_t(i)];
        // A stick still going back owes the patients their idle loop; halting
        // it would leave them dancing in the next stage.
        if (s.stick && s.stick->getNumberOfRunningActions() > 0) patientsPlay("ani1", true);
        setShown(s.stick, false);
        // Has to come after the count of running actions above: a stick halted first would report
        // none, and the patients would not get their idle loop back.
        halt(s.stick);
        s.held = false;
    }
    stopParticle(toy.music);
    stopParticle(toy.light);
}

void Playroom::buildKeys(KeysToy& toy, const char* name) {
    toy.instrument = node(name);
    setShown(toy.instrument, false);
    // Key index 0 is the node "pBtn1" and index 4 is "pBtn5". Without the instrument all keys stay
    // null.
    for (int j = 0; j < 5; ++j)
        toy.keys[size_t(j)] = toy.instrument ? engine::findNode(toy.instrument, numbered("pBtn", j + 1)) : nullptr;
    toy.music = particleUnder(toy.instrument, "musicParticle");
    toy.light = particleUnder(toy.instrument, "lightParticle");
    stopParticle(toy.music);
    stopParticle(toy.light);
}

void Playroom::keysBegan(KeysToy& toy, const TouchPoint& point) {
    if (!toy.instrument || !toy.instrument->isVisible()) return;
    for (int j = 0; j < 5; ++j) {
        engine::Node* key = toy.keys[size_t(j)];
        // Keys sit inside the instrument, so the touch is converted to each key's parent space
        // instead of using the layer point.
        if (!boxHolds(key, pointFor(key, point))) continue;
        hint_.hide();
        shakeNodeOnce(toy.instrument, 0, 10, 0.3f);
        for (engine::ParticleSystem* p : {toy.light, toy.music}) {
            if (!p) continue;
            p->setPosition(key->getPosition());
            p->resetSystem();
        }
        keyPlayed(j);
    }
}
