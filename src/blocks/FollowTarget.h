#pragma once

#include "engine/Math.h"

// How a tray piece and the bomb follow their targets: fast behind a dragging finger, a little
// slower behind one at rest, gently onto the board, quickly home, and slowly otherwise.
struct FollowState {
    bool handReleased, handMoving, shouldBePlaced, shouldMoveBack;
};

inline float FollowSpeed(const FollowState& s) {
    if (!s.handReleased) return s.handMoving ? 150.f : 60.f;
    if (s.shouldBePlaced) return 4;
    if (s.shouldMoveBack) return 60;
    return 3;
}

// One frame's step from `from` towards `target` at `speed` units a second, never past it.
inline engine::Vec3 FollowStep(engine::Vec3 from, engine::Vec3 target, float speed, float dt) {
    const engine::Vec3 toTarget = target - from;
    const float distance = toTarget.Magnitude();
    const float step = speed * dt;
    return distance <= step ? target : from + toTarget * (step / distance);
}
