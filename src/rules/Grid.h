#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "rules/GridCoordinate.h"

// The rules of the board as values and pure functions: what fits, what a drop or a bomb clears
// and in which order. The presenters animate what these answer; nothing here knows a node.
namespace rules {

inline constexpr int GRID_SIZE = 10;

// Bit y * 10 + x stands for cell (x, y).
__extension__ using Bits = unsigned __int128;

constexpr bool OnBoard(int x, int y) {
    return x >= 0 && x < GRID_SIZE && y >= 0 && y < GRID_SIZE;
}
constexpr Bits CellBit(int x, int y) {
    return Bits{1} << (y * GRID_SIZE + x);
}
constexpr Bits CellBit(GridCoordinate c) {
    return CellBit(c.x, c.y);
}
constexpr uint16_t RowBits(Bits cells, int y) {
    return static_cast<uint16_t>((cells >> (y * GRID_SIZE)) & 0x3FF);
}
int CountCells(Bits cells);

// The filled cells and, among them, those that carry a star.
struct Grid {
    Bits filled = 0;
    Bits stars = 0;

    bool Filled(int x, int y) const { return OnBoard(x, y) && (filled & CellBit(x, y)) != 0; }
    bool Star(int x, int y) const { return OnBoard(x, y) && (stars & CellBit(x, y)) != 0; }
    bool operator==(const Grid&) const = default;
};

// Board cells in the order a move reaches them; a board has a hundred at most.
struct CellList {
    std::array<GridCoordinate, GRID_SIZE * GRID_SIZE> at{};
    int count = 0;

    void Add(GridCoordinate c) { at[static_cast<size_t>(count++)] = c; }
    const GridCoordinate* begin() const { return at.data(); }
    const GridCoordinate* end() const { return at.data() + count; }
    bool empty() const { return count == 0; }
};

// Whether the shape (offsets from an anchor cell, the anchor itself always covered) fits on the
// empty cells somewhere.
bool FitsAnywhere(Bits filled, std::span<const GridCoordinate> offsets);
// Whether every one of `cells` is a distinct empty cell on the board.
bool FitsAt(Bits filled, std::span<const GridCoordinate> cells);

// The rows and columns that `cells` complete once filled. For each cell in its order, its row
// and then its column, each line once; the cells of those lines in that order, a crossing cell
// at its first place only.
struct Lines {
    CellList cells;
    int count = 0;
    Bits mask = 0;
};
Lines LinesCompletedBy(Bits filled, std::span<const GridCoordinate> cells);

// The points of one drop's lines, and of a bomb that hits anything.
int LinePoints(int lines);
inline constexpr int BOMB_POINTS = 400;

// A piece dropped on `cells` (board cells, in the piece's order), `starCells` among them.
struct DropOutcome {
    bool legal = false;
    int cells = 0;   // the cells the piece fills
    Lines cleared;   // the lines it completes, cleared at once
    int points = 0;  // a point a cell and the lines' points
    int stars = 0;   // the stars on the cleared cells, the piece's own included
    Grid after;
};
DropOutcome Drop(const Grid& grid, std::span<const GridCoordinate> cells, Bits starCells);

// The fast core of a drop, for searches that only need the board it leaves: the shape's offsets
// placed at `anchor`, full lines cleared; false when it does not fit.
bool DropBits(Bits filled, std::span<const GridCoordinate> offsets, GridCoordinate anchor,
              Bits& after, int& lines);

// The bomb let go over `centre`: the filled cells of the 5 x 5 area round it, clipped to the
// board, x then y, cleared.
struct BombOutcome {
    CellList cells;
    int points = 0;
    int stars = 0;
    Grid after;
};
BombOutcome Bomb(const Grid& grid, GridCoordinate centre);

}  // namespace rules
