/*
 * Chooses moves for the autoplay: a drop, a bomb, or a switch of the tray. A Board is first read
 * into BoardRows, and the searches then work on copies, so nothing here changes the board or the
 * spawner. Each search tries a shape at the anchors where it stays inside the board, asks the
 * rules code for the result, and scores what is left. Drops are compared field by field, whereas
 * boosters are weighed with the single number of DropWorth. The predictor itself carries its
 * policy, its random source, and two lists that are refilled by the calls that use them.
 */
#include "app/MovePredictor.h"

#include <algorithm>
#include <bit>

#include "app/BitCounting.h"
#include "blocks/Block.h"
#include "blocks/BlockSpawnRule.h"
#include "blocks/BlockSpawner.h"
#include "board/Board.h"
#include "rules/Grid.h"

namespace {

constexpr unsigned kFullRow = 0x3FF;
constexpr int kN = Board::GRID_SIZE;
constexpr int kLineWorth = 4;
// Below the worth of any drop: no board holds a hundred lone holes.
constexpr int kNoRoom = -100;

// Each field counts only when the ones before it are equal. Two drops alike in all four answer
// false both ways, so the one found first stays.
bool Better(const DropOutcome& a, const DropOutcome& b) {
    if (a.lines != b.lines) return a.lines > b.lines;
    if (a.holes != b.holes) return a.holes < b.holes;
    // Past the two rules, a snug drop, then one that leaves lines fuller, plays longer games.
    if (a.contact != b.contact) return a.contact > b.contact;
    return a.potential > b.potential;
}

BoardRows RowsOf(rules::Bits bits) {
    BoardRows rows;
    for (int y = 0; y < kN; ++y)
        rows[static_cast<size_t>(y)] = rules::RowBits(bits, y);
    return rows;
}

bool Filled(const BoardRows& rows, int x, int y) {
    // Cells outside the board count as filled, which makes the walls give contact. The range tests
    // must come first, as they guard both the index and the shift.
    return x < 0 || x >= kN || y < 0 || y >= kN || (rows[static_cast<size_t>(y)] >> x & 1u);
}

// The board once the shape is dropped at anchor (x, y) and its full lines cleared, or false when
// it does not fit: the rules' own drop.
bool Place(const BoardRows& rows, const GridCoordinate* cells, int count, int x, int y,
           BoardRows& after, int& lines) {
    rules::Bits left;
    // The answer is false before `after` is written, so callers may read it only on true.
    if (!rules::DropBits(BitsOf(rows), {cells, static_cast<size_t>(count)}, {x, y}, left, lines))
        return false;
    after = RowsOf(left);
    return true;
}

// Empty cells with no empty neighbour.
TENFOLD_COUNTS_BITS int LoneHoles(const BoardRows& after) {
    int holes = 0;
    for (int r = 0; r < kN; ++r) {
        const unsigned row = after[static_cast<size_t>(r)];
        // Bit x of `left` tells whether cell x - 1 is filled, and bit x of `right` whether cell x
        // + 1 is. With columns 0 and 2 filled, row is 101 in binary, left is 1011, and right has
        // bits 1 and 9; of the empty cells only column 1 is closed on both sides. It is a hole if
        // the rows above and below are filled there too.
        const unsigned left = ((row << 1) | 1u) & kFullRow;  // the wall closes column 0
        const unsigned right = (row >> 1) | (1u << (kN - 1));
        // Past the top and the bottom a full row stands in for the wall.
        const unsigned up = r + 1 < kN ? after[static_cast<size_t>(r + 1)] : kFullRow;
        const unsigned down = r > 0 ? after[static_cast<size_t>(r - 1)] : kFullRow;
        holes += std::popcount(~row & kFullRow & left & right & up & down);
    }
    return holes;
}

TENFOLD_COUNTS_BITS int FilledCells(const BoardRows& rows) {
    int filled = 0;
    for (uint16_t row : rows)
        filled += std::popcount(static_cast<unsigned>(row));
    return filled;
}

// The corners of a shape's cells around its anchor.
struct Bounds {
    int minX, maxX, minY, maxY;
};

Bounds BoundsOf(const std::vector<GridCoordinate>& shape) {
    // Reads the first cell unasked, so the shape must not be empty; both callers return early on
    // an empty one.
    Bounds b{shape[0].x, shape[0].x, shape[0].y, shape[0].y};
    for (const auto& c : shape) {
        b.minX = std::min(b.minX, c.x), b.maxX = std::max(b.maxX, c.x);
        b.minY = std::min(b.minY, c.y), b.maxY = std::max(b.maxY, c.y);
    }
    return b;
}

// Calls `legal(x, y, outcome)` for every anchor at which the shape fits, rows from the bottom.
template <class Legal>
void ForEachDrop(const BoardRows& rows, const std::vector<GridCoordinate>& shape, Legal legal) {
    if (shape.empty()) return;
    const Bounds b = BoundsOf(shape);
    const int count = static_cast<int>(shape.size());
    DropOutcome outcome;
    // The bounds keep each cell on the board. Offsets from -1 to 1 give anchors 1 to 8, and
    // offsets from 0 to 2 give anchors 0 to 7. The one outcome is reused for each anchor, so
    // `legal` must copy what it wants to keep.
    for (int y = -b.minY; y < kN - b.maxY; ++y)
        for (int x = -b.minX; x < kN - b.maxX; ++x)
            if (EvaluateDrop(rows, shape.data(), count, x, y, outcome)) legal(x, y, outcome);
}

// Calls `stop(after, lines)` for every anchor at which the shape fits, with the board it leaves,
// until it answers true; answers whether it did.
template <class Stop>
bool FindPlacement(const BoardRows& rows, const std::vector<GridCoordinate>& shape, Stop stop) {
    if (shape.empty()) return false;
    const Bounds b = BoundsOf(shape);
    const int count = static_cast<int>(shape.size());
    const rules::Bits before = BitsOf(rows);
    rules::Bits left;
    int lines = 0;
    for (int y = -b.minY; y < kN - b.maxY; ++y)
        for (int x = -b.minX; x < kN - b.maxX; ++x)
            if (rules::DropBits(before, {shape.data(), static_cast<size_t>(count)}, {x, y}, left,
                                lines) &&
                stop(RowsOf(left), lines))
                return true;
    return false;
}

// Calls `placed(after, lines)` for every anchor at which the shape fits.
template <class Placed>
void ForEachPlacement(const BoardRows& rows, const std::vector<GridCoordinate>& shape,
                      Placed placed) {
    FindPlacement(rows, shape, [&placed](const BoardRows& after, int lines) {
        placed(after, lines);
        // Answering false each time keeps the search going over the whole board.
        return false;
    });
}

bool FitsSomewhere(const BoardRows& rows, const std::vector<GridCoordinate>& shape) {
    return FindPlacement(rows, shape, [](const BoardRows&, int) { return true; });
}

// The shape's best drop anywhere on the board by DropWorth, or kNoRoom where it fits nowhere.
int BestWorth(const BoardRows& rows, const std::vector<GridCoordinate>& shape) {
    int best = kNoRoom;
    ForEachPlacement(rows, shape, [&best](const BoardRows& after, int lines) {
        // Contact and potential stay zero here because DropWorth does not read them, which spares
        // this search the work of counting them.
        best = std::max(best, DropWorth({lines, LoneHoles(after)}));
    });
    return best;
}

}  // namespace

