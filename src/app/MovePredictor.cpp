#include "app/MovePredictor.h"

#include <algorithm>
#include <bit>

#include "blocks/Block.h"
#include "blocks/BlockSpawnRule.h"
#include "blocks/BlockSpawner.h"
#include "board/Board.h"

namespace {

constexpr unsigned kFullRow = 0x3FF;
constexpr int kN = Board::GRID_SIZE;

bool Better(const DropOutcome& a, const DropOutcome& b) {
    if (a.lines != b.lines) return a.lines > b.lines;
    if (a.holes != b.holes) return a.holes < b.holes;
    // Past the two rules, a snug drop, then one that leaves lines fuller, plays longer games.
    if (a.contact != b.contact) return a.contact > b.contact;
    return a.potential > b.potential;
}

int LinePoints(int lines) {
    static constexpr int kTable[] = {0, 100, 300, 600, 1000, 1500};
    return lines < 6 ? kTable[std::max(0, lines)] : lines * 400;
}

bool Filled(const BoardRows& rows, int x, int y) {
    return x < 0 || x >= kN || y < 0 || y >= kN || (rows[static_cast<size_t>(y)] >> x & 1u);
}

}  // namespace

bool ParseAutoplayPolicy(std::string_view text, AutoplayPolicy& out) {
    if (text == "greedy") return out = AutoplayPolicy::Greedy, true;
    if (text == "random") return out = AutoplayPolicy::Random, true;
    return false;
}

const char* ToString(AutoplayPolicy policy) {
    return policy == AutoplayPolicy::Greedy ? "greedy" : "random";
}

BoardRows ReadBoardRows(const Board& board) {
    BoardRows rows{};
    for (int y = 0; y < kN; ++y)
        rows[static_cast<size_t>(y)] = board.RowBits(y);
    return rows;
}

bool EvaluateDrop(const BoardRows& rows, const GridCoordinate* cells, int count, int x, int y,
                  DropOutcome& out) {
    BoardRows after = rows;
    int contact = 0;
    for (int i = 0; i < count; ++i) {
        const int cx = x + cells[i].x, cy = y + cells[i].y;
        if (cx < 0 || cx >= kN || cy < 0 || cy >= kN) return false;
        const unsigned bit = 1u << cx;
        uint16_t& row = after[static_cast<size_t>(cy)];
        if (row & bit) return false;
        row = static_cast<uint16_t>(row | bit);
        contact += Filled(rows, cx - 1, cy) + Filled(rows, cx + 1, cy) + Filled(rows, cx, cy - 1) +
                   Filled(rows, cx, cy + 1);
    }
    unsigned fullColumns = kFullRow;
    int fullRows = 0;
    for (uint16_t row : after) {
        fullColumns &= row;
        fullRows += row == kFullRow;
    }
    out.lines = fullRows + std::popcount(fullColumns);
    for (uint16_t& row : after)
        row = row == kFullRow ? 0 : static_cast<uint16_t>(row & ~fullColumns);
    int holes = 0;
    for (int r = 0; r < kN; ++r) {
        const unsigned row = after[static_cast<size_t>(r)];
        const unsigned left = ((row << 1) | 1u) & kFullRow;  // the wall closes column 0
        const unsigned right = (row >> 1) | (1u << (kN - 1));
        const unsigned up = r + 1 < kN ? after[static_cast<size_t>(r + 1)] : kFullRow;
        const unsigned down = r > 0 ? after[static_cast<size_t>(r - 1)] : kFullRow;
        holes += std::popcount(~row & kFullRow & left & right & up & down);
    }
    int potential = 0;
    for (int r = 0; r < kN; ++r) {
        const int n = std::popcount(static_cast<unsigned>(after[static_cast<size_t>(r)]));
        potential += n * n;
    }
    for (int c = 0; c < kN; ++c) {
        int n = 0;
        for (int r = 0; r < kN; ++r)
            n += after[static_cast<size_t>(r)] >> c & 1u;
        potential += n * n;
    }
    out.potential = potential;
    out.holes = holes;
    out.contact = contact;
    out.after = after;
    return true;
}

int PredictedPoints(const PlannedMove& move) {
    return move.count + LinePoints(move.outcome.lines);
}

bool MovePredictor::Consider(const BoardRows& rows, int slot, BlockAngle angle, bool rotated,
                             const std::vector<GridCoordinate>& shape, PlannedMove& best,
                             int& legal) {
    const int count = static_cast<int>(shape.size());
    if (count == 0 || count > static_cast<int>(best.cells.size())) return false;
    int minX = shape[0].x, maxX = minX, minY = shape[0].y, maxY = minY;
    for (const auto& c : shape) {
        minX = std::min(minX, c.x), maxX = std::max(maxX, c.x);
        minY = std::min(minY, c.y), maxY = std::max(maxY, c.y);
    }
    bool took = false;
    DropOutcome outcome;
    for (int y = -minY; y < kN - maxY; ++y)
        for (int x = -minX; x < kN - maxX; ++x) {
            if (!EvaluateDrop(rows, shape.data(), count, x, y, outcome)) continue;
            ++legal;
            const bool take = m_Policy == AutoplayPolicy::Random
                                  ? m_Random.Range(0, legal) == 0
                                  : best.slot < 0 || Better(outcome, best.outcome);
            if (!take) continue;
            best.slot = slot;
            best.angle = angle;
            best.rotated = rotated;
            best.count = count;
            for (int i = 0; i < count; ++i)
                best.cells[static_cast<size_t>(i)] = {x + shape[static_cast<size_t>(i)].x,
                                                      y + shape[static_cast<size_t>(i)].y};
            best.outcome = outcome;
            took = true;
        }
    return took;
}

bool MovePredictor::Choose(const BoardRows& rows, const BlockSpawner& spawner, bool turns,
                           PlannedMove& move) {
    int legal = 0;
    for (int slot = 0; slot < BlockSpawner::SLOT_COUNT; ++slot)
        if (const Block* b = spawner.GetBlock(slot))
            Consider(rows, slot, b->blockAngle(), false, b->relativeGridCoordinates(), move, legal);
    // The random player turns a piece only when nothing fits as it is; the greedy one weighs
    // the turns a rotate turn allows with the rest, and on a tie keeps the turn in stock.
    if (m_Policy == AutoplayPolicy::Random && legal > 0) return true;
    if (!turns) return legal > 0;
    for (int slot = 0; slot < BlockSpawner::SLOT_COUNT; ++slot) {
        const Block* b = spawner.GetBlock(slot);
        const BlockSpawnRule* rule = b ? spawner.GetSpawnRuleById(b->Id()) : nullptr;
        if (!rule) continue;
        for (BlockAngle angle : kAllBlockAngles)
            if (angle != b->blockAngle())
                Consider(rows, slot, angle, true, rule->GetChildrenCoordinatesByAngle(angle), move,
                         legal);
    }
    return legal > 0;
}
