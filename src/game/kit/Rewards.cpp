/*
 * Drives the hint hand and the tick book through their timelines, picks sounds by area and
 * patient, and plays the patient's reactions and the closing rewards. Lookups that find nothing
 * leave null pointers, which the methods test before use. The rewards must be attached to a scene
 * first; until then their calls do nothing. Delayed parts run as actions on the scene, its home
 * button or its next button, so they go on after the call that started them has returned.
 */
#include "game/kit/Rewards.h"

#include "engine/action/Actions.h"
#include "engine/action/Ease.h"
#include "engine/particle/ParticleSystem.h"
#include "engine/platform/Random.h"
#include "engine/scene/Sprite.h"
#include "engine/timeline/LayoutLoader.h"
#include "engine/timeline/Timeline.h"
#include "screens/SceneFrame.h"

namespace {

// Each call takes the next number of the engine's shared generator, so adding, dropping or
// reordering calls changes the later picks.
long draw() { return engine::Random::getInstance()->lrand48(); }

std::string numbered(const char* prefix, long n) { return prefix + std::to_string(n) + ".mp3"; }

}  // namespace

// ------------------------------------------------------------------ hint hand

void HintHand::build(engine::Node* layoutRoot, const std::string& timelineFile, bool loopIndi,
                     const std::string& name) {
    node_ = layoutRoot ? engine::findNode(layoutRoot, name) : nullptr;
    // On a first build the timeline stays null too, which is what makes play a no-op for a missing
    // hand.
    if (!node_) return;
    timeline_ = engine::createTimeline(timelineFile);
    node_->runAction(timeline_);
    if (loopIndi) timeline_->play("indi", true);
    node_->setVisible(false);
}

void HintHand::showAt(engine::Vec2 position) {
    if (!node_) return;
    node_->setVisible(true);
    node_->setPosition(position);
}

void HintHand::hide() {
    if (node_) node_->setVisible(false);
}

bool HintHand::isShown() const { return node_ && node_->isVisible(); }

void HintHand::play(const std::string& animation, bool loop) {
    if (timeline_) timeline_->play(animation, loop);
}

// ------------------------------------------------------------------ tick book

void TickBook::build(engine::Node* layoutRoot, const std::string& timelineFile, int marks) {
    node_ = layoutRoot ? engine::findNode(layoutRoot, "tickBook") : nullptr;
    // Cleared ahead of the early return, so a rebuild without a book keeps no marks of the old
    // one.
    marks_.clear();
    if (!node_) return;
    engine::Node* bg = engine::findNode(node_, "bg");
    for (int i = 0; i < marks; ++i) {
        engine::Node* mark = bg ? engine::findNode(bg, "tick_" + std::to_string(i)) : nullptr;
        if (mark) mark->setScale(0);
        // A missing mark is stored as null to keep index and name in step: without "tick_1", index
        // 2 still means "tick_2".
        marks_.push_back(mark);
    }
    timeline_ = engine::createTimeline(timelineFile);
    node_->runAction(timeline_);
}

engine::Node* TickBook::mark(int index) const {
    // Any index is accepted; Celebration's default of -1 gives null here, so pop then plays just
    // the book's animation.
    return index >= 0 && index < int(marks_.size()) ? marks_[size_t(index)] : nullptr;
}

void TickBook::pop(int index) {
    if (engine::Node* m = mark(index)) m->runAction(engine::Sequence::create({engine::ScaleTo::create(0.2f, 1.0f)}));
    play("onComplete");
}

void TickBook::play(const std::string& animation) {
    if (timeline_) timeline_->play(animation, false);
}

// ------------------------------------------------------------ patient sounds

const PatientSounds& patientSounds(int area) {
    // Both tables are static because callers get a reference; the empty one holds six null names.
    static const PatientSounds kNone{};
    static const PatientSounds kAreas[] = {
        {{}, {"rabbitEff.mp3", "dogW.mp3", "CryingK.mp3"}},
        {{"animalSounds/unicorn.mp3", "animalSounds/llma.mp3", "animalSounds/panda.mp3"},
         {"unicornSound.mp3", "llmaSound.mp3", "pandaSound.mp3"}},
        {{"animalSounds/hippo.mp3", "animalSounds/lion.mp3", "animalSounds/monkey.mp3"},
         {"unicornSound.mp3", "llmaSound.mp3", "pandaSound.mp3"}},
        {{"animalSounds/cow.mp3", "animalSounds/pig.mp3", "animalSounds/sheep.mp3"},
         {"unicornSound.mp3", "llmaSound.mp3", "pandaSound.mp3"}},
    };
    // Areas count from 1 and rows from 0: area 2 reads row 1, whose joy sounds start with the
    // unicorn.
    return area >= 1 && area <= 4 ? kAreas[area - 1] : kNone;
}