// On an unknown name `out` keeps its value.
bool ParseAutoplayPolicy(std::string_view text, AutoplayPolicy& out) {
    if (text == "greedy") return out = AutoplayPolicy::Greedy, true;
    if (text == "random") return out = AutoplayPolicy::Random, true;
    return false;
}

const char* ToString(AutoplayPolicy policy) {
    return policy == AutoplayPolicy::Greedy ? "greedy" : "random";
}

// Cell (x, y) becomes bit 10 * y + x, the layout that RowsOf takes apart again. The cast has to
// come before the shift: row 9 moves up by 90 bits, far more than an int holds.
rules::Bits BitsOf(const BoardRows& rows) {
    rules::Bits bits = 0;
    for (int y = 0; y < kN; ++y)
        bits |= static_cast<rules::Bits>(rows[static_cast<size_t>(y)]) << (y * kN);
    return bits;
}

BoardRows ReadBoardRows(const Board& board) {
    BoardRows rows{};
    for (int y = 0; y < kN; ++y)
        rows[static_cast<size_t>(y)] = board.RowBits(y);
    return rows;
}

TENFOLD_COUNTS_BITS bool EvaluateDrop(const BoardRows& rows, const GridCoordinate* cells, int count,
                                      int x, int y, DropOutcome& out) {
    BoardRows after;
    if (!Place(rows, cells, count, x, y, after, out.lines)) return false;
    // Contact is counted on the board before the drop, so the piece's own cells do not touch each
    // other and lines about to be cleared still count. A single cell in a corner of an empty board
    // scores 2, one for each wall.
    int contact = 0;
    for (int i = 0; i < count; ++i) {
        const int cx = x + cells[i].x, cy = y + cells[i].y;
        contact += Filled(rows, cx - 1, cy) + Filled(rows, cx + 1, cy) + Filled(rows, cx, cy - 1) +
                   Filled(rows, cx, cy + 1);
    }
    // Squares reward cells gathered in few lines: rows of 9 and 1 give 82, two rows of 5 only 50.
    // This is measured after the full lines are gone.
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
    out.holes = LoneHoles(after);
    out.contact = contact;
    out.after = after;
    return true;
}

