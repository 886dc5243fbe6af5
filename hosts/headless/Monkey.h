#pragma once
// The monkey: random play against the running app, for what no script thinks
// of. It taps, drags, holds, cancels touches and presses the back key; most
// touches aim at the nodes the running scene shows, those it has not touched
// yet in this visit of the scene first, so it walks deep into a scene's chain
// of steps and, through its home and next buttons, on to the other scenes.
// When the app asks to end, it is launched again on the same store.
//
// It stops at the first fault and reports it with the seed and its last
// events (at most `history`):
//  - a crash or a sanitizer report (after the sanitizer's own report);
//  - a scene that takes no touch for `stuckSeconds` of game time: the touch
//    gate ("touchState") closed all along, the scene's busy flag set all
//    along, or no enabled touch listener of the running scene registered;
//  - the running scene holding more than `maxNodes` nodes, or more than
//    `nodeGrowth` times (plus 200) what it held once it had settled (3 s in);
//  - the process's resident memory more than `memoryGrowthMB` above what it
//    was 20 s into the run.
//
// Everything it does follows from the seed and the game clock, so a seed plays
// the same game again. Time is game time only: the host's frames, no sleeping.
#include <cstdint>
#include <cstdio>
#include <deque>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"

namespace engine {
class Node;
}

namespace headless {

class HeadlessHost;

struct MonkeyOptions {
    double seconds = 60;  // game time to play
    uint64_t seed = 1;
    double stuckSeconds = 60;
    size_t maxNodes = 20000;
    double nodeGrowth = 4;
    double memoryGrowthMB = 1024;
    size_t history = 50;
    /// Where the summary or the fault goes (null: nowhere).
    FILE* out = stdout;
};

class Monkey {
public:
    /// Plays on `host`, which must have booted.
    Monkey(HeadlessHost& host, MonkeyOptions options);
    ~Monkey();
    Monkey(const Monkey&) = delete;
    Monkey& operator=(const Monkey&) = delete;

    /// Plays until `seconds` of game time have passed or a fault is found;
    /// prints the summary or the fault. Returns 0, or 1 on a fault. While it
    /// runs, a crash prints the seed and the last events before the process dies.
    int run();

    /// The fault found ("" when none).
    const std::string& fault() const { return fault_; }
    /// Its last events, oldest first, one line each ("12.43 tap 480,320 'play' in MainMenu").
    const std::deque<std::string>& history() const { return history_; }
    /// The scene classes it has seen running.
    const std::set<std::string>& scenes() const { return scenes_; }
    size_t actions() const { return actions_; }
    /// The longest stay in one scene, game seconds, and that scene's class (a
    /// scene with no way out keeps the monkey there to the end).
    double longestStay() const { return longestStay_; }
    const std::string& longestStayScene() const { return longestStayScene_; }
    size_t relaunches() const { return relaunches_; }

private:
    struct Target {
        engine::Node* node;
        std::string path;  // names from the game layer down, for counting and reports
        engine::Rect box;  // on the design area, world coordinates
    };
    void act();
    std::vector<Target> targets() const;
    const Target* pickTarget(const std::vector<Target>& targets);
    engine::Vec2 pointIn(const engine::Rect& box);
    engine::Vec2 anywhere();
    double uniform(double from, double to);
    void note(const std::string& what);
    void noteScene();
    void noteStay();
    bool check();
    bool fail(const std::string& fault);
    void printFault() const;

    HeadlessHost& host_;
    MonkeyOptions options_;
    std::mt19937_64 random_;
    std::string fault_;
    std::deque<std::string> history_;
    std::set<std::string> scenes_;
    size_t actions_ = 0, relaunches_ = 0;
    // The scene being visited.
    const void* sceneId_ = nullptr;
    std::string sceneClass_;
    double sceneSince_ = 0;
    double longestStay_ = 0;
    std::string longestStayScene_;
    std::map<std::string, int> touched_;  // per target path, this visit
    size_t settledNodes_ = 0;
    // Since when each way of refusing touches has held (-1: it does not).
    double gateClosedSince_ = -1, busySince_ = -1, noListenerSince_ = -1;
    double nextSample_ = 0;
    double baselineMB_ = 0;
};

/// Monkey(host, options).run().
int runMonkey(HeadlessHost& host, const MonkeyOptions& options);

}  // namespace headless
