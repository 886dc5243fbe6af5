/*
 * Starts AnimalTurn on a node and checks which animal sound falls on each 6.0 s beat. A test marks
 * its place in the audio log, starts the turns, advances the world and compares the files played
 * since the mark. The turns repeat as actions of the node they were started on, so stopping that
 * node's actions ends them.
 */
#include "game/kit/AnimalTurn.h"

#include <gtest/gtest.h>

#include "engine/action/Actions.h"

#include "game/kit/turns/TestStage.h"

namespace {

class AnimalTurnTest : public TestStage {
protected:
    /// The sounds of the first `turns` turns from the start, "" for a silent
    /// one, each checked to fall on its 6.0 s beat (within one frame).
    std::vector<std::string> turnsOf(AnimalTurn& turn, int turns, engine::Node* carrier) {
        // Both are taken before the start because the first turn sounds at once: it belongs after
        // the mark and counts as beat 0.
        size_t mark = audioMark();
        double start = now();
        turn.start(carrier, music);
        // Five turns run for 24.5 s, past the beat at 24 s but short of the one at 30 s.
        world.advance(6.0 * (turns - 1) + 0.5);
        std::vector<std::string> heard(turns);
        for (const Played& p : playedSince(mark)) {
            double beat = (p.time - start) / 6.0;
            // Rounds to the nearest beat: a sound at 12.03 s gives 2.005, so k is 2. One between
            // beats fails the check below.
            int k = static_cast<int>(beat + 0.5);
            EXPECT_NEAR(beat * 6.0, k * 6.0, GameContext::kFrame * 1.5)
                << p.file << " off its beat";
            if (k >= 0 && k < turns) heard[k] = p.file;
        }
        return heard;
    }
};

constexpr const char* kUnicorn = "animalSounds/unicorn.mp3";
constexpr const char* kLlama = "animalSounds/llma.mp3";
constexpr const char* kPanda = "animalSounds/panda.mp3";

TEST_F(AnimalTurnTest, TurnsStartAtTheStoredPatientAndGoRound) {
    struct Case {
        int stored;
        std::vector<std::string> heard;
    };
    const Case cases[] = {
        {0, {"", kUnicorn, kLlama, kPanda, kUnicorn}},   // no patient chosen yet: a silent first turn
        {1, {kUnicorn, kLlama, kPanda, kUnicorn, kLlama}},
        {3, {kPanda, kUnicorn, kLlama, kPanda, kUnicorn}},
        {9, {"", kUnicorn, kLlama, kPanda, kUnicorn}},   // a damaged store counts as no choice
        {-4, {"", kUnicorn, kLlama, kPanda, kUnicorn}},
    };
    // Each case has a carrier of its own, so the turns of one case cannot sound in the next.
    for (const Case& c : cases) {
        engine::Node* carrier = engine::Node::create();
        layer->addChild(carrier);
        AnimalTurn turn(2, c.stored);
        EXPECT_EQ(turnsOf(turn, 5, carrier), c.heard) << "stored " << c.stored;
        carrier->removeFromParent();
    }
}

TEST_F(AnimalTurnTest, EachAreaHasItsOwnPatientsAndAreaOneNone) {
    AnimalTurn quiet(1, 2);
    EXPECT_EQ(turnsOf(quiet, 3, layer), (std::vector<std::string>{"", "", ""}));
    // Patients count from 1, so stored 2 starts with the pig, and the third turn wraps round to
    // the cow.
    AnimalTurn area4(4, 2);
    EXPECT_EQ(turnsOf(area4, 3, layer),
              (std::vector<std::string>{"animalSounds/pig.mp3", "animalSounds/sheep.mp3", "animalSounds/cow.mp3"}));
}

TEST_F(AnimalTurnTest, AdvancesOnlyAfterThePauseAndAStartAgainDoesNotDoubleTheTurns) {
    AnimalTurn turn(3, 1);
    turn.start(layer, music);
    world.advance(3.0);
    EXPECT_EQ(turn.counter(), 1) << "the counter moves on after the 6.0 s pause, not with the sound";
    size_t mark = audioMark();
    // The counter is still 1, so the hippo sounds again at once. A first repetition left running
    // would add a third sound 3 s later.
    turn.start(layer, music);
    world.advance(6.0 + 0.5);
    auto played = playedSince(mark);
    ASSERT_EQ(played.size(), 2u) << "one repetition on the carrier, not two";
    EXPECT_EQ(played[0].file, "animalSounds/hippo.mp3");
    EXPECT_EQ(played[1].file, "animalSounds/lion.mp3");
}

TEST_F(AnimalTurnTest, TheTurnsEndWithTheirCarriersActionsAndSpareOtherTags) {
    AnimalTurn turn(2, 1);
    turn.start(layer, music);
    layer->runAction(engine::Sequence::create({engine::DelayTime::create(10)}))->setTag(1);
    layer->stopAllActionsByTag(1);
    world.advance(6.0 + 0.5);
    EXPECT_EQ(playedSince(0).size(), 2u);
    layer->stopAllActions();
    size_t mark = audioMark();
    world.advance(6.0 * 2);
    EXPECT_TRUE(playedSince(mark).empty());
}

TEST_F(AnimalTurnTest, TheFollowingVariantPlaysWhoeverIsOnStageAtEachBeat) {
    int onStage = 1;
    AnimalTurn ambience(2, 0);
    size_t mark = audioMark();
    // The function is asked at each beat, at 0, 6, 12 and 18 s; the changes at 1, 7 and 13 s fall
    // between beats.
    ambience.startFollowing(layer, music, [&] { return onStage; });
    world.advance(1.0);
    onStage = 3;
    world.advance(6.0);
    onStage = 0;  // out of range: silent
    world.advance(6.0);
    onStage = 2;
    world.advance(6.0);
    std::vector<std::string> files;
    for (const Played& p : playedSince(mark)) files.push_back(p.file);
    EXPECT_EQ(files, (std::vector<std::string>{kUnicorn, kPanda, kLlama}));
}

}  // namespace
