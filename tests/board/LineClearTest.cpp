/*
 * Checks which cells HandleBreakingElements reports when a piece covers given cells, in what
 * order, and how many lines it counts. The helpers fill a row or column except for its gaps, the
 * gaps are passed as the covered cells, and the result is compared as coordinates. The covered
 * cells may still be empty: the board treats them as filled for this question. Only lines through
 * covered cells are considered, and the returned list belongs to the board, which reuses it on the
 * next call.
 */
#include <gtest/gtest.h>

#include "support/BoardFixture.h"

namespace {

struct LineClearTest : ::testing::Test, BoardFixture {
    // Keeps the order given, which matters because the board looks for lines cell by cell in that
    // order.
    std::vector<GridElement*> Cells(std::initializer_list<std::pair<int, int>> coords) {
        std::vector<GridElement*> out;
        for (auto [x, y] : coords)
            out.push_back(board->GetElement(x, y));
        return out;
    }
    std::vector<GridCoordinate> Coords(const std::vector<GridElement*>& cells) {
        std::vector<GridCoordinate> out;
        for (auto* c : cells)
            out.push_back(c->coordinate());
        return out;
    }
    // Gaps are left as they are, not emptied, so a cell filled earlier by a crossing line stays
    // filled.
    void FillRowBut(int y, std::initializer_list<int> gaps) {
        for (int x = 0; x < 10; ++x)
            if (std::find(gaps.begin(), gaps.end(), x) == gaps.end())
                board->GetElement(x, y)->FillWithData(wood);
    }
    void FillColumnBut(int x, std::initializer_list<int> gaps) {
        for (int y = 0; y < 10; ++y)
            if (std::find(gaps.begin(), gaps.end(), y) == gaps.end())
                board->GetElement(x, y)->FillWithData(wood);
    }
    // Starts at a value no call reports, so a count that was never written cannot pass for 0.
    int count = -1;
};

TEST_F(LineClearTest, LastGapOfARowGivesTheRowFromLeftToRight) {
    FillRowBut(3, {7});
    const auto& result = board->HandleBreakingElements(Cells({{7, 3}}), wood, count);
    EXPECT_EQ(count, 1);
    std::vector<GridCoordinate> row;
    for (int x = 0; x < 10; ++x)
        row.push_back({x, 3});
    EXPECT_EQ(Coords(result), row);
    for (int x = 0; x < 10; ++x) {
        // The covered cell held no block when asked, so it is left out of the check for
        // highlighted filled cells.
        if (x == 7) continue;
        EXPECT_EQ(board->GetElement(x, 3)->state(), GridElementState::FILLED_HIGHLIGHT);
    }
}

TEST_F(LineClearTest, RowAndColumnThroughOneCellGiveNineteenCellsRowFirst) {
    FillRowBut(3, {5});
    FillColumnBut(5, {3});
    const auto& result = board->HandleBreakingElements(Cells({{5, 3}}), wood, count);
    // Ten cells in each line less the shared (5, 3) make nineteen. The crossing is listed once,
    // with the row, and the column then runs upward without it.
    EXPECT_EQ(count, 2);
    std::vector<GridCoordinate> expected;
    for (int x = 0; x < 10; ++x)
        expected.push_back({x, 3});
    for (int y = 0; y < 10; ++y)
        if (y != 3) expected.push_back({5, y});
    EXPECT_EQ(Coords(result), expected);
}

TEST_F(LineClearTest, ResultOrderFollowsTheCoveredCells) {
    // Covered (2, 8) completes column 2; covered (0, 1) completes row 1 and column 0.
    FillColumnBut(2, {8, 1});
    FillRowBut(1, {0, 2});
    FillColumnBut(0, {1});
    board->GetElement(2, 1)->ClearData();
    // (2, 8) finds column 2 with ten cells. (0, 1) then finds row 1, which adds nine, and column
    // 0, which adds nine more, so 28 are listed. (2, 1) belongs to two lines already found and
    // adds nothing, but it must be covered or neither of them would be complete.
    const auto& result =
        board->HandleBreakingElements(Cells({{2, 8}, {0, 1}, {2, 1}}), wood, count);
    EXPECT_EQ(count, 3);
    std::vector<GridCoordinate> expected;
    for (int y = 0; y < 10; ++y)
        expected.push_back({2, y});  // column 2, found first
    for (int x = 0; x < 10; ++x)
        if (x != 2) expected.push_back({x, 1});  // row 1 without the crossing
    for (int y = 0; y < 10; ++y)
        if (y != 1) expected.push_back({0, y});  // column 0 without the crossing
    EXPECT_EQ(Coords(result), expected);
}

TEST_F(LineClearTest, TwoCoveredCellsInOneRowCountItOnce) {
    FillRowBut(6, {1, 8});
    // Both gaps have to be covered for the row to be full, and each covered cell then leads to the
    // same row, which is counted only the first time.
    board->HandleBreakingElements(Cells({{1, 6}, {8, 6}}), wood, count);
    EXPECT_EQ(count, 1);
}

TEST_F(LineClearTest, NothingCompleteHighlightsNothingMoreAndClearsTheMarks) {
    FillRowBut(4, {});  // full, but not touched by the covered cells
    const auto cells = Cells({{3, 7}, {4, 7}});
    for (auto* c : cells)
        c->Highlight(wood);
    const auto& result = board->HandleBreakingElements(cells, wood, count);
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(result.empty());
    // Still FILLED rather than FILLED_HIGHLIGHT: a full row is ignored when no covered cell lies
    // in it.
    EXPECT_EQ(board->GetElement(0, 4)->state(), GridElementState::FILLED);
    for (int x = 0; x < 10; ++x)
        for (int y = 0; y < 10; ++y)
            EXPECT_EQ(board->GetElement(x, y)->brokenState(), BrokenElementState::NONE);
    // An empty list of covered cells is allowed and gives no lines.
    EXPECT_EQ(board->HandleBreakingElements({}, wood, count).size(), 0u);
    EXPECT_EQ(count, 0);
}

TEST_F(LineClearTest, TheHandedOutListIsOnlyValidUntilTheNextCall) {
    FillRowBut(3, {7});
    const auto& first = board->HandleBreakingElements(Cells({{7, 3}}), wood, count);
    EXPECT_EQ(first.size(), 10u);
    board->HandleBreakingElements({}, wood, count);
    // The reference taken before now shows the later, empty result. A caller that needs the cells
    // beyond the next call has to copy them, as Coords does with the coordinates.
    EXPECT_TRUE(first.empty());
}

}  // namespace
