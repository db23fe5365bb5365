#pragma once

namespace engine {

// Penner easing curves. OutQuad is the game's default.
enum class Ease {
    Linear,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuint,
    OutQuint,
    InOutQuint,
    InBack,
    OutBack,
    InOutBack,
    OutElastic,
};

// Maps t in [0, 1] (clamped) to eased progress. Exactly 0 at t = 0 and exactly 1 at t = 1, so a
// tween lands on its end value whatever the curve; back and elastic curves overshoot in between.
float Evaluate(Ease ease, float t);

}  // namespace engine
