#pragma once
// What the AudioEngine plays sound with. The engine does the book-keeping (ids,
// volumes, file resolution) and hands each request to its back end; hosts plug
// in a real one (the desktop host's mixer), tests and the headless host use
// RecordingAudioBackend.
//
// All calls come from the engine thread. `path` is the resolved file ("" when
// the file was not found: the request still arrives, so the recording shows
// what the game asked for); `file` is the name the game gave.
#include <map>
#include <string>
#include <vector>

namespace engine {

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    /// Starts effect `id` (ids are unique per engine, never 0).
    virtual void playEffect(unsigned id, const std::string& file, const std::string& path, bool loop,
                            float pitch, float pan, float gain) = 0;
    /// Stops one effect; an id that is unknown or already over is ignored.
    virtual void stopEffect(unsigned id) = 0;
    virtual void stopAllEffects() = 0;
    virtual void pauseAllEffects() = 0;
    virtual void resumeAllEffects() = 0;
    /// Volume 0..1 applied to every effect.
    virtual void setEffectsVolume(float volume) = 0;
    /// Starts the music, replacing any music that plays.
    virtual void playMusic(const std::string& file, const std::string& path, bool loop) = 0;
    virtual void stopMusic() = 0;
    virtual void pauseMusic() = 0;
    virtual void resumeMusic() = 0;
    /// Volume 0..1 of the music.
    virtual void setMusicVolume(float volume) = 0;
    /// True while music is started and neither stopped nor paused.
    virtual bool isMusicPlaying() const = 0;
};

/// One request, as the recording back end and the engine's observer see it.
struct AudioEvent {
    enum class Kind {
        PlayEffect, StopEffect, StopAllEffects, PauseAllEffects, ResumeAllEffects, EffectsVolume,
        PlayMusic, StopMusic, PauseMusic, ResumeMusic, MusicVolume,
    };
    Kind kind = Kind::PlayEffect;
    double time = 0;        // Director::getTime() when asked
    unsigned id = 0;        // PlayEffect, StopEffect
    std::string file{};     // PlayEffect, PlayMusic: the name the game gave
    std::string path{};     // the resolved file, "" when missing
    bool loop = false;
    float pitch = 1, pan = 0, gain = 1;
    float volume = 0;       // EffectsVolume, MusicVolume
};
/// Short name of a kind ("playEffect", "stopAllEffects", "musicVolume", ...).
const char* audioEventName(AudioEvent::Kind kind);

/// A back end that plays nothing and records everything, with the director's
/// game time. One-shot effects have no length unless told one (setDuration):
/// an unknown length counts as over at once.
class RecordingAudioBackend : public AudioBackend {
public:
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

    /// Every request so far, in order.
    const std::vector<AudioEvent>& events() const { return events_; }
    /// The files of every effect started, in order (the names the game gave).
    std::vector<std::string> playedFiles() const;
    /// True when an effect of `file` plays now: looped and not stopped, or
    /// one-shot, not stopped and its duration not over. Paused effects count.
    bool isPlaying(const std::string& file) const;
    /// Effects that play now (see isPlaying), by id.
    std::vector<unsigned> playingEffects() const;
    /// The music file last started ("" when none) and whether it loops.
    const std::string& musicFile() const { return musicFile_; }
    bool musicLoops() const { return musicLoop_; }
    float effectsVolume() const { return effectsVolume_; }
    float musicVolume() const { return musicVolume_; }
    /// Length in seconds of a one-shot effect of `file` (default: 0).
    void setDuration(const std::string& file, double seconds) { durations_[file] = seconds; }
    /// Forgets the recorded requests (the current state stays).
    void clearEvents() { events_.clear(); }

private:
    struct Playing {
        unsigned id;
        std::string file;
        bool loop;
        double start;
    };
    bool isActive(const Playing& p, double now) const;
    AudioEvent& record(AudioEvent::Kind kind);

    std::vector<AudioEvent> events_;
    std::vector<Playing> playing_;
    std::map<std::string, double> durations_;
    std::string musicFile_;
    bool musicLoop_ = false;
    bool musicOn_ = false;
    bool musicPaused_ = false;
    float effectsVolume_ = 1, musicVolume_ = 1;
};

}  // namespace engine