// Patient 2 reads element 1. Callers must test for null, which also comes back where the area has
// no such sound.
const char* soundOf(const std::array<const char*, 3>& sounds, int patient) {
    return patient >= 1 && patient <= 3 ? sounds[size_t(patient - 1)] : nullptr;
}

// ----------------------------------------------------------- patient rewards

void PatientRewards::attach(SceneFrame& scene, engine::Timeline* patient, int patientIndex,
                            const PatientSounds& sounds, std::string idle) {
    scene_ = &scene;
    timeline_ = patient;
    patient_ = patientIndex;
    // The names are copied, so the caller's record need not outlive this call.
    sounds_ = sounds;
    idle_ = std::move(idle);
}

void PatientRewards::celebrationSounds() {
    if (!scene_) return;
    // Three separate statements: the draws must come in this order.
    std::string ex = numbered("ex_", draw() % 6);
    std::string success = numbered("success_", draw() % 3);
    // The digit is appended to "mu_7", so a remainder of 3 gives "mu_73.mp3" and the range is 70
    // to 77.
    std::string mu = numbered("mu_7", draw() % 8);
    scene_->playEffect(ex, false);
    scene_->playEffect(success, false);
    scene_->playEffect(mu, false);
}

void PatientRewards::Celebration(TickBook* book, int tickMark) {
    if (!scene_) return;
    if (book) book->pop(tickMark);
    // Must come before the praise sounds, or it would cut them off as well.
    scene_->stopAllEffect();
    celebrationSounds();
    restartFrameParticle("endScene");
}

void PatientRewards::happyAni() {
    if (!scene_) return;
    // The three call-backs read the members when they run, not now, so this object must live as
    // long as the scene's sequence.
    auto happy = [this] {
        if (timeline_) timeline_->play("happy", false);
        if (const char* joy = soundOf(sounds_.joy, patient_)) scene_->playEffect(joy, false);
    };
    auto idle = [this] {
        if (timeline_) timeline_->play(idle_, true);
    };
    auto chance = [this] {
        // The second draw is taken just when the first is even: draws of 4 and 13 play
        // "exp/mu_5.mp3", while a first draw of 7 ends the matter. This happens 3.5 s after the
        // start (1.5 + 2.0).
        if (draw() % 2 == 0) scene_->playEffect(numbered("exp/mu_", draw() % 8), false);
    };
    scene_->runAction(engine::Sequence::create({engine::CallFunc::create(happy), engine::DelayTime::create(kHappyToIdle),
                                                engine::CallFunc::create(idle), engine::DelayTime::create(kIdleToChance),
                                                engine::CallFunc::create(chance)}));
}

void PatientRewards::startCryLoop() {
    if (!scene_ || !scene_->homeButton()) return;
    auto cry = [this] {
        if (const char* sound = soundOf(sounds_.cry, patient_)) scene_->playEffect(sound, false);
    };
    scene_->homeButton()->runAction(engine::RepeatForever::create(
        engine::Sequence::create({engine::DelayTime::create(kCryInterval), engine::CallFunc::create(cry)})));
}

void PatientRewards::stopCryLoop() {
    if (scene_ && scene_->homeButton()) scene_->homeButton()->stopAllActions();
}

void PatientRewards::endSequenceWithGrowth() {
    if (!scene_) return;
    // Old effects and the cry loop end first, so that neither this stop nor a later cry disturbs
    // the praise sounds.
    scene_->stopAllEffect();
    stopCryLoop();
    celebrationSounds();
    restartFrameParticle("confetti_0");
    restartFrameParticle("confetti_1");
    engine::Sprite* next = scene_->nextButton();
    // The sounds and confetti have started by now; a scene without a next button just ends here.
    if (!next) return;
    next->setVisible(true);
    // Local copies let the call-back work without this object. The pulse starts from inside the
    // sequence so that it does not scale the button while the growth still does.
    SceneFrame* scene = scene_;
    next->runAction(engine::Sequence::create(
        {engine::EaseCubicIn::create(engine::ScaleTo::create(0.4f, 1.0f)),
         engine::CallFunc::create([scene, next] { scene->scaleUpDown(next, 0.3f, 1.1f, 1.0f); })}));
}

void PatientRewards::endSequenceWithPulse() {
    if (!scene_) return;
    // Unlike the growth variant, this leaves the button's visibility alone.
    if (engine::Sprite* next = scene_->nextButton()) scene_->scaleUpDown(next, 0.3f, 1.1f, 1.0f);
    celebrationSounds();
    restartFrameParticle("confetti_0");
    restartFrameParticle("confetti_1");
    restartFrameParticle("endScene");
}

void PatientRewards::restartFrameParticle(const char* name) {
    // Uses the scene unchecked: the calling method must have tested it.
    if (engine::ParticleSystem* p = scene_->frameParticle(name)) p->resetSystem();
}
