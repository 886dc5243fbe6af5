#include "engine/platform/Random.h"

#include "engine/base/Context.h"
#include "engine/base/Log.h"

namespace engine {
namespace {
// The drand48 family: X(n+1) = (a * X(n) + c) mod 2^48; a draw is bits 47..17.
constexpr uint64_t kMultiplier = 0x5DEECE66DULL;
constexpr uint64_t kIncrement = 0xB;
constexpr uint64_t kMask48 = (1ULL << 48) - 1;
}  // namespace

Random* Random::getInstance() {
    Context* c = Context::current();
    return c ? &c->service<Random>() : nullptr;
}

long Random::next() {
    ++draws_;
    if (!scripted_.empty()) {
        long v = scripted_.front();
        scripted_.pop_front();
        return v;
    }
    state_ = (kMultiplier * state_ + kIncrement) & kMask48;
    return static_cast<long>(state_ >> 17);
}

long Random::lrand48() { return next(); }

int Random::rand() { return static_cast<int>(next()); }

float Random::random01() {
    float f = static_cast<float>(static_cast<double>(next()) / 2147483648.0);
    // Rounding to float can reach 1.0 for the largest draws; keep [0, 1).
    return f < 1.0f ? f : 0.99999994f;
}

void Random::seed(long s) {
    // As srand48: the seed's low 32 bits above the constant 0x330E.
    state_ = ((static_cast<uint64_t>(s) & 0xFFFFFFFFULL) << 16 | 0x330EULL) & kMask48;
}

void Random::script(const std::vector<long>& values) {
    bool adjusted = false;
    for (long v : values) {
        if (v < 0 || v > kMax) {
            adjusted = true;
            v = static_cast<long>(static_cast<unsigned long>(v) & 0x7FFFFFFFUL);
        }
        scripted_.push_back(v);
    }
    if (adjusted)
        logLine(LogPriority::Warn, "random", "scripted draws outside 0..2^31-1 were taken modulo 2^31");
}

}  // namespace engine
