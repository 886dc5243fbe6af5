/*
 * Turns the game's sound requests into back end calls and reports them to an observer. A request
 * resolves the file name or clamps the volume, goes to the back end, and then reaches notify(), so
 * the observer runs after the back end has acted. The engine itself keeps only the id counter and
 * the two volumes; what is playing is known to the back end alone.
 */
#include "engine/audio/AudioEngine.h"

#include <algorithm>

#include "engine/base/Context.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/Director.h"

namespace engine {
namespace {
float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
}  // namespace

AudioEngine::AudioEngine() : backend_(std::make_unique<RecordingAudioBackend>()) {}

AudioEngine::AudioEngine(std::unique_ptr<AudioBackend> backend) : backend_(std::move(backend)) {
    // backend_ is never left null, so the other methods use it without a check.
    if (!backend_) backend_ = std::make_unique<RecordingAudioBackend>();
}

AudioEngine::~AudioEngine() = default;

// Null when the calling thread has no current context.
AudioEngine* AudioEngine::getInstance() {
    Context* c = Context::current();
    return c ? &c->service<AudioEngine>() : nullptr;
}

// The old back end is destroyed by the assignment, and its effects and music are not started again
// on the new one. The observer is not told of the volumes passed on here.
void AudioEngine::setBackend(std::unique_ptr<AudioBackend> backend) {
    backend_ = backend ? std::move(backend) : std::make_unique<RecordingAudioBackend>();
    backend_->setEffectsVolume(effectsVolume_);
    backend_->setMusicVolume(musicVolume_);
}

// The pointer is lost once setBackend() replaces the back end.
RecordingAudioBackend* AudioEngine::recording() { return dynamic_cast<RecordingAudioBackend*>(backend_.get()); }

void AudioEngine::notify(AudioEvent event) {
    if (!observer_) return;
    Director* d = Director::getInstance();
    // Stamped here, so callers leave the time out of their events.
    event.time = d ? d->getTime() : 0.0;
    observer_(event);
}

unsigned AudioEngine::playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) {
    unsigned id = nextId_++;
    // Unsigned ids wrap: after 4294967295 the counter becomes 0, which is skipped because it is no
    // valid effect id.
    if (nextId_ == 0) nextId_ = 1;
    std::string path = resolveAssetPath(file);
    backend_->playEffect(id, file, path, loop, pitch, pan, gain);
    notify({.kind = AudioEvent::Kind::PlayEffect, .id = id, .file = file, .path = path, .loop = loop,
            .pitch = pitch, .pan = pan, .gain = gain});
    return id;
}

void AudioEngine::stopEffect(unsigned id) {
    backend_->stopEffect(id);
    notify({.kind = AudioEvent::Kind::StopEffect, .id = id});
}

void AudioEngine::stopAllEffects() {
    backend_->stopAllEffects();
    notify({.kind = AudioEvent::Kind::StopAllEffects});
}

void AudioEngine::pauseAllEffects() {
    backend_->pauseAllEffects();
    notify({.kind = AudioEvent::Kind::PauseAllEffects});
}

void AudioEngine::resumeAllEffects() {
    backend_->resumeAllEffects();
    notify({.kind = AudioEvent::Kind::ResumeAllEffects});
}

void AudioEngine::setEffectsVolume(float volume) {
    // The clamped value is what is stored, sent and reported: 1.4 becomes 1 in all three places.
    effectsVolume_ = clamp01(volume);
    backend_->setEffectsVolume(effectsVolume_);
    notify({.kind = AudioEvent::Kind::EffectsVolume, .volume = effectsVolume_});
}

void AudioEngine::playBackgroundMusic(const std::string& file, bool loop) {
    std::string path = resolveAssetPath(file);
    backend_->playMusic(file, path, loop);
    notify({.kind = AudioEvent::Kind::PlayMusic, .file = file, .path = path, .loop = loop});
}

void AudioEngine::stopBackgroundMusic() {
    backend_->stopMusic();
    notify({.kind = AudioEvent::Kind::StopMusic});
}

void AudioEngine::pauseBackgroundMusic() {
    backend_->pauseMusic();
    notify({.kind = AudioEvent::Kind::PauseMusic});
}

void AudioEngine::resumeBackgroundMusic() {
    backend_->resumeMusic();
    notify({.kind = AudioEvent::Kind::ResumeMusic});
}

void AudioEngine::setBackgroundMusicVolume(float volume) {
    musicVolume_ = clamp01(volume);
    backend_->setMusicVolume(musicVolume_);
    notify({.kind = AudioEvent::Kind::MusicVolume, .volume = musicVolume_});
}

// The answer depends on the back end: after a piece played once has ended, the mixer says false,
// while the recording one says true until a stop or pause.
bool AudioEngine::isBackgroundMusicPlaying() const { return backend_->isMusicPlaying(); }

}  // namespace engine
