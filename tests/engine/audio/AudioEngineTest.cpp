/*
 * Checks the audio engine through a recording backend, which lists each request as an event and
 * can tell what is playing. SetUp writes two tiny files and makes their folder a search path, so a
 * bare name such as pick.mp3 resolves to a full path. Time comes from director ticks: it stamps
 * the events and ends effects of known length, so the tests move it on by hand.
 */
#include <gtest/gtest.h>

#include "../platform/TestKit.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Context.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/Director.h"

using namespace engine;

namespace {

class AudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The content does not matter, as the tests only need the files to be found; a sound's
        // length is set by hand with setDuration.
        dir.write("sounds/pick.mp3", "x");
        dir.write("sounds/selection.mp3", "x");
        ctx.service<FileUtils>().setResourceRoot(dir.path);
        ctx.service<FileUtils>().addSearchPath("sounds");
    }
    void advance(float seconds) {
        // Adding 0.5 before the cut rounds to whole ticks: 0.5 s gives 15.5 and so 15 ticks, and a
        // product slightly below 15 would not lose one.
        for (int i = 0; i < static_cast<int>(seconds * 30 + 0.5f); ++i) ctx.director().tick(1.0f / 30);
    }
    AudioEngine& audio() { return ctx.service<AudioEngine>(); }
    // The pointer is used unchecked, so this needs an engine that runs on the recording backend.
    RecordingAudioBackend& rec() { return *audio().recording(); }

    // Declared before ctx and so destroyed after it: the directory object outlives the services
    // that use its path.
    TempDir dir;
    Context ctx;
};

TEST_F(AudioTest, RequestsAreRecordedWithGameTimeAndResolvedFiles) {
    advance(1.0f);
    unsigned id = audio().playEffect("pick.mp3", true, 1.0f, 0.0f, 0.5f);
    // Created after the first request, so it catches only the lines that come from the missing
    // sound.
    LogCapture logs;
    unsigned missing = audio().playEffect("sounds/cry.mp3");
    EXPECT_NE(id, 0u);
    EXPECT_NE(missing, id);
    EXPECT_EQ(logs.count("sounds/cry.mp3"), 1u) << "a missing sound is named in one line";

    ASSERT_EQ(rec().events().size(), 2u);
    const AudioEvent& first = rec().events()[0];
    EXPECT_EQ(first.kind, AudioEvent::Kind::PlayEffect);
    EXPECT_NEAR(first.time, 1.0, 1e-6);
    EXPECT_EQ(first.path, dir / "sounds/pick.mp3");
    EXPECT_TRUE(first.loop);
    EXPECT_EQ(first.gain, 0.5f);
    EXPECT_EQ(rec().events()[1].path, "") << "still recorded, so tests see what the game asked for";
    // These are the names as the game passed them, while path holds the resolved file.
    EXPECT_EQ(rec().playedFiles(), (std::vector<std::string>{"pick.mp3", "sounds/cry.mp3"}));
}

TEST_F(AudioTest, WhatPlaysNow) {
    // Neither cry.mp3 nor drag.mp3 is on disk: what counts as playing follows the requests, not
    // the files found.
    unsigned cry = audio().playEffect("cry.mp3", true);
    audio().playEffect("drag.mp3", true);
    // In seconds, and set before the sound is asked for; the advance by 0.5 s further down then
    // ends it.
    rec().setDuration("selection.mp3", 0.5);
    audio().playEffect("selection.mp3");
    audio().playEffect("pick.mp3");  // unknown length: over at once
    EXPECT_TRUE(rec().isPlaying("cry.mp3"));
    EXPECT_TRUE(rec().isPlaying("selection.mp3"));
    EXPECT_FALSE(rec().isPlaying("pick.mp3"));

    audio().stopEffect(cry);
    audio().stopEffect(9999);  // unknown: ignored
    EXPECT_FALSE(rec().isPlaying("cry.mp3"));
    EXPECT_TRUE(rec().isPlaying("drag.mp3"));
    advance(0.5f);
    EXPECT_FALSE(rec().isPlaying("selection.mp3"));
    audio().stopAllEffects();
    audio().playEffect("sounds/selection.mp3");  // a leave sequence: stop all, then the selection sound
    EXPECT_EQ(rec().playingEffects().size(), 0u);
    EXPECT_EQ(rec().events().back().file, "sounds/selection.mp3");
}

TEST_F(AudioTest, MusicStateAndClampedVolumes) {
    EXPECT_FALSE(audio().isBackgroundMusicPlaying());
    // No loop argument is given, so the check of musicLoops() below shows that music loops by
    // default.
    audio().playBackgroundMusic("bg.mp3");
    EXPECT_TRUE(audio().isBackgroundMusicPlaying());
    EXPECT_TRUE(rec().musicLoops());
    audio().pauseBackgroundMusic();
    EXPECT_FALSE(audio().isBackgroundMusicPlaying());
    audio().resumeBackgroundMusic();
    audio().setBackgroundMusicVolume(0.0f);  // the sound switch: playing, silent
    EXPECT_TRUE(audio().isBackgroundMusicPlaying());
    audio().stopBackgroundMusic();
    EXPECT_FALSE(audio().isBackgroundMusicPlaying());

    // Values outside 0 to 1 are cut to the nearer end, both in what the engine reports and in what
    // reaches the backend.
    audio().setBackgroundMusicVolume(1.5f);
    audio().setEffectsVolume(-1.0f);
    EXPECT_EQ(audio().getBackgroundMusicVolume(), 1.0f);
    EXPECT_EQ(audio().getEffectsVolume(), 0.0f);
    EXPECT_EQ(rec().musicVolume(), 1.0f);
    EXPECT_EQ(rec().effectsVolume(), 0.0f);
}

TEST_F(AudioTest, TheObserverHearsEveryRequest) {
    std::vector<std::string> heard;
    // Joins name and file with a space, so a request without a file leaves the space at the end,
    // as in "stopAllEffects ".
    audio().setObserver([&](const AudioEvent& e) { heard.push_back(std::string(audioEventName(e.kind)) + " " + e.file); });
    audio().playEffect("pick.mp3");
    audio().stopAllEffects();
    audio().playBackgroundMusic("bg.mp3", false);
    audio().setBackgroundMusicVolume(0.0f);
    EXPECT_EQ(heard, (std::vector<std::string>{"playEffect pick.mp3", "stopAllEffects ", "playMusic bg.mp3",
                                                 "musicVolume "}));
}

}  // namespace
