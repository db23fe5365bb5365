/*
 * Produces repeatable 32-bit draws from a four-word state and shapes them into integer and float
 * ranges. Seed fills the state, and each NextU32 call advances it one step, so equal seeds and
 * equal calls give equal results.
 */
#include "engine/Random.h"

#include <chrono>

namespace engine {

namespace {
uint64_t SplitMix(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
uint32_t Rotl(uint32_t x, int k) {
    return (x << k) | (x >> (32 - k));
}
}  // namespace

void RandomGenerator::Seed(uint64_t seed) {
    uint64_t x = seed;
    // SplitMix turns distinct inputs into distinct outputs, so a and b cannot both be zero, the
    // one state NextU32 could never leave.
    uint64_t a = SplitMix(x), b = SplitMix(x);
    m_State[0] = static_cast<uint32_t>(a);
    m_State[1] = static_cast<uint32_t>(a >> 32);
    m_State[2] = static_cast<uint32_t>(b);
    m_State[3] = static_cast<uint32_t>(b >> 32);
}

// This is xoshiro128**; the result is taken from s[1] before the state moves on.
uint32_t RandomGenerator::NextU32() {
    uint32_t* s = m_State;
    const uint32_t result = Rotl(s[1] * 5, 7) * 9;
    const uint32_t t = s[1] << 9;
    s[2] ^= s[0];
    s[3] ^= s[1];
    s[1] ^= s[2];
    s[0] ^= s[3];
    s[2] ^= t;
    s[3] = Rotl(s[3], 11);
    return result;
}

int32_t RandomGenerator::Range(int32_t minInclusive, int32_t maxExclusive) {
    // An empty range consumes no draw.
    if (maxExclusive <= minInclusive) return minInclusive;
    // Widened to 64 bits because the full int32_t span overflows 32. For Range(2, 5) the span is
    // 3, and a draw of 0x80000000 picks 1, giving 3.
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
    // Multiply-shift keeps the draw unbiased enough for a game and branch-free.
    const uint64_t pick = (static_cast<uint64_t>(NextU32()) * span) >> 32;
    return static_cast<int32_t>(minInclusive + static_cast<int64_t>(pick));
}

float RandomGenerator::Value() {
    // 24 bits over [0, 2^24 - 1] so that both 0 and 1 can come out.
    return static_cast<float>(NextU32() >> 8) / static_cast<float>((1u << 24) - 1);
}

float RandomGenerator::Range(float minInclusive, float maxInclusive) {
    return minInclusive + (maxInclusive - minInclusive) * Value();
}

RandomGenerator Random::ClockSeeded() {
    if (s_ClockFixed) return RandomGenerator(s_ClockSeed);
    const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    return RandomGenerator(static_cast<uint64_t>(now));
}

}  // namespace engine
