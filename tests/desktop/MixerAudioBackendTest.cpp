// The mixer back end on SDL's dummy sound device (it mixes in real time and
// plays nowhere): channels per effect, volumes, and silence for bad files.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_mixer.h>
#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/audio/MixerAudioBackend.h"
#include "engine/base/Log.h"
#include "TempDir.h"

namespace {

// A mono 16-bit WAV of a sine tone.
void writeTone(const std::string& path, double seconds) {
    // Two seconds give 44100 samples, or 88200 bytes of data at two bytes each.
    const int rate = 22050, samples = int(rate * seconds);
    std::vector<int16_t> pcm(static_cast<size_t>(samples));
    for (int i = 0; i < samples; ++i) pcm[size_t(i)] = int16_t(8000 * std::sin(i * 2 * M_PI * 440 / rate));
    // These write the bytes in the machine's own order, and WAV fields are little-endian, so the
    // helper relies on a little-endian host.
    auto u32 = [](std::ofstream& o, uint32_t v) { o.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [](std::ofstream& o, uint16_t v) { o.write(reinterpret_cast<const char*>(&v), 2); };
    std::ofstream o(path, std::ios::binary);
    uint32_t data = uint32_t(samples * 2);
    o.write("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 4 for "WAVE", 24 for the format chunk and 8
    // for the data header make 36. The two-second tone gets 88236.
    u32(o, 36 + data);
    o.write("WAVEfmt ", 8);
    // The format chunk is 16 bytes long: PCM, one channel, the sample rate, bytes per second,
    // bytes per sample frame and bits per sample, in that order.
    u32(o, 16);
    u16(o, 1);
    u16(o, 1);
    u32(o, rate);
    u32(o, rate * 2);
    u16(o, 2);
    u16(o, 16);
    o.write("data", 4);
    u32(o, data);
    o.write(reinterpret_cast<const char*>(pcm.data()), data);
}

// Opens a four-channel mixer on the dummy device and collects the log lines, so that the cases can
// check both what plays and what is reported.
class MixerTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        ASSERT_FALSE(dir.empty());
        // A tone under an ".mp3" name, as the placeholder generator writes them.
        tone = dir + "tone.mp3";
        writeTone(tone, 2.0);
        // Installed before the mixer opens so that lines logged during opening are collected too.
        engine::setLogSink([this](const engine::LogRecord& r) { lines.push_back(r.line); }, true);
        mixer = engine::MixerAudioBackend::open(4);
        ASSERT_NE(mixer, nullptr) << "the dummy device opens";
    }
    void TearDown() override {
        // The mixer goes first, while the sink is still there for anything it logs on closing. The
        // sink refers to this fixture and so must be removed before the fixture dies.
        mixer.reset();
        engine::setLogSink(nullptr);
    }
    // Counts lines, not occurrences: each comparison adds 0 or 1. The quotes keep a name from
    // matching as the tail of a longer one.
    int linesNaming(const std::string& file) const {
        int n = 0;
        for (const std::string& l : lines) n += l.find("'" + file + "'") != std::string::npos;
        return n;
    }

    TempDir folder;
    // A reference into folder, so folder has to stay declared above it.
    const std::string& dir = folder.path;
    std::string tone;
    std::vector<std::string> lines;
    std::unique_ptr<engine::MixerAudioBackend> mixer;
};

}  // namespace

