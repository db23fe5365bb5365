#pragma once

namespace rules {

// A stored score can sit anywhere up to INT32_MAX; adding to it must not wrap to a negative.
int SaturatingAdd(int score, int points);

// The running score and the best, which follows it up.
struct Score {
    int current = 0;
    int best = 0;

    void Add(int points) {
        current = SaturatingAdd(current, points);
        if (current > best) best = current;
    }
    bool operator==(const Score&) const = default;
};

}  // namespace rules
