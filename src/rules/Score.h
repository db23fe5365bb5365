#pragma once

namespace rules {

// A stored score can sit anywhere up to INT32_MAX; adding to it must not wrap to a negative.
int SaturatingAdd(int score, int points);

// Points added to the running score; the best follows it up.
inline void AddPoints(int& score, int& best, int points) {
    score = SaturatingAdd(score, points);
    if (score > best) best = score;
}

}  // namespace rules