// Effect ids outlive their channels. Once id 2 has taken over the channel of id 1, stopping id 1
// again, or the never-used id 77, must not touch it.
TEST_F(MixerTest, EachEffectHasAChannelAndStoppingAnOldIdSparesTheEffectNowOnIt) {
    mixer->playEffect(1, "a.mp3", tone, true, 1, 0, 1);
    int channel = mixer->channelOf(1);
    ASSERT_GE(channel, 0);
    EXPECT_TRUE(Mix_Playing(channel));
    mixer->stopEffect(1);
    EXPECT_FALSE(mixer->isEffectPlaying(1));

    mixer->playEffect(2, "b.mp3", tone, true, 1, 0, 1);
    ASSERT_EQ(mixer->channelOf(2), channel) << "the freed channel is taken again";
    mixer->stopEffect(1);
    mixer->stopEffect(77);
    EXPECT_TRUE(mixer->isEffectPlaying(2));

    mixer->pauseAllEffects();
    EXPECT_TRUE(Mix_Paused(channel));
    EXPECT_TRUE(mixer->isEffectPlaying(2)) << "paused still counts";
    mixer->resumeAllEffects();
    EXPECT_FALSE(Mix_Paused(channel));
    mixer->stopAllEffects();
    EXPECT_FALSE(mixer->isEffectPlaying(2));
}

TEST_F(MixerTest, AFullMixerDropsTheEffectAndSaysSoOnce) {
    // The effects loop, so no channel frees itself meanwhile: ids 1 to 4 fill the mixer, and 5 and
    // 6 are both dropped but share a single "busy" line.
    for (unsigned id = 1; id <= 6; ++id) mixer->playEffect(id, "loop.mp3", tone, true, 1, 0, 1);
    for (unsigned id = 1; id <= 4; ++id) EXPECT_TRUE(mixer->isEffectPlaying(id)) << id;
    EXPECT_FALSE(mixer->isEffectPlaying(5));
    EXPECT_FALSE(mixer->isEffectPlaying(6));
    int busy = 0;
    for (const std::string& l : lines) busy += l.find("busy") != std::string::npos;
    EXPECT_EQ(busy, 1);
}

// SDL_mixer volumes run from 0 to 128, and passing -1 reads one without changing it. With the
// effects volume at 0.5, gains of 0.5 and 1 give 128 * 0.25 = 32 and 128 * 0.5 = 64.
TEST_F(MixerTest, VolumesAreTheEffectsVolumeTimesTheGainAndTheMusicVolume) {
    mixer->setEffectsVolume(0.5f);
    mixer->playEffect(1, "a.mp3", tone, true, 1, 0, 0.5f);
    mixer->playEffect(2, "b.mp3", tone, true, 1, -1, 1.0f);
    int a = mixer->channelOf(1), b = mixer->channelOf(2);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    EXPECT_EQ(Mix_Volume(a, -1), 32);
    EXPECT_EQ(Mix_Volume(b, -1), 64);
    // The gain of each effect must be remembered while it plays: at full effects volume the first
    // becomes 128 * 0.5 = 64, not 128.
    mixer->setEffectsVolume(1.0f);
    EXPECT_EQ(Mix_Volume(a, -1), 64) << "a playing effect follows the new volume";
    EXPECT_EQ(Mix_Volume(b, -1), 128);
    mixer->setEffectsVolume(7.0f);
    EXPECT_EQ(Mix_Volume(b, -1), 128) << "clamped to 1";

    mixer->playMusic("theme.mp3", tone, true);
    mixer->setMusicVolume(0.25f);
    EXPECT_EQ(Mix_VolumeMusic(-1), 32);
    EXPECT_TRUE(Mix_PlayingMusic()) << "a tone under an .mp3 name plays as music too";
    EXPECT_TRUE(mixer->isMusicPlaying());
    EXPECT_TRUE(mixer->unplayableFiles().empty());
    mixer->pauseMusic();
    // Unlike a paused effect, which still counts as playing, paused music does not.
    EXPECT_FALSE(mixer->isMusicPlaying());
    mixer->resumeMusic();
    EXPECT_TRUE(mixer->isMusicPlaying());
    mixer->stopMusic();
    EXPECT_FALSE(mixer->isMusicPlaying());
    EXPECT_FALSE(Mix_PlayingMusic());
}

