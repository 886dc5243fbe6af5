#pragma once
// The audio engine (a Context service): sound effects and background music.
//
// File names go through FileUtils::fullPathForFilename ("pick.mp3" is found
// under a search path such as "sounds"). A missing file is logged in one line
// by FileUtils and the request still goes to the back end with an empty path.
// Without a back end installed the engine uses a RecordingAudioBackend.
// Engine thread only.
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "engine/audio/AudioBackend.h"

namespace engine {

class AudioEngine {
public:
    /// Uses a new RecordingAudioBackend.
    AudioEngine();
    explicit AudioEngine(std::unique_ptr<AudioBackend> backend);
    ~AudioEngine();
    AudioEngine(const AudioEngine&) = delete;
    AudioEngine& operator=(const AudioEngine&) = delete;

    /// The engine of the current context (created on first use).
    static AudioEngine* getInstance();

    /// Replaces the back end; the volumes set so far are passed on to it.
    void setBackend(std::unique_ptr<AudioBackend> backend);
    AudioBackend& backend() { return *backend_; }
    /// The back end as a RecordingAudioBackend, or null when it is another kind.
    RecordingAudioBackend* recording();

    // ---- effects ----
    /// Plays `file` once or looped. pitch 1 is normal speed, pan -1 (left) ..
    /// 1 (right), gain 0..1 on top of the effects volume. Returns the effect's
    /// id (never 0), also when the file is missing.
    unsigned playEffect(const std::string& file, bool loop = false, float pitch = 1.0f, float pan = 0.0f,
                        float gain = 1.0f);
    /// Stops one effect; an unknown id is ignored by the back end.
    void stopEffect(unsigned id);
    void stopAllEffects();
    void pauseAllEffects();
    void resumeAllEffects();
    /// Clamped to 0..1. Default 1.
    void setEffectsVolume(float volume);
    float getEffectsVolume() const { return effectsVolume_; }

    // ---- music ----
    /// Starts `file` as background music (looped by default), replacing any.
    void playBackgroundMusic(const std::string& file, bool loop = true);
    void stopBackgroundMusic();
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    /// Clamped to 0..1. Default 1. Music at volume 0 keeps playing silently.
    void setBackgroundMusicVolume(float volume);
    float getBackgroundMusicVolume() const { return musicVolume_; }
    /// Started and neither stopped nor paused (as the back end reports).
    bool isBackgroundMusicPlaying() const;

    /// Called after every request is handed to the back end (engine thread).
    /// Replaces the previous observer; nullptr removes it.
    void setObserver(std::function<void(const AudioEvent&)> observer) { observer_ = std::move(observer); }

private:
    void notify(AudioEvent event);

    std::unique_ptr<AudioBackend> backend_;
    std::function<void(const AudioEvent&)> observer_;
    unsigned nextId_ = 1;
    float effectsVolume_ = 1, musicVolume_ = 1;
};

}  // namespace engine
