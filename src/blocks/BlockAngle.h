/*
 * Turns a point through the rules' angle code and returns the result as a new vector.
 */
#pragma once

#include "engine/Math.h"
#include "rules/BlockAngle.h"

inline engine::Vec2 TurnPosition(engine::Vec2 p, int32_t turn) {
    engine::Vec2 out;
    TurnByAngle(p.x, p.y, turn, out.x, out.y);
    return out;
}