// Covers an empty path, a file with the wrong content, an empty file and a path where no file
// exists. None may produce sound or stop the mixer from playing later effects.
TEST_F(MixerTest, AFileThatCannotBePlayedIsSilentWithOneLineNamingIt) {
    std::ofstream(dir + "text.mp3") << "not a sound at all\n";
    std::ofstream(dir + "empty.mp3").close();
    const struct {
        const char* file;
        std::string path;
    } cases[] = {
        {"missing.mp3", ""},
        {"text.mp3", dir + "text.mp3"},
        {"empty.mp3", dir + "empty.mp3"},
        {"gone.mp3", dir + "gone.mp3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // Each file is asked for four times, twice as an effect and twice as music, yet only one
        // line may name it.
        for (int twice = 0; twice < 2; ++twice) {
            mixer->playEffect(10, c.file, c.path, false, 1, 0, 1);
            mixer->playMusic(c.file, c.path, true);
        }
        EXPECT_FALSE(mixer->isEffectPlaying(10));
        EXPECT_FALSE(Mix_PlayingMusic());
        // isMusicPlaying() answers for what was requested, while Mix_PlayingMusic() tells whether
        // sound is really running; here the two differ.
        EXPECT_TRUE(mixer->isMusicPlaying()) << "the request stands, as the game asked";
        EXPECT_EQ(linesNaming(c.file), 1);
        EXPECT_EQ(mixer->unplayableFiles().count(c.file), 1u);
    }
    mixer->playEffect(11, "tone.mp3", tone, true, 1, 0, 1);
    EXPECT_TRUE(mixer->isEffectPlaying(11)) << "a good file still plays after bad ones";
}

TEST(MixerDevice, WithoutASoundDeviceOpenSaysSoAndGivesNothing) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    std::vector<std::string> lines;
    engine::setLogSink([&](const engine::LogRecord& r) { lines.push_back(r.line); }, true);
    std::unique_ptr<engine::MixerAudioBackend> mixer = engine::MixerAudioBackend::open();
    // The sink refers to the local vector, so it is removed before an assertion can leave the
    // test.
    engine::setLogSink(nullptr);
    EXPECT_EQ(mixer, nullptr);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("silently"), std::string::npos) << lines[0];
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u) << "nothing is left open";
}

// A sound library that finds no device may print its own errors before SDL
// reports the failure; the back end asks for no device its driver does not
// list, so the console gets its one line and nothing else. ALSA, given a
// configuration with no card in it, is such a driver on any machine.
TEST(MixerDevice, ADriverThatListsNoDeviceLeavesOneLineAndNothingOnTheConsole) {
    bool haveAlsa = false;
    for (int i = 0; i < SDL_GetNumAudioDrivers(); ++i) haveAlsa |= std::string(SDL_GetAudioDriver(i)) == "alsa";
    if (!haveAlsa) GTEST_SKIP() << "SDL was built without its ALSA driver";
    TempDir folder;
    ASSERT_FALSE(folder.path.empty());
    const std::string config = folder.path + "asound.conf", console = folder.path + "stderr";
    std::ofstream(config) << "# no cards\n";
    setenv("SDL_AUDIODRIVER", "alsa", 1);
    // Replaces ALSA's usual configuration with the file above, which holds only a comment and so
    // defines no card.
    setenv("ALSA_CONFIG_PATH", config.c_str(), 1);

    std::vector<std::string> lines;
    engine::setLogSink([&](const engine::LogRecord& r) { lines.push_back(r.line); }, true);
    // Pushes out text buffered so far, so that it reaches the real console and not the file
    // checked below.
    std::fflush(stderr);
    // Redirecting the descriptor itself also catches what a C library prints directly. The
    // duplicate kept here is what restores the console afterwards.
    int saved = ::dup(STDERR_FILENO);
    int file = ::open(console.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(file, 0);
    ::dup2(file, STDERR_FILENO);
    std::unique_ptr<engine::MixerAudioBackend> mixer = engine::MixerAudioBackend::open();
    // Flushed while the descriptor still points at the file; otherwise buffered output would slip
    // past the check.
    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    ::close(file);
    engine::setLogSink(nullptr);

    EXPECT_EQ(mixer, nullptr);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("no sound device"), std::string::npos) << lines[0];
    std::ifstream printed(console);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(printed), {}), "");
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u) << "nothing is left open";
}
