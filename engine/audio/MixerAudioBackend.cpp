/*
 * Plays effects and music through the process-wide SDL mixer. open() brings up the device and
 * undoes its steps on failure; only then is an object built, and its destructor closes the device
 * again. An effect passes canPlay() and chunkFor(), then takes the first idle channel, and owners_
 * notes which id and gain that channel carries. Finished effects are not cleared from owners_, so
 * an entry counts only while the mixer says its channel is playing. Music is separate: the flags
 * hold what was requested, music_ what is really loaded.
 */
#include "engine/audio/MixerAudioBackend.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"

namespace engine {
namespace {
constexpr const char* kTag = "audio";

// Scales 0..1 to the mixer's 0..128, so 0.5 gives 64.
int mixVolume(float v) { return int(std::lround(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME)); }
}  // namespace

std::unique_ptr<MixerAudioBackend> MixerAudioBackend::open(int channels) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        logf(LogPriority::Warn, kTag, "no sound device (%s); playing silently", SDL_GetError());
        return nullptr;
    }
    // A driver that lists no output device is not asked to open one: the sound
    // library below it would print its own errors on the console first. A
    // driver that cannot list its devices (-1) is still asked.
    if (SDL_GetNumAudioDevices(0) == 0) {
        logf(LogPriority::Warn, kTag, "no sound device (the %s driver lists none); playing silently",
             SDL_GetCurrentAudioDriver());
        // SDL counts subsystem starts, so the successful one above needs its own quit on this and
        // the later failure path.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    // Decoders that are not there only matter for files in their format.
    Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
    // Two output channels and buffers of 1024 sample frames, about 23 ms at 44.1 kHz. Larger
    // buffers would delay the start of effects.
    if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        logf(LogPriority::Warn, kTag, "sound device cannot be opened (%s); playing silently", Mix_GetError());
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    // At least 1, because the mixer takes 0 as a request to free all channels and a negative count
    // as a mere query. The constructor is private, which rules out make_unique.
    return std::unique_ptr<MixerAudioBackend>(new MixerAudioBackend(std::max(1, channels)));
}

MixerAudioBackend::MixerAudioBackend(int channels) {
    int opened = Mix_AllocateChannels(channels);
    // Sized by what the mixer really allocated, not by what was asked; channelCount() and the
    // channel loops rely on this.
    owners_.resize(size_t(std::max(0, opened)));
    Mix_Volume(-1, MIX_MAX_VOLUME);
    Mix_VolumeMusic(MIX_MAX_VOLUME);
}

