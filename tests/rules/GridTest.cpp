/*
 * Checks the board rules on grids kept as two bit masks, one for filled cells and one for stars.
 * GridOf builds such grids from pictures, so a test can compare a whole board at once. PlainLines
 * works out completed lines by brute force and serves as the reference for LinesCompletedBy on
 * random boards. The drop and bomb tests start from a constant grid and look at the resulting
 * board, points and stars in the returned outcome.
 */
#include "rules/Grid.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Random.h"

namespace {

using rules::Bits;
using rules::CellBit;

// Rows top first, as the snapshot draws them: '#' filled, '*' filled with a star.
rules::Grid GridOf(const std::vector<std::string>& rows) {
    // The picture must have ten rows of ten characters, since the loops index each of those
    // places.
    rules::Grid g;
    for (int r = 0; r < 10; ++r)
        for (int x = 0; x < 10; ++x) {
            const char c = rows[static_cast<size_t>(r)][static_cast<size_t>(x)];
            // The first string is the top row, so row r lands at y = 9 - r and the last string at
            // y = 0. A star sets both masks, because a starred cell is also a filled one.
            if (c != '.') g.filled |= CellBit(x, 9 - r);
            if (c == '*') g.stars |= CellBit(x, 9 - r);
        }
    return g;
}

// The line test read the slow way: for each cell its row and then its column, each line once,
// every cell of a line listed and a crossing cell kept at its first place.
std::vector<GridCoordinate> PlainLines(Bits filled, const std::vector<GridCoordinate>& cells,
                                       int& lines) {
    // Counts the dropped cells as filled, so lines are judged as they stand after the drop.
    auto full = [&](int x, int y) {
        if (filled & CellBit(x, y)) return true;
        for (const auto& c : cells)
            if (c.x == x && c.y == y) return true;
        return false;
    };
    std::vector<GridCoordinate> listed;
    // Rows are noted as (-1, y) and columns as (x, -1), so row 4 and column 4 stay distinct.
    std::vector<std::pair<int, int>> taken;
    auto take = [&](int x, int y) {
        for (const auto& t : taken)
            if (t == std::pair{x, y}) return false;
        taken.push_back({x, y});
        return true;
    };
    for (const auto& c : cells) {
        bool row = true, column = true;
        for (int i = 0; i < 10; ++i)
            row = row && full(i, c.y), column = column && full(c.x, i);
        // take runs only when the line is full, thanks to the short circuit, so taken holds
        // nothing but completed lines and its size is the line count. Listing the row first and
        // then the column fixes the order the fast version has to match.
        if (row && take(-1, c.y))
            for (int x = 0; x < 10; ++x)
                listed.push_back({x, c.y});
        if (column && take(c.x, -1))
            for (int y = 0; y < 10; ++y)
                listed.push_back({c.x, y});
    }
    lines = static_cast<int>(taken.size());
    // A completed row and column list 20 cells with their crossing twice; 19 are kept, the
    // crossing at its first place.
    std::vector<GridCoordinate> kept;
    for (const auto& c : listed) {
        bool seen = false;
        for (const auto& k : kept)
            seen = seen || k == c;
        if (!seen) kept.push_back(c);
    }
    return kept;
}

TEST(RulesGrid, LinesAgreeWithThePlainScanOnRandomBoards) {
    engine::RandomGenerator random(11);
    int withLines = 0;
    for (int trial = 0; trial < 4000; ++trial) {
        // Dense boards, so that many drops complete lines, some of them crossing.
        Bits filled = 0;
        // The one must be of type Bits: a plain int cannot be shifted by as much as 99.
        for (int i = 0; i < 100; ++i)
            if (random.Range(0, 100) < 80) filled |= Bits{1} << i;
        std::vector<GridCoordinate> cells;
        const int count = random.Range(1, 6);
        // The limit of 100 tries ends the search on a nearly full board, so fewer cells than count
        // may come out. The same cell can also be drawn twice, as filled is not updated here, and
        // both versions must cope with that.
        for (int i = 0; i < 100 && static_cast<int>(cells.size()) < count; ++i) {
            const int x = random.Range(0, 10), y = random.Range(0, 10);
            if (!(filled & CellBit(x, y))) cells.push_back({x, y});
        }
        int lines = 0;
        const std::vector<GridCoordinate> expected = PlainLines(filled, cells, lines);
        const rules::Lines got = rules::LinesCompletedBy(filled, cells);
        ASSERT_EQ(got.count, lines) << trial;
        // Compares the order as well as the set of cells; the mask below is checked separately
        // against the same list.
        ASSERT_EQ(std::vector<GridCoordinate>(got.cells.begin(), got.cells.end()), expected)
            << trial;
        Bits mask = 0;
        for (const auto& c : expected)
            mask |= CellBit(c);
        ASSERT_EQ(got.mask, mask) << trial;
        withLines += lines > 0;
    }
    // Guards against a run in which hardly any drop completes a line and the comparisons above
    // prove little.
    EXPECT_GT(withLines, 400);
}

TEST(RulesGrid, ADropFillsClearsAndCountsPointsAndStars) {
    // The row y = 1 lacks only (7, 1) and holds stars at x = 1 and x = 9. The row y = 0 lacks only
    // (9, 0), and column 9 is filled from y = 1 to y = 3.
    const rules::Grid grid = GridOf({
        "..........",
        "..........",
        "..........",
        "..........",
        "..........",
        "..........",
        ".........#",
        ".........#",
        "#*#####.#*",
        "#########.",
    });
    struct Case {
        const char* name;
        std::vector<GridCoordinate> cells;
        Bits stars;
        bool legal;
        int lines, points, collected;
    };
    // Points are one for each dropped cell plus the line points. The first case gives 1 + 100 and
    // collects the two stars of its row. The second drops 7 cells and completes two lines for 300;
    // its star at the crossing counts once, and (9, 1) brings the second.
    const std::vector<Case> cases = {
        {"one row", {{7, 1}}, 0, true, 1, 1 + 100, 2},
        {"a row and a column: the piece's star on the crossing, and one in the column",
         {{9, 0}, {9, 4}, {9, 5}, {9, 6}, {9, 7}, {9, 8}, {9, 9}},
         CellBit(9, 0),
         true,
         2,
         7 + 300,
         2},
        {"no line", {{0, 5}, {1, 5}}, CellBit(0, 5), true, 0, 2, 0},
        {"over a filled cell", {{7, 1}, {8, 1}}, 0, false, 0, 0, 0},
        {"off the board", {{9, 9}, {10, 9}}, 0, false, 0, 0, 0},
        {"one cell twice", {{5, 5}, {5, 5}}, 0, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const rules::DropOutcome drop = rules::Drop(grid, c.cells, c.stars);
        EXPECT_EQ(drop.legal, c.legal) << c.name;
        EXPECT_EQ(drop.cleared.count, c.lines) << c.name;
        EXPECT_EQ(drop.points, c.points) << c.name;
        EXPECT_EQ(drop.stars, c.collected) << c.name;
        if (!c.legal) {
            // A refused drop hands back the board it was given, with nothing placed in part.
            EXPECT_EQ(drop.after, grid) << c.name;
        }
    }
    // The row of (7, 1) goes, and the stars with it; the rest stays.
    const rules::DropOutcome row = rules::Drop(grid, std::vector<GridCoordinate>{{7, 1}}, 0);
    // Cells above the cleared row stay where they are: nothing falls into the gap.
    EXPECT_EQ(row.after, GridOf({
                             "..........",
                             "..........",
                             "..........",
                             "..........",
                             "..........",
                             "..........",
                             ".........#",
                             ".........#",
                             "..........",
                             "#########.",
                         }));
    // A star dropped on a cell that stays is kept.
    const rules::DropOutcome kept =
        rules::Drop(grid, std::vector<GridCoordinate>{{0, 5}, {1, 5}}, CellBit(0, 5));
    EXPECT_TRUE(kept.after.Star(0, 5));
    EXPECT_FALSE(kept.after.Star(1, 5));
}

TEST(RulesGrid, TheLinePointsTable) {
    // Up to five lines, each further line adds 100 more than the one before: 100, 200, 300, 400,
    // 500. From six on, the checked totals are 400 a line: 6 gives 2400, 7 gives 2800 and 20 gives
    // 8000.
    const int expected[] = {0, 100, 300, 600, 1000, 1500, 2400, 2800};
    for (int lines = 0; lines < 8; ++lines)
        EXPECT_EQ(rules::LinePoints(lines), expected[lines]) << lines;
    EXPECT_EQ(rules::LinePoints(-1), 0);
    EXPECT_EQ(rules::LinePoints(20), 8000);
}

TEST(RulesGrid, ABombClearsItsAreaClippedToTheBoardInColumnOrder) {
    const rules::Grid grid = GridOf({
        "*#........",
        "##........",
        "..........",
        "..........",
        "..........",
        "..........",
        "..........",
        "..........",
        "........##",
        "........#*",
    });
    // The centre is the corner itself, so part of the area lies off the board. The cells come back
    // by x and then by y, and the starred block at the upper left is out of reach.
    const rules::BombOutcome corner = rules::Bomb(grid, {9, 0});
    EXPECT_EQ(std::vector<GridCoordinate>(corner.cells.begin(), corner.cells.end()),
              (std::vector<GridCoordinate>{{8, 0}, {8, 1}, {9, 0}, {9, 1}}));
    EXPECT_EQ(corner.points, rules::BOMB_POINTS);
    EXPECT_EQ(corner.stars, 1);
    EXPECT_EQ(corner.after,
              GridOf({"*#........", "##........", "..........", "..........", "..........",
                      "..........", "..........", "..........", "..........", ".........."}));
    // With no filled cell in its area a bomb scores nothing, not BOMB_POINTS, and lists no cells.
    const rules::BombOutcome empty = rules::Bomb(grid, {5, 5});
    EXPECT_TRUE(empty.cells.empty());
    EXPECT_EQ(empty.points, 0);
    EXPECT_EQ(empty.after, grid);
}

}  // namespace
