/*
 * Each start builds one endless loop on the carrier node: a sound, a pause and, for the turns, a
 * step that moves the counter on. The counter is shared by the object and its running closures,
 * and it advances only after the pause, so a restart during a pause repeats the same patient.
 */
#include "game/kit/AnimalTurn.h"

#include <utility>
#include <vector>

#include "engine/action/Actions.h"
#include "engine/scene/Node.h"
#include "framework/Music.h"
#include "game/kit/Rewards.h"

namespace {

void playPatient(Music& music, const std::array<const char*, 3>& sounds, int patient) {
    if (const char* sound = soundOf(sounds, patient)) music.playEffect(sound, false);
}

// One turn: the sound, the pause, then `after` (may be empty).
void runTagged(engine::Node* carrier, std::function<void()> sound, std::function<void()> after) {
    if (!carrier) return;
    // Without this, a second start would leave two loops sounding side by side.
    carrier->stopAllActionsByTag(AnimalTurn::kActionTag);
    std::vector<engine::FiniteTimeAction*> steps{engine::CallFunc::create(std::move(sound)),
                                                 engine::DelayTime::create(AnimalTurn::kInterval)};
    if (after) steps.push_back(engine::CallFunc::create(std::move(after)));
    engine::Action* loop = engine::RepeatForever::create(engine::Sequence::create(steps));
    if (!loop) return;
    loop->setTag(AnimalTurn::kActionTag);
    carrier->runAction(loop);
}

}  // namespace

AnimalTurn::AnimalTurn(int area, int first)
    : sounds_(patientSounds(area).joy), counter_(std::make_shared<int>(first >= 0 && first <= 3 ? first : 0)) {}

void AnimalTurn::start(engine::Node* carrier, Music& music) {
    // With the counter at 3, the third patient sounds, 6 s pass, and the counter becomes 1.
    runTagged(
        carrier, [counter = counter_, sounds = sounds_, &music] { playPatient(music, sounds, *counter); },
        [counter = counter_] { *counter = nextTurn(*counter); });
}

void AnimalTurn::startFollowing(engine::Node* carrier, Music& music, std::function<int()> who) {
    runTagged(
        carrier, [sounds = sounds_, &music, who = std::move(who)] { if (who) playPatient(music, sounds, who()); },
        nullptr);
}