// Sounds are halted before their data is freed, and chunks and music are freed while the device is
// still open.
MixerAudioBackend::~MixerAudioBackend() {
    Mix_HaltChannel(-1);
    freeMusic();
    for (auto& [path, chunk] : chunks_) Mix_FreeChunk(chunk);
    chunks_.clear();
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void MixerAudioBackend::markUnplayable(const std::string& file, const std::string& path, const std::string& reason) {
    // insert() reports whether the name is new, which keeps it to one log line per file.
    if (!unplayable_.insert(file).second) return;
    logf(LogPriority::Warn, kTag, "sound '%s'%s%s%s cannot be played (%s); silent", file.c_str(),
         path.empty() ? "" : " (", path.c_str(), path.empty() ? "" : ")", reason.c_str());
}

bool MixerAudioBackend::canPlay(const std::string& file, const std::string& path) {
    // Tested before the path, so a name once marked stays silent even if it later resolves to a
    // good file.
    if (unplayable_.count(file)) return false;
    if (path.empty()) {
        markUnplayable(file, path, "no such file");
        return false;
    }
    return true;
}

// chunks_ owns the result, and names that resolve to the same path share one chunk. A failed load
// is not cached here; the marked name stops the next attempt in canPlay().
Mix_Chunk* MixerAudioBackend::chunkFor(const std::string& file, const std::string& path) {
    auto it = chunks_.find(path);
    if (it != chunks_.end()) return it->second;
    Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
    if (!chunk) {
        markUnplayable(file, path, Mix_GetError());
        return nullptr;
    }
    chunks_[path] = chunk;
    return chunk;
}

// Effects volume 0.5 and gain 0.5 give 0.25, which is 32 of 128.
void MixerAudioBackend::applyVolume(int channel) {
    Mix_Volume(channel, mixVolume(effectsVolume_ * owners_[size_t(channel)].gain));
}

void MixerAudioBackend::playEffect(unsigned id, const std::string& file, const std::string& path, bool loop,
                                   float pitch, float pan, float gain) {
    if (!canPlay(file, path)) return;
    Mix_Chunk* chunk = chunkFor(file, path);
    if (!chunk) return;
    int channel = -1;
    for (int c = 0; c < channelCount(); ++c) {
        // A paused channel still counts as playing, so its effect is not overwritten.
        if (!Mix_Playing(c)) {
            channel = c;
            break;
        }
    }
    if (channel < 0) {
        if (!reportedBusy_)
            logf(LogPriority::Warn, kTag, "all %d sound channels busy; effect '%s' dropped", channelCount(),
                 file.c_str());
        reportedBusy_ = true;
        return;
    }
    // Volume and panning are set on the idle channel first, so the effect's
    // first samples already sound as asked.
    owners_[size_t(channel)] = {id, std::clamp(gain, 0.0f, 1.0f)};
    applyVolume(channel);
    // Panning only lowers the far side: 0.5 gives left 128 and right 255, -1 gives left 255 and
    // right 0, and 0 leaves both at 255.
    float p = std::clamp(pan, -1.0f, 1.0f);
    auto left = Uint8(std::lround(255 * (p > 0 ? 1 - p : 1.0f)));
    auto right = Uint8(std::lround(255 * (p < 0 ? 1 + p : 1.0f)));
    Mix_SetPanning(channel, left, right);
    // For effects the last argument counts extra repeats: 0 plays once, -1 loops without end.
    if (Mix_PlayChannel(channel, chunk, loop ? -1 : 0) < 0) {
        owners_[size_t(channel)] = {};
        logf(LogPriority::Warn, kTag, "effect '%s' could not start (%s)", file.c_str(), Mix_GetError());
    }
}

int MixerAudioBackend::channelOf(unsigned id) const {
    // 0 marks a channel without an owner, so it must not match as an id.
    if (id == 0) return -1;
    for (int c = 0; c < channelCount(); ++c)
        if (owners_[size_t(c)].id == id && Mix_Playing(c)) return c;
    return -1;
}

bool MixerAudioBackend::isEffectPlaying(unsigned id) const { return channelOf(id) >= 0; }

void MixerAudioBackend::stopEffect(unsigned id) {
    int c = channelOf(id);
    if (c < 0) return;
    Mix_HaltChannel(c);
    owners_[size_t(c)] = {};
}

void MixerAudioBackend::stopAllEffects() {
    Mix_HaltChannel(-1);
    std::fill(owners_.begin(), owners_.end(), Owner{});
}

void MixerAudioBackend::pauseAllEffects() { Mix_Pause(-1); }
void MixerAudioBackend::resumeAllEffects() { Mix_Resume(-1); }

void MixerAudioBackend::setEffectsVolume(float volume) {
    effectsVolume_ = std::clamp(volume, 0.0f, 1.0f);
    // Idle channels are set too, which does no harm: playEffect() sets the volume again before it
    // starts a sound.
    for (int c = 0; c < channelCount(); ++c) applyVolume(c);
}

// Leaves the flags to the callers, since playMusic() and stopMusic() need different values.
void MixerAudioBackend::freeMusic() {
    if (!music_) return;
    Mix_HaltMusic();
    Mix_FreeMusic(music_);
    music_ = nullptr;
}

void MixerAudioBackend::playMusic(const std::string& file, const std::string& path, bool loop) {
    freeMusic();
    // Set before the file is checked, so isMusicPlaying() follows the request even when the file
    // cannot be played.
    musicOn_ = true;
    musicPaused_ = false;
    musicLoop_ = loop;
    if (!canPlay(file, path)) return;
    // By contents: loading by name would take an ".mp3" name as MP3 data.
    SDL_RWops* source = SDL_RWFromFile(path.c_str(), "rb");
    // The 1 hands the source to the mixer, which closes it; it must stay open while the music
    // streams.
    music_ = source ? Mix_LoadMUS_RW(source, 1) : nullptr;
    if (!music_) {
        markUnplayable(file, path, Mix_GetError());
        return;
    }
    Mix_VolumeMusic(mixVolume(musicVolume_));
    // Unlike for effects, this argument counts plays, so once is 1.
    if (Mix_PlayMusic(music_, loop ? -1 : 1) != 0) {
        markUnplayable(file, path, Mix_GetError());
        freeMusic();
    }
}

void MixerAudioBackend::stopMusic() {
    freeMusic();
    musicOn_ = false;
    musicPaused_ = false;
}

void MixerAudioBackend::pauseMusic() {
    if (!musicOn_) return;
    musicPaused_ = true;
    // The flag alone is enough when the requested file could not be loaded.
    if (music_) Mix_PauseMusic();
}

void MixerAudioBackend::resumeMusic() {
    musicPaused_ = false;
    if (music_) Mix_ResumeMusic();
}

void MixerAudioBackend::setMusicVolume(float volume) {
    musicVolume_ = std::clamp(volume, 0.0f, 1.0f);
    Mix_VolumeMusic(mixVolume(musicVolume_));
}

bool MixerAudioBackend::isMusicPlaying() const {
    if (!musicOn_ || musicPaused_) return false;
    // A piece played once is over when the mixer has finished it.
    if (music_ && !musicLoop_) return Mix_PlayingMusic() != 0;
    return true;
}

}  // namespace engine