BombOutcome EvaluateBomb(const BoardRows& rows, int x, int y) {
    const rules::BombOutcome bomb = rules::Bomb({BitsOf(rows), 0}, {x, y});
    return {x, y, bomb.cells.count, RowsOf(bomb.after.filled)};
}

// The worth can be negative: two lines and three holes give 8 - 3 = 5, no line and five holes give
// -5.
int DropWorth(const DropOutcome& outcome) {
    return kLineWorth * outcome.lines - outcome.holes;
}

// Runs one shape through its legal drops and keeps the winner in `best`. Both `best` and `legal`
// carry over from shape to shape within one choice, so the pieces of a tray compete with each
// other.
bool MovePredictor::Consider(const BoardRows& rows, int slot, BlockAngle angle, bool rotated,
                             const std::vector<GridCoordinate>& shape, PlannedMove& best,
                             int& legal) {
    const int count = static_cast<int>(shape.size());
    // A shape with more cells than PlannedMove can hold is passed over, as the copy below would
    // run past the array.
    if (count == 0 || count > static_cast<int>(best.cells.size())) return false;
    bool took = false;
    ForEachDrop(rows, shape, [&](int x, int y, const DropOutcome& outcome) {
        ++legal;
        // The random policy draws against the running count of legal drops, so it needs no list of
        // them; that is why the count goes up first. The greedy one takes the first drop it meets,
        // marked by a slot below 0, and then only better ones.
        const bool take = m_Policy == AutoplayPolicy::Random
                              ? m_Random.Range(0, legal) == 0
                              : best.slot < 0 || Better(outcome, best.outcome);
        if (!take) return;
        best.slot = slot;
        best.angle = angle;
        best.rotated = rotated;
        best.count = count;
        for (int i = 0; i < count; ++i)
            best.cells[static_cast<size_t>(i)] = {x + shape[static_cast<size_t>(i)].x,
                                                  y + shape[static_cast<size_t>(i)].y};
        best.outcome = outcome;
        took = true;
    });
    return took;
}

