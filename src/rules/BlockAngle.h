#pragma once

#include <cstdint>

#include "rules/GridCoordinate.h"

// Degrees of clockwise turn on screen. Stored as its number in the tray save.
enum class BlockAngle : int32_t { ANGLE_0 = 0, ANGLE_90 = 90, ANGLE_180 = 180, ANGLE_270 = 270 };

inline constexpr BlockAngle kAllBlockAngles[] = {BlockAngle::ANGLE_0, BlockAngle::ANGLE_90,
                                                 BlockAngle::ANGLE_180, BlockAngle::ANGLE_270};

inline bool IsValidBlockAngle(int32_t degrees) {
    return degrees == 0 || degrees == 90 || degrees == 180 || degrees == 270;
}

// The turn that takes `from` to `to`, in [0, 360) for valid angles.
inline int32_t TurnBetween(BlockAngle from, BlockAngle to) {
    int32_t turn = static_cast<int32_t>(to) - static_cast<int32_t>(from);
    if (turn < 0) turn += 360;
    return turn;
}

// The one rotation rule, for cells and for cell sprites alike: a clockwise turn about the anchor
// with y up. Nothing is re-normalised, so the anchor stays at the origin; a turn that is not a
// quarter leaves the point alone.
template <class T>
inline void TurnByAngle(T x, T y, int32_t turn, T& outX, T& outY) {
    switch (turn) {
        case 90:
            outX = y, outY = -x;
            break;
        case 180:
            outX = -x, outY = -y;
            break;
        case 270:
            outX = -y, outY = x;
            break;
        default:
            outX = x, outY = y;
            break;
    }
}

inline GridCoordinate TurnCoordinate(GridCoordinate c, int32_t turn) {
    GridCoordinate out;
    TurnByAngle(c.x, c.y, turn, out.x, out.y);
    return out;
}
