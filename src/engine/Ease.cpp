/*
 * Turns linear progress into eased progress. Evaluate pins both ends, then picks a curve: the
 * power curves go through In, Out and InOut, while the back and elastic ones are written out in
 * place.
 */
#include "engine/Ease.h"

#include <cmath>

namespace engine {

namespace {

constexpr float kBack = 1.70158f;
constexpr float kBackInOut = kBack * 1.525f;
constexpr float kPi = 3.14159265358979f;
// Out-elastic with a period of 0.3.
constexpr float kElastic = 2.f * kPi / 3.f;

float Pow(float t, int n) {
    float r = 1.f;
    for (int i = 0; i < n; ++i)
        r *= t;
    return r;
}

float In(float t, int n) {
    return Pow(t, n);
}
float Out(float t, int n) {
    return 1.f - Pow(1.f - t, n);
}
float InOut(float t, int n) {
    // The factor 2^(n-1) makes the halves meet at 0.5: for n = 3 the first gives 4 * 0.125, the
    // second 1 - 1 / 2.
    if (t < 0.5f) return Pow(2.f, n - 1) * Pow(t, n);
    return 1.f - Pow(-2.f * t + 2.f, n) / 2.f;
}

}  // namespace

// The negated test below also sends NaN to 0.
float Evaluate(Ease ease, float t) {
    // The curves' own arithmetic is a rounding error away from the end points; pin them.
    if (!(t > 0.f)) return 0.f;
    if (t >= 1.f) return 1.f;
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InQuad:
            return In(t, 2);
        case Ease::OutQuad:
            return Out(t, 2);
        case Ease::InOutQuad:
            return InOut(t, 2);
        case Ease::InCubic:
            return In(t, 3);
        case Ease::OutCubic:
            return Out(t, 3);
        case Ease::InOutCubic:
            return InOut(t, 3);
        case Ease::InQuint:
            return In(t, 5);
        case Ease::OutQuint:
            return Out(t, 5);
        case Ease::InOutQuint:
            return InOut(t, 5);
        case Ease::InBack:
            return (kBack + 1.f) * t * t * t - kBack * t * t;
        case Ease::OutBack: {
            // InBack turned half round: at t = 0.5, u is -0.5 and the result about 1.088, already
            // past the end value.
            const float u = t - 1.f;
            return 1.f + (kBack + 1.f) * u * u * u + kBack * u * u;
        }
        case Ease::InOutBack: {
            const float u = 2.f * t;
            if (t < 0.5f) return u * u * ((kBackInOut + 1.f) * u - kBackInOut) / 2.f;
            const float v = u - 2.f;
            return (v * v * ((kBackInOut + 1.f) * v + kBackInOut) + 2.f) / 2.f;
        }
        case Ease::OutElastic:
            return std::exp2(-10.f * t) * std::sin((t * 10.f - 0.75f) * kElastic) + 1.f;
    }
    // Reached only by a value outside the enum, which is treated as linear.
    return t;
}

}  // namespace engine
