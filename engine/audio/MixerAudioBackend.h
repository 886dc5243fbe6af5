#pragma once
// An audio back end that plays through SDL2_mixer on the machine's sound
// device: what the desktop host installs in the AudioEngine.
//
// Effects are loaded whole on first use and kept by file for the back end's
// life; music streams from its file. The format is told from a file's
// contents, not its name, so a WAV picture of a sound under an ".mp3" name
// plays. A file that cannot be played (missing, a placeholder, an unknown
// format) is silent: one log line per file names it and the reason, and
// every later request of it is silently ignored. Nothing here crashes on a
// bad file.
//
// Effects: each plays on a mixer channel of its own, at the effects volume
// times its gain, panned by `pan`. Pitch is not supported by the mixer and is
// ignored. An effect that finds every channel busy is dropped (logged once).
// Stopping an id whose effect is over is ignored, even when its channel now
// plays a newer effect.
//
// Music: one piece at a time, looped or played once, at the music volume.
// isMusicPlaying() answers as the request stands (started and neither
// stopped nor paused), also for a file that could not be played; a piece
// played once counts as over when it has ended.
//
// One back end at a time per process (the mixer is the process's); engine
// thread only.
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/audio/AudioBackend.h"

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

namespace engine {

class MixerAudioBackend : public AudioBackend {
public:
    /// Mixer channels opened by default, so many effects can sound at once.
    static constexpr int kDefaultChannels = 32;

    /// Opens the default sound device (44.1 kHz stereo) with `channels`
    /// mixer channels (at least 1). Null, and one log line with the reason,
    /// when there is no device or it cannot be opened: the caller plays
    /// silently (a RecordingAudioBackend). A sound driver that lists no output
    /// device is not asked to open one, so nothing else reaches the console.
    static std::unique_ptr<MixerAudioBackend> open(int channels = kDefaultChannels);
    /// Halts every sound, frees what was loaded and closes the device.
    ~MixerAudioBackend() override;
    MixerAudioBackend(const MixerAudioBackend&) = delete;
    MixerAudioBackend& operator=(const MixerAudioBackend&) = delete;

    void playEffect(unsigned id, const std::string& file, const std::string& path, bool loop, float pitch,
                    float pan, float gain) override;
    void stopEffect(unsigned id) override;
    void stopAllEffects() override;
    void pauseAllEffects() override;
    void resumeAllEffects() override;
    void setEffectsVolume(float volume) override;
    void playMusic(const std::string& file, const std::string& path, bool loop) override;
    void stopMusic() override;
    void pauseMusic() override;
    void resumeMusic() override;
    void setMusicVolume(float volume) override;
    bool isMusicPlaying() const override;

    /// Whether effect `id` still sounds (paused counts); false for unknown ids.
    bool isEffectPlaying(unsigned id) const;
    /// The mixer channel of effect `id` while it sounds, else -1.
    int channelOf(unsigned id) const;
    /// Files found unplayable so far (the names the game gave).
    const std::set<std::string>& unplayableFiles() const { return unplayable_; }
    int channelCount() const { return int(owners_.size()); }

private:
    explicit MixerAudioBackend(int channels);
    Mix_Chunk* chunkFor(const std::string& file, const std::string& path);
    bool canPlay(const std::string& file, const std::string& path);
    void markUnplayable(const std::string& file, const std::string& path, const std::string& reason);
    void applyVolume(int channel);
    void freeMusic();

    struct Owner {
        unsigned id = 0;  // 0: the channel plays nothing of ours
        float gain = 1;
    };
    std::vector<Owner> owners_;  // by channel
    std::map<std::string, Mix_Chunk*> chunks_;  // by path
    std::set<std::string> unplayable_;
    bool reportedBusy_ = false;
    float effectsVolume_ = 1, musicVolume_ = 1;
    Mix_Music* music_ = nullptr;
    bool musicOn_ = false, musicPaused_ = false, musicLoop_ = false;
};

}  // namespace engine