// The caller hands in a fresh `move`: with a slot already set, the greedy policy would compare new
// drops with that old outcome.
bool MovePredictor::Choose(const BoardRows& rows, const BlockSpawner& spawner, bool turns,
                           PlannedMove& move) {
    int legal = 0;
    for (int slot = 0; slot < BlockSpawner::SLOT_COUNT; ++slot)
        if (const Block* b = spawner.GetBlock(slot))
            Consider(rows, slot, b->blockAngle(), false, b->relativeGridCoordinates(), move, legal);
    if (m_Policy == AutoplayPolicy::Random && legal > 0) return true;
    if (!turns) return legal > 0;
    // Turned drops get a move and a count of their own, so that they are compared among themselves
    // first and the unturned choice stays intact.
    PlannedMove turned;
    int turnedLegal = 0;
    for (int slot = 0; slot < BlockSpawner::SLOT_COUNT; ++slot) {
        const Block* b = spawner.GetBlock(slot);
        const BlockSpawnRule* rule = b ? spawner.GetSpawnRuleById(b->Id()) : nullptr;
        if (!rule) continue;
        for (BlockAngle angle : kAllBlockAngles)
            if (angle != b->blockAngle())
                Consider(rows, slot, angle, true, rule->GetChildrenCoordinatesByAngle(angle),
                         turned, turnedLegal);
    }
    if (turned.slot < 0) return legal > 0;
    // A turn is spent for a drop that clears more or leaves fewer lone holes, never for a
    // snugger one alone.
    const DropOutcome &t = turned.outcome, &m = move.outcome;
    // With no legal unturned drop, `m` is still the default of no lines and no holes, which a
    // turned drop leaving two holes would not beat; hence the separate test for legal == 0. The
    // random policy gets here only in that case.
    if (legal == 0 || t.lines > m.lines || (t.lines == m.lines && t.holes < m.holes)) move = turned;
    return true;
}

bool MovePredictor::ChooseBomb(const BoardRows& rows, const BlockSpawner& spawner,
                               BombOutcome& bomb) const {
    if (m_Policy != AutoplayPolicy::Greedy) return false;
    const int filled = FilledCells(rows);
    // The cells a drop clears: those it filled and those already there, less what stays.
    int bestClear = -1;
    for (int slot = 0; slot < BlockSpawner::SLOT_COUNT; ++slot) {
        const Block* b = spawner.GetBlock(slot);
        if (!b) continue;
        const auto& shape = b->relativeGridCoordinates();
        const int count = static_cast<int>(shape.size());
        ForEachPlacement(rows, shape, [&](const BoardRows& after, int) {
            bestClear = std::max(bestClear, filled + count - FilledCells(after));
        });
    }
    BombOutcome best;
    for (int y = 0; y < kN; ++y)
        for (int x = 0; x < kN; ++x)
            if (const BombOutcome at = EvaluateBomb(rows, x, y); at.cells > best.cells) best = at;
    const int least = bestClear < 0 ? 1 : BOMB_MIN_CELLS;
    // A bomb that only equals the best drop is not spent: if a drop clears 18 cells, the bomb must
    // hit 19. `bomb` is written only on true.
    if (best.cells < least || best.cells <= bestClear) return false;
    bomb = best;
    return true;
}

double MovePredictor::FreshTrayWorth(const BoardRows& rows, const BlockSpawner& spawner,
                                     bool turns) {
    const int32_t dealt = spawner.spawnedCount();
    int shapes = 0;
    for (const BlockSpawnRule& rule : spawner.blockRules())
        shapes += dealt >= rule.availableFromSpawnCount;
    // Also keeps the division below from dividing by zero.
    if (shapes == 0) return kNoRoom;
    m_PieceWorths.clear();
    for (const BlockSpawnRule& rule : spawner.blockRules()) {
        if (dealt < rule.availableFromSpawnCount) continue;
        const double chance = 1.0 / shapes;
        if (turns) {
            // With turns to spend, a shape counts once, at its best angle and with its full
            // chance.
            int best = kNoRoom;
            for (BlockAngle angle : kAllBlockAngles)
                best = std::max(best, BestWorth(rows, rule.GetChildrenCoordinatesByAngle(angle)));
            m_PieceWorths.emplace_back(best, chance);
            continue;
        }
        static const std::vector<BlockAngle> kUnturned{BlockAngle::ANGLE_0};
        // Without turns the angle is luck, so the shape's chance is split evenly over the angles
        // it can be dealt at. A rule with no angles listed, or an empty list, counts as unturned.
        const std::vector<BlockAngle>& angles =
            rule.availableAngles && !rule.availableAngles->empty() ? *rule.availableAngles
                                                                   : kUnturned;
        for (BlockAngle angle : angles)
            m_PieceWorths.emplace_back(BestWorth(rows, rule.GetChildrenCoordinatesByAngle(angle)),
                                       chance / static_cast<double>(angles.size()));
    }
    // The best of three pieces drawn alike: each worth weighs by the chance that it is the
    // greatest of the three.
    std::sort(m_PieceWorths.begin(), m_PieceWorths.end());
    // `upTo` is the chance that one piece is worth this much or less, and its cube the chance that
    // all three are. The rise of the cube is then the chance that the best of three is this one.
    // Worths of -2 and 4 at a half each give cubes 0.125 and 1, so -2 * 0.125 + 4 * 0.875 = 3.25.
    // The sum needs the ascending order made by the sort.
    double expected = 0, upTo = 0, cubeBefore = 0;
    for (const auto& [worth, chance] : m_PieceWorths) {
        upTo += chance;
        const double cube = upTo * upTo * upTo;
        expected += worth * (cube - cubeBefore);
        cubeBefore = cube;
    }
    return expected;
}

