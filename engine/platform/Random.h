#pragma once
// The one source of pseudo-random numbers behind every draw the game makes (a
// Context service).
//
// The generator is the standard 48-bit linear congruential one of the POSIX
// drand48 family, started from that family's default seed, so a run that never
// seeds it draws the same numbers as a process that calls lrand48() without
// srand48(): every run repeats. Every call below takes one draw from the same
// sequence.
//
// Tests queue draws with script(): those values come out first, in order, from
// whichever call asks next, before the generator goes on where it was.
// Engine thread only.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

namespace engine {

class Random {
public:
    /// The largest value lrand48() and rand() return: 2^31 - 1.
    static constexpr long kMax = 2147483647L;

    /// The source of the current context (created on first use).
    static Random* getInstance();

    /// A non-negative number in 0..kMax.
    long lrand48();
    /// The same draw as an int in 0..kMax.
    int rand();
    /// A number in [0, 1): the draw divided by 2^31.
    float random01();

    /// Restarts the generator as srand48(seed) does (queued values stay).
    void seed(long seed);
    /// Queues draws to come out before the generator's. Values outside
    /// 0..kMax are brought into range modulo 2^31 (logged once per call).
    void script(const std::vector<long>& values);
    /// Queued values not drawn yet.
    size_t scriptedLeft() const { return scripted_.size(); }
    /// Draws taken so far (scripted ones included).
    uint64_t drawCount() const { return draws_; }

private:
    long next();

    uint64_t state_ = 0x1234ABCD330EULL;
    std::deque<long> scripted_;
    uint64_t draws_ = 0;
};

}  // namespace engine
