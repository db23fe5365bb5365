/*
 * Works on copies of the board, one cell at a time, so the caller's rows stay as they were and
 * each result carries its own board and points.
 */
#include "app/PlainRules.h"

namespace {

constexpr int kN = 10;

bool At(const BoardRows& rows, int x, int y) {
    // Column x is bit x of row y; neither helper checks its range.
    return (rows[static_cast<size_t>(y)] >> x & 1u) != 0;
}

void Set(BoardRows& rows, int x, int y, bool filled) {
    uint16_t& row = rows[static_cast<size_t>(y)];
    row = static_cast<uint16_t>(filled ? row | (1u << x) : row & ~(1u << x));
}

int LinePoints(int lines) {
    switch (lines) {
        case 0:
            return 0;
        case 1:
            return 100;
        case 2:
            return 300;
        case 3:
            return 600;
        case 4:
            return 1000;
        case 5:
            return 1500;
        default:
            // Six lines give 2400.
            return 400 * lines;
    }
}

}  // namespace

PlainResult PlainDrop(const BoardRows& before, const PlannedMove& move) {
    PlainResult out;
    BoardRows filled = before;
    for (int i = 0; i < move.count; ++i)
        Set(filled, move.cells[static_cast<size_t>(i)].x, move.cells[static_cast<size_t>(i)].y,
            true);
    bool fullRow[kN], fullColumn[kN];
    // One pass tests row i and column i together; a crossing pair counts as two lines.
    for (int i = 0; i < kN; ++i) {
        fullRow[i] = fullColumn[i] = true;
        for (int j = 0; j < kN; ++j) {
            fullRow[i] = fullRow[i] && At(filled, j, i);
            fullColumn[i] = fullColumn[i] && At(filled, i, j);
        }
        out.lines += fullRow[i] + fullColumn[i];
    }
    out.after = filled;
    // Clearing waits until every line is judged, since a cleared crossing cell would make the
    // other line look unfilled.
    for (int y = 0; y < kN; ++y)
        for (int x = 0; x < kN; ++x)
            if (fullRow[y] || fullColumn[x]) Set(out.after, x, y, false);
    // Four cells completing a row and a column score 4 + 300 = 304.
    out.points = move.count + LinePoints(out.lines);
    return out;
}

PlainResult PlainBomb(const BoardRows& before, int x, int y) {
    PlainResult out;
    out.after = before;
    bool hit = false;
    // At (0, 0) only columns and rows 0 to 2 remain.
    for (int cy = y - 2; cy <= y + 2; ++cy)
        for (int cx = x - 2; cx <= x + 2; ++cx)
            if (cx >= 0 && cx < kN && cy >= 0 && cy < kN && At(before, cx, cy)) {
                Set(out.after, cx, cy, false);
                hit = true;
            }
    // A flat score, however many cells go; an empty area scores nothing.
    out.points = hit ? 400 : 0;
    return out;
}