bool MovePredictor::WorthASwitch(const BoardRows& rows, const BlockSpawner& spawner, bool turns,
                                 int switches) {
    // The shapes each piece may take: as it stands, and turned when a turn can be spent.
    auto forEachShape = [&spawner, turns](const Block& b, auto&& use) {
        use(b.relativeGridCoordinates());
        const BlockSpawnRule* rule = turns ? spawner.GetSpawnRuleById(b.Id()) : nullptr;
        if (!rule) return;
        for (BlockAngle angle : kAllBlockAngles)
            if (angle != b.blockAngle()) use(rule->GetChildrenCoordinatesByAngle(angle));
    };
    m_TrayDrops.clear();
    for (int slot = 0; slot < BlockSpawner::SLOT_COUNT; ++slot) {
        const Block* b = spawner.GetBlock(slot);
        if (!b) continue;
        forEachShape(*b, [&](const std::vector<GridCoordinate>& shape) {
            ForEachPlacement(rows, shape, [&](const BoardRows& after, int lines) {
                // The board after each drop is stored too, so the search for room below need not
                // make the drop again.
                m_TrayDrops.push_back({DropWorth({lines, LoneHoles(after)}), lines, slot, after});
            });
        });
    }
    // The best drop that leaves room for the rest of the tray; the last piece of a tray leaves
    // room for the next.
    std::stable_sort(m_TrayDrops.begin(), m_TrayDrops.end(),
                     [](const TrayDrop& a, const TrayDrop& b) { return a.worth > b.worth; });
    // Points into m_TrayDrops, which must not change until the last line has read it.
    // FreshTrayWorth fills the other list and so leaves it alone.
    const TrayDrop* best = nullptr;
    for (const TrayDrop& drop : m_TrayDrops) {
        bool rest = false, room = false;
        // One other piece that fits is enough to end the search; `room` does not say that they all
        // fit. `rest` stays false when the dropped piece was the last one.
        for (int slot = 0; slot < BlockSpawner::SLOT_COUNT && !room; ++slot) {
            const Block* b = slot == drop.slot ? nullptr : spawner.GetBlock(slot);
            if (!b) continue;
            rest = true;
            forEachShape(*b, [&](const std::vector<GridCoordinate>& shape) {
                room = room || FitsSomewhere(drop.after, shape);
            });
        }
        // The drops are in falling order of worth, so the first that passes is the best.
        if (!rest || room) {
            best = &drop;
            break;
        }
    }
    // This is decided without a look at `switches`, so a caller with none in stock gets true as
    // well. A tray with no drops at all ends here too.
    if (!best) return true;
    // The last switch is kept for a tray that has no drop to go on with.
    if (m_Policy != AutoplayPolicy::Greedy || best->lines > 0 || switches < 2) return false;
    // Comes last because it tries each dealt shape over the whole board. A fresh tray of 3.25
    // against a best drop of -1 is 4.25 better, enough for a margin of 4.
    return FreshTrayWorth(rows, spawner, turns) - best->worth >= SWITCH_MARGIN;
}
