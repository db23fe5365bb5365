#pragma once

#include "rules/Score.h"

namespace rules {

// What a first game holds of each booster.
inline constexpr int DEFAULT_ROTATE_COUNT = 3;
inline constexpr int DEFAULT_SWITCH_COUNT = 3;
inline constexpr int DEFAULT_BOMB_COUNT = 1;

// A count has no upper limit, but one stored at the top of the range must not wrap to nothing;
// spending never takes it below none.
inline int GiveBooster(int count, int more = 1) {
    return SaturatingAdd(count, more);
}
inline int SpendBooster(int count) {
    return count > 0 ? count - 1 : 0;
}

}  // namespace rules
