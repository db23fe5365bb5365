#pragma once

#include <cstdint>

// A board cell or a piece cell's offset: x is the column (left to right), y the row (bottom up).
struct GridCoordinate {
    int32_t x = 0;
    int32_t y = 0;
    GridCoordinate() = default;
    GridCoordinate(int32_t _x, int32_t _y) : x(_x), y(_y) {}
    bool Compare(const GridCoordinate& other) const { return x == other.x && y == other.y; }
    bool operator==(const GridCoordinate&) const = default;
};
