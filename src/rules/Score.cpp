/*
 * Adds points to a score, pinning the result at the 32-bit limits by testing the remaining room
 * before the addition.
 */
#include "rules/Score.h"

#include <cstdint>
#include <limits>

namespace rules {

int SaturatingAdd(int score, int points) {
    constexpr int kMax = std::numeric_limits<int32_t>::max();
    constexpr int kMin = std::numeric_limits<int32_t>::min();
    if (points > 0 && score > kMax - points) return kMax;
    if (points < 0 && score < kMin - points) return kMin;
    return score + points;
}

}  // namespace rules
