/*
 * Stands in for real sound: requests are logged as events and the resulting state is kept, so that
 * queries can be answered without a device. A request method first calls record(), which stamps a
 * new event with the game time, and then updates playing_, the music flags or a volume. Queries
 * about effects compare playing_ with the game time at the moment of asking, so a one-shot ends by
 * the clock alone.
 */
#include "engine/audio/AudioBackend.h"

#include <algorithm>

#include "engine/scene/Director.h"

namespace engine {
namespace {
// Without a director there is no clock, and recorded times and queries both use 0.
double gameTime() {
    Director* d = Director::getInstance();
    return d ? d->getTime() : 0.0;
}
}  // namespace

const char* audioEventName(AudioEvent::Kind kind) {
    using K = AudioEvent::Kind;
    switch (kind) {
        case K::PlayEffect: return "playEffect";
        case K::StopEffect: return "stopEffect";
        case K::StopAllEffects: return "stopAllEffects";
        case K::PauseAllEffects: return "pauseAllEffects";
        case K::ResumeAllEffects: return "resumeAllEffects";
        case K::EffectsVolume: return "effectsVolume";
        case K::PlayMusic: return "playMusic";
        case K::StopMusic: return "stopMusic";
        case K::PauseMusic: return "pauseMusic";
        case K::ResumeMusic: return "resumeMusic";
        case K::MusicVolume: return "musicVolume";
    }
    // Reached only by a value outside the enum. With no default case, a compiler can warn when a
    // new kind has no name here.
    return "";
}

// The reference points into events_ and is good only until the next record() call, so callers fill
// in their fields at once.
AudioEvent& RecordingAudioBackend::record(AudioEvent::Kind kind) {
    AudioEvent e;
    e.kind = kind;
    e.time = gameTime();
    events_.push_back(std::move(e));
    return events_.back();
}

void RecordingAudioBackend::playEffect(unsigned id, const std::string& file, const std::string& path, bool loop,
                                       float pitch, float pan, float gain) {
    AudioEvent& e = record(AudioEvent::Kind::PlayEffect);
    e.id = id;
    e.file = file;
    e.path = path;
    e.loop = loop;
    e.pitch = pitch;
    e.pan = pan;
    e.gain = gain;
    // Starts at the event's own time. A one-shot stays in this list after its end, until it is
    // stopped; isActive() filters it out.
    playing_.push_back({id, file, loop, e.time});
}

void RecordingAudioBackend::stopEffect(unsigned id) {
    record(AudioEvent::Kind::StopEffect).id = id;
    std::erase_if(playing_, [id](const Playing& p) { return p.id == id; });
}

void RecordingAudioBackend::stopAllEffects() {
    record(AudioEvent::Kind::StopAllEffects);
    playing_.clear();
}

// Pausing leaves playing_ alone, so a paused one-shot still runs out by game time.
void RecordingAudioBackend::pauseAllEffects() { record(AudioEvent::Kind::PauseAllEffects); }
void RecordingAudioBackend::resumeAllEffects() { record(AudioEvent::Kind::ResumeAllEffects); }

void RecordingAudioBackend::setEffectsVolume(float volume) {
    record(AudioEvent::Kind::EffectsVolume).volume = volume;
    effectsVolume_ = volume;
}

void RecordingAudioBackend::playMusic(const std::string& file, const std::string& path, bool loop) {
    AudioEvent& e = record(AudioEvent::Kind::PlayMusic);
    e.file = file;
    e.path = path;
    e.loop = loop;
    musicFile_ = file;
    musicLoop_ = loop;
    musicOn_ = true;
    musicPaused_ = false;
}

// musicFile_ and musicLoop_ are kept, as they describe the last piece started.
void RecordingAudioBackend::stopMusic() {
    record(AudioEvent::Kind::StopMusic);
    musicOn_ = false;
    musicPaused_ = false;
}

void RecordingAudioBackend::pauseMusic() {
    record(AudioEvent::Kind::PauseMusic);
    // With no music on, the request is recorded but changes no state.
    if (musicOn_) musicPaused_ = true;
}

void RecordingAudioBackend::resumeMusic() {
    record(AudioEvent::Kind::ResumeMusic);
    musicPaused_ = false;
}

void RecordingAudioBackend::setMusicVolume(float volume) {
    record(AudioEvent::Kind::MusicVolume).volume = volume;
    musicVolume_ = volume;
}

bool RecordingAudioBackend::isMusicPlaying() const { return musicOn_ && !musicPaused_; }

std::vector<std::string> RecordingAudioBackend::playedFiles() const {
    std::vector<std::string> out;
    for (auto& e : events_)
        if (e.kind == AudioEvent::Kind::PlayEffect) out.push_back(e.file);
    return out;
}

// A one-shot started at 10 with a duration of 1.5 is active at 11.4 and over at 11.5. With no
// known duration the test is 10 < 10, so it is over at once. The duration is looked up when asked,
// so one set after the start counts too.
bool RecordingAudioBackend::isActive(const Playing& p, double now) const {
    if (p.loop) return true;
    auto it = durations_.find(p.file);
    double length = it == durations_.end() ? 0.0 : it->second;
    return now < p.start + length;
}

bool RecordingAudioBackend::isPlaying(const std::string& file) const {
    double now = gameTime();
    return std::any_of(playing_.begin(), playing_.end(),
                       [&](const Playing& p) { return p.file == file && isActive(p, now); });
}

std::vector<unsigned> RecordingAudioBackend::playingEffects() const {
    double now = gameTime();
    std::vector<unsigned> out;
    for (auto& p : playing_)
        if (isActive(p, now)) out.push_back(p.id);
    return out;
}

}  // namespace engine
