#pragma once

#include <cstdint>

namespace engine {

// A small, fast, seedable generator (xoshiro128**), so a seeded run deals the same every time.
class RandomGenerator {
public:
    explicit RandomGenerator(uint64_t seed = 1) { Seed(seed); }
    void Seed(uint64_t seed);
    uint32_t NextU32();
    // Integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
    int32_t Range(int32_t minInclusive, int32_t maxExclusive);
    // Real in [minInclusive, maxInclusive].
    float Range(float minInclusive, float maxInclusive);
    // Real in [0, 1], both ends included.
    float Value();

private:
    uint32_t m_State[4];
};

// The game's one shared random source, and the clock-seeded generators some effects ask for.
class Random {
public:
    static RandomGenerator& Shared() { return s_Shared; }
    static void Seed(uint64_t seed) { s_Shared.Seed(seed); }
    static int32_t Range(int32_t minInclusive, int32_t maxExclusive) {
        return s_Shared.Range(minInclusive, maxExclusive);
    }
    static float Range(float minInclusive, float maxInclusive) {
        return s_Shared.Range(minInclusive, maxInclusive);
    }
    static float Value() { return s_Shared.Value(); }
    // A generator seeded from the clock (tests and scripts may fix its seed instead).
    static RandomGenerator ClockSeeded();
    static void FixClockSeed(bool fixed, uint64_t seed = 0) {
        s_ClockFixed = fixed;
        s_ClockSeed = seed;
    }

private:
    static inline RandomGenerator s_Shared{1};
    static inline bool s_ClockFixed = false;
    static inline uint64_t s_ClockSeed = 0;
};

}  // namespace engine
