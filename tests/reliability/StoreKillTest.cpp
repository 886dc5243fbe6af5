// The settings store under SIGKILL: a child process writes bursts of settings
// (and flushes now and then), telling the parent after each set has returned;
// the parent kills it at a chosen point and opens the store. Every value whose
// set returned is there, no value is torn or from nowhere, and the file is
// never taken for damaged. Rounds run on one file, so each child starts on
// what the last kill left.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "engine/platform/TestKit.h"
#include "engine/storage/UserStore.h"

namespace {

constexpr int kSlots = 24;         // keys rewritten over and over
constexpr int kPerRound = 1 << 20; // write numbers of round r start at r * kPerRound

std::string intKey(int slot) { return "slot" + std::to_string(slot); }
std::string textKey(int slot) { return "text" + std::to_string(slot); }
// A text whose every byte follows from its number, of varying length (up to
// a few pages, so a write spans pages of the log).
std::string textOf(int n) {
    std::string s = std::to_string(n) + ":";
    s.resize(s.size() + size_t(n % 97) * 53, char('a' + n % 26));
    return s;
}

// Writes number n: the int slot n % kSlots gets n, every third write also its
// text slot, every 16th a double; `flushEvery` > 0 flushes after that many.
void writeOne(engine::UserStore& store, int n, int flushEvery) {
    int slot = n % kSlots;
    store.setIntegerForKey(intKey(slot), n);
    if (n % 3 == 0) store.setStringForKey(textKey(slot), textOf(n));
    if (n % 16 == 0) store.setDoubleForKey("elapsed", n / 8.0);
    if (flushEvery > 0 && n % flushEvery == 0) store.flush();
}

// The child: writes from `first` on, reporting each finished write on `fd`,
// until killed.
[[noreturn]] void writeUntilKilled(const std::string& path, int first, int flushEvery, int fd) {
    engine::UserStore store(path);
    for (int n = first; n < first + kPerRound; ++n) {
        writeOne(store, n, flushEvery);
        if (::write(fd, &n, sizeof n) != sizeof n) _exit(3);
    }
    _exit(2);  // never killed: the parent reports it
}

class StoreKill : public ::testing::Test {
protected:
    TempDir dir;
    std::string path = dir / "UserStore.sqlite";
    // The last write whose set returned, per int slot and text slot (-1: none yet).
    std::vector<int> lastInt = std::vector<int>(kSlots, -1);
    std::vector<int> lastText = std::vector<int>(kSlots, -1);

    /// Runs a child from `first`, kills it once `killAfter` writes have been
    /// reported, and returns the highest write reported (all reports read).
    int runAndKill(int first, int killAfter, int flushEvery) {
        int fds[2];
        EXPECT_EQ(::pipe(fds), 0);
        pid_t child = ::fork();
        if (child == 0) {
            ::close(fds[0]);
            writeUntilKilled(path, first, flushEvery, fds[1]);
        }
        ::close(fds[1]);
        int n = -1, last = -1, seen = 0;
        while (seen < killAfter && ::read(fds[0], &n, sizeof n) == sizeof n) last = n, ++seen;
        ::kill(child, SIGKILL);
        while (::read(fds[0], &n, sizeof n) == sizeof n) last = n;  // reports already on their way count too
        ::close(fds[0]);
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the writer ended by itself (status " << status << ") after " << seen << " writes";
        return last;
    }

    void noteReported(int first, int last) {
        for (int n = first; n <= last; ++n) {
            lastInt[size_t(n % kSlots)] = n;
            if (n % 3 == 0) lastText[size_t(n % kSlots)] = n;
        }
    }

    /// Opens the store as the next launch does and checks every slot: at least
    /// the last reported write, at most one write past the last report.
    void expectEveryReportedValue(int lastReported, const std::string& round) {
        LogCapture logs;
        engine::UserStore store(path);
        for (int slot = 0; slot < kSlots; ++slot) {
            SCOPED_TRACE(round + ", slot " + std::to_string(slot));
            int v = store.getIntegerForKey(intKey(slot), -1);
            EXPECT_GE(v, lastInt[size_t(slot)]) << "a value whose set returned was lost";
            EXPECT_LE(v, lastReported + 1) << "a value never written";
            if (v >= 0) {
                EXPECT_EQ(v % kSlots, slot) << "a value from nowhere";
            }
            std::string text = store.getStringForKey(textKey(slot), "");
            if (lastText[size_t(slot)] >= 0 || !text.empty()) {
                int t = std::atoi(text.c_str());
                EXPECT_EQ(text, textOf(t)) << "a torn text";
                EXPECT_GE(t, lastText[size_t(slot)]) << "a text whose set returned was lost";
                EXPECT_LE(t, lastReported + 1) << "a text never written";
            }
        }
        EXPECT_EQ(logs.count("damaged"), 0u) << "a killed writer left the store looking damaged";
        for (const auto& e : std::filesystem::directory_iterator(dir.path))
            EXPECT_EQ(e.path().filename().string().find(".damaged-"), std::string::npos) << e.path();
    }
};

TEST_F(StoreKill, EveryValueWhoseSetReturnedSurvivesAKillAtAnyPoint) {
    struct Round {
        int killAfter;   // writes reported before the kill
        int flushEvery;  // 0: never flushes
    };
    // Early kills land while the file is being made; flushing rounds kill
    // during checkpoints as well as commits.
    std::vector<Round> rounds = {{1, 0}, {2, 1}, {40, 0}, {300, 7}, {1200, 0}, {1500, 50}, {600, 1}};
    std::mt19937 random(20240611);
    for (int i = 0; i < 5; ++i)
        rounds.push_back({int(random() % 2000) + 1, int(random() % 3) == 0 ? 0 : int(random() % 64) + 1});

    int round = 0;
    for (const Round& r : rounds) {
        const int first = round * kPerRound;
        const std::string name = "round " + std::to_string(round) + " (kill after " + std::to_string(r.killAfter) +
                                 ", flush every " + std::to_string(r.flushEvery) + ")";
        const int last = runAndKill(first, r.killAfter, r.flushEvery);
        ASSERT_GE(last, first + r.killAfter - 1) << name;
        noteReported(first, last);
        expectEveryReportedValue(last, name);
        if (HasFailure()) return;
        ++round;
    }
}

}  // namespace
