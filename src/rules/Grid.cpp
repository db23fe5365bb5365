#include "rules/Grid.h"

#include <algorithm>
#include <bit>

namespace rules {

namespace {

constexpr int N = GRID_SIZE;
constexpr Bits kAllCells = (Bits{1} << (N * N)) - 1;

constexpr Bits RowMask(int y) {
    return Bits{0x3FF} << (y * N);
}

struct Masks {
    // Bit y * 10 + x set for every anchor (x, y) at which a shape of w x h cells stays on the
    // board.
    Bits placement[N + 1][N + 1] = {};
    Bits column[N] = {};
    Masks() {
        for (int w = 1; w <= N; ++w)
            for (int h = 1; h <= N; ++h)
                for (int y = 0; y + h <= N; ++y)
                    for (int x = 0; x + w <= N; ++x)
                        placement[w][h] |= CellBit(x, y);
        for (int x = 0; x < N; ++x)
            for (int y = 0; y < N; ++y)
                column[x] |= CellBit(x, y);
    }
};
const Masks kMasks;

bool RowFull(Bits cells, int y) {
    return (cells & RowMask(y)) == RowMask(y);
}

bool ColumnFull(Bits cells, int x) {
    return (cells & kMasks.column[x]) == kMasks.column[x];
}

// The full rows and columns of `cells`, as one mask, and how many lines they are.
Bits FullLines(Bits cells, int& lines) {
    Bits full = 0;
    lines = 0;
    for (int i = 0; i < N; ++i) {
        if (RowFull(cells, i)) full |= RowMask(i), ++lines;
        if (ColumnFull(cells, i)) full |= kMasks.column[i], ++lines;
    }
    return full;
}

}  // namespace

int CountCells(Bits cells) {
    return std::popcount(static_cast<uint64_t>(cells)) +
           std::popcount(static_cast<uint64_t>(cells >> 64));
}

bool FitsAnywhere(Bits filled, std::span<const GridCoordinate> offsets) {
    // The anchor must be empty too, so it joins the shape as offset (0, 0). Shifting the empty
    // cells by each cell's offset and AND-ing them leaves the bits of the lower-left corners
    // where every cell is free: the same answer as trying every anchor cell by cell.
    int minX = 0, maxX = 0, minY = 0, maxY = 0;
    for (const auto& o : offsets) {
        minX = std::min(minX, o.x);
        maxX = std::max(maxX, o.x);
        minY = std::min(minY, o.y);
        maxY = std::max(maxY, o.y);
    }
    if (maxX - minX >= N || maxY - minY >= N) return false;
    const Bits empty = ~filled & kAllCells;
    Bits corners = empty >> ((-minY) * N - minX);
    for (const auto& o : offsets)
        corners &= empty >> ((o.y - minY) * N + (o.x - minX));
    return (corners & kMasks.placement[maxX - minX + 1][maxY - minY + 1]) != 0;
}

bool FitsAt(Bits filled, std::span<const GridCoordinate> cells) {
    Bits covered = 0;
    for (const auto& c : cells) {
        if (!OnBoard(c.x, c.y)) return false;
        const Bits bit = CellBit(c);
        if ((filled | covered) & bit) return false;
        covered |= bit;
    }
    return true;
}

Lines LinesCompletedBy(Bits filled, std::span<const GridCoordinate> cells) {
    Bits with = filled;
    for (const auto& c : cells)
        if (OnBoard(c.x, c.y)) with |= CellBit(c);
    Lines out;
    unsigned rows = 0, columns = 0;
    for (const auto& c : cells) {
        if (!OnBoard(c.x, c.y)) continue;
        // Its row first, then its column; a line is taken once, whichever cell finds it.
        if (!(rows >> c.y & 1u) && RowFull(with, c.y)) {
            rows |= 1u << c.y;
            ++out.count;
            for (int x = 0; x < N; ++x)
                if (!(out.mask & CellBit(x, c.y))) out.cells.Add({x, c.y});
            out.mask |= RowMask(c.y);
        }
        if (!(columns >> c.x & 1u) && ColumnFull(with, c.x)) {
            columns |= 1u << c.x;
            ++out.count;
            for (int y = 0; y < N; ++y)
                if (!(out.mask & CellBit(c.x, y))) out.cells.Add({c.x, y});
            out.mask |= kMasks.column[c.x];
        }
    }
    return out;
}

int LinePoints(int lines) {
    static constexpr int kTable[] = {0, 100, 300, 600, 1000, 1500};
    if (lines < 0) return 0;
    return lines < 6 ? kTable[lines] : lines * 400;
}

DropOutcome Drop(const Grid& grid, std::span<const GridCoordinate> cells, Bits starCells) {
    DropOutcome out;
    out.after = grid;
    if (cells.empty() || !FitsAt(grid.filled, cells)) return out;
    out.legal = true;
    out.cells = static_cast<int>(cells.size());
    Bits covered = 0;
    for (const auto& c : cells)
        covered |= CellBit(c);
    out.after.filled |= covered;
    out.after.stars |= starCells & covered;
    out.cleared = LinesCompletedBy(grid.filled, cells);
    out.points = out.cells + LinePoints(out.cleared.count);
    out.stars = CountCells(out.after.stars & out.cleared.mask);
    out.after.filled &= ~out.cleared.mask;
    out.after.stars &= ~out.cleared.mask;
    return out;
}

bool DropBits(Bits filled, std::span<const GridCoordinate> offsets, GridCoordinate anchor,
              Bits& after, int& lines) {
    after = filled;
    for (const auto& o : offsets) {
        const int x = anchor.x + o.x, y = anchor.y + o.y;
        if (!OnBoard(x, y)) return false;
        const Bits bit = CellBit(x, y);
        if (after & bit) return false;
        after |= bit;
    }
    after &= ~FullLines(after, lines);
    return true;
}

BombOutcome Bomb(const Grid& grid, GridCoordinate centre) {
    BombOutcome out;
    out.after = grid;
    Bits hit = 0;
    for (int x = centre.x - 2; x <= centre.x + 2; ++x)
        for (int y = centre.y - 2; y <= centre.y + 2; ++y)
            if (grid.Filled(x, y)) {
                out.cells.Add({x, y});
                hit |= CellBit(x, y);
            }
    out.points = out.cells.empty() ? 0 : BOMB_POINTS;
    out.stars = CountCells(grid.stars & hit);
    out.after.filled &= ~hit;
    out.after.stars &= ~hit;
    return out;
}

}  // namespace rules
