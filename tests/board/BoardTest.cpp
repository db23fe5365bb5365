/*
 * Checks the 10 x 10 board as a data structure: how it is built over several frames, how world
 * points map to cells, and whether a shape of offsets fits. A shape is tried by placing its
 * offsets around an anchor cell, which must itself be empty. The board answers from a bitboard, so
 * a plain scan over the cells serves as the reference on random boards. The tests change cells
 * through GridElement calls and expect the board's answers to follow at once.
 */
#include "board/Board.h"

#include <gtest/gtest.h>

#include "engine/Random.h"
#include "engine/SpriteRenderer.h"
#include "support/BoardFixture.h"

namespace {

using Offsets = std::vector<GridCoordinate>;

// The call itself builds the first column, and each later frame adds one, so after frame f there
// are 10 x (f + 1) cells. Frame 9 brings the hundredth cell, and the callback waits for frame 10,
// the eleventh counting the frame of the call.
TEST(BoardBuild, OneColumnPerFrameAndCompletesInTheEleventh) {
    TestWorld world;
    engine::Node& n = world.Root().AddChild("Board");
    auto& board = n.AddComponent<Board>();
    // The board's own node is the container, so its child count is the number of cells built so
    // far.
    board.m_Container = &n;
    board.m_CellTemplate = [](engine::Node& parent) -> GridElement& {
        engine::Node& cell = parent.AddChild("Cell");
        auto& e = cell.AddComponent<GridElement>();
        e.m_ForegroundRenderer = &cell.AddComponent<engine::SpriteRenderer>();
        e.m_GrayRenderer = &cell.AddComponent<engine::SpriteRenderer>();
        return e;
    };
    int completedAt = -1;
    board.Configure([&] { completedAt = static_cast<int>(world.Clock().FrameCount()); });
    EXPECT_EQ(n.ChildCount(), 10);  // the first column in the frame of the call
    for (int f = 1; f <= 9; ++f) {
        world.Frame();
        EXPECT_EQ(n.ChildCount(), 10 * (f + 1));
    }
    EXPECT_EQ(completedAt, -1);
    world.Frame();
    EXPECT_EQ(completedAt, 10);
    EXPECT_EQ(board.GetElement(3, 7)->coordinate(), GridCoordinate(3, 7));
    // Cells are one unit wide and the grid is centred on its node: 3 - 4.5 = -1.5 and 7 - 4.5 =
    // 2.5.
    EXPECT_EQ(board.GetElement(3, 7)->GetNode().localPosition, engine::Vec3(-1.5f, 2.5f, 0));
}

struct BoardTest : ::testing::Test, BoardFixture {};

TEST_F(BoardTest, GetElementOutsideTheGridIsNone) {
    for (auto [x, y] : {std::pair{-1, 0}, {10, 3}, {3, 10}, {0, -1}})
        EXPECT_EQ(board->GetElement(x, y), nullptr) << x << "," << y;
    EXPECT_NE(board->GetElement(0, 0), nullptr);
    EXPECT_NE(board->GetElement(9, 9), nullptr);
}

TEST_F(BoardTest, WorldPointsMapToHalfOpenCells) {
    node->localPosition = {0, 0.9f, 0};  // the game's layout moves the board
    // Takes coordinates local to the board and adds its shift, so a lookup that ignored the
    // board's position would fail.
    auto at = [&](float lx, float ly) {
        return board->GetElementByWorldPosition({lx, ly + 0.9f, 0});
    };
    ASSERT_NE(at(4.999f, -5), nullptr);
    // The index is the local coordinate plus 5, rounded down: 4.999 gives 9, -0.01 gives 4 and 0
    // gives 5. The lower edge -5 belongs to the grid, the upper edge 5 doesn't.
    EXPECT_EQ(at(4.999f, -5)->coordinate(), GridCoordinate(9, 0));
    EXPECT_EQ(at(5, 0), nullptr);
    EXPECT_EQ(at(0, -5.001f), nullptr);
    EXPECT_EQ(at(-5.001f, 0), nullptr);
    EXPECT_EQ(at(0, 5), nullptr);
    EXPECT_EQ(at(-5, -5)->coordinate(), GridCoordinate(0, 0));
    EXPECT_EQ(at(-0.01f, 0.01f)->coordinate(), GridCoordinate(4, 5));
    EXPECT_EQ(at(0, 0)->coordinate(), GridCoordinate(5, 5));
}

TEST_F(BoardTest, FitAnywhereCases) {
    const Offsets single{{0, 0}};
    const Offsets domino{{0, 0}, {1, 0}};
    const Offsets leftward{{0, 0}, {-1, 0}};
    const Offsets line5{{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}};
    // Rows 0 and 10 together span eleven rows, one more than the board has, so no anchor can work.
    const Offsets tooTall{{0, 0}, {0, 10}};

    EXPECT_TRUE(board->CheckIfAvailableForBlock(single));
    EXPECT_TRUE(board->CheckIfAvailableForBlock(line5));
    EXPECT_TRUE(board->CheckIfAvailableForBlock({}));
    EXPECT_FALSE(board->CheckIfAvailableForBlock(tooTall));

    FillAllBut(9, 9);
    EXPECT_TRUE(board->CheckIfAvailableForBlock(single));
    EXPECT_TRUE(board->CheckIfAvailableForBlock({}));  // any empty anchor
    // The only free anchor is (9, 9), and the second cell would be at column 10, off the board.
    EXPECT_FALSE(board->CheckIfAvailableForBlock(domino));

    // Negative offsets: anchor at column 1 fits, at column 0 never.
    board->ResetAllElements();
    FillAllBut(0, 4);
    // With (0, 4) and (1, 4) free, the leftward pair anchors at (1, 4) and the domino at (0, 4).
    // Both cover the same two cells.
    board->GetElement(1, 4)->ClearData();
    EXPECT_TRUE(board->CheckIfAvailableForBlock(leftward));
    EXPECT_TRUE(board->CheckIfAvailableForBlock(domino));
    board->ResetAllElements();
    for (int x = 0; x < 10; ++x)
        for (int y = 0; y < 10; ++y)
            if (x != 0) board->GetElement(x, y)->FillWithData(wood);
    // Each free anchor would need column -1. The fit test must not let a shifted cell wrap round
    // to the other side.
    EXPECT_FALSE(board->CheckIfAvailableForBlock(leftward));  // only column 0 is free

    // A full board has no room for anything, not even the empty shape.
    FillAllBut(-1, -1);
    EXPECT_FALSE(board->CheckIfAvailableForBlock({}));
}

// The bitboard answers exactly as the cell-by-cell scan does.
bool ScanFits(const Board& b, const Offsets& offsets) {
    for (int x = 0; x < 10; ++x)
        for (int y = 0; y < 10; ++y) {
            // The anchor must be empty even if the shape has no {0, 0} offset. This is also why an
            // empty shape fails on a full board.
            if (b.GetElement(x, y)->typeData()) continue;
            bool ok = true;
            for (const auto& o : offsets) {
                const GridElement* e = b.GetElement(x + o.x, y + o.y);
                // GetElement gives null outside the grid, so cells off the board count as blocked.
                if (!e || e->typeData()) {
                    ok = false;
                    break;
                }
            }
            if (ok) return true;
        }
    return false;
}

TEST_F(BoardTest, FitTestAgreesWithThePlainScanOnRandomBoards) {
    // The fixed seed repeats the same boards on every run, so a failing round can be reproduced.
    engine::RandomGenerator rng(42);
    int fits = 0, total = 0;
    for (int round = 0; round < 400; ++round) {
        const float density = rng.Range(0.3f, 0.95f);
        for (int x = 0; x < 10; ++x)
            for (int y = 0; y < 10; ++y) {
                GridElement* e = board->GetElement(x, y);
                // Each cell is either filled or cleared, so nothing is left from the round before
                // and no reset is needed.
                if (rng.Value() < density)
                    e->FillWithData(wood);
                else
                    e->ClearData();
            }
        for (int s = 0; s < 8; ++s) {
            Offsets shape;
            // The shape may come out empty, repeat an offset or leave out {0, 0}; both ways must
            // agree on these as well.
            const int n = rng.Range(0, 6);
            for (int i = 0; i < n; ++i)
                shape.push_back({rng.Range(-3, 4), rng.Range(-3, 4)});
            const bool expected = ScanFits(*board, shape);
            ASSERT_EQ(board->CheckIfAvailableForBlock(shape), expected) << "round " << round;
            fits += expected;
            ++total;
        }
    }
    // Both answers occur often enough for the comparison to mean something.
    EXPECT_GT(fits, total / 10);
    EXPECT_LT(fits, total * 9 / 10);
}

TEST_F(BoardTest, FitAtTutorialSlots) {
    const Offsets domino{{0, 0}, {1, 0}};
    EXPECT_TRUE(board->CheckIfBlockFitSlots(domino, {{2, 2}, {3, 2}}));
    // The slot count must match the cell count, even where the piece fits.
    EXPECT_FALSE(board->CheckIfBlockFitSlots(domino, {{2, 2}}));
    // Zero slots match zero cells here, yet there is no anchor to try, so the answer is no.
    // CheckIfAvailableForBlock, by contrast, accepts an empty shape on a board with a free cell.
    EXPECT_FALSE(board->CheckIfBlockFitSlots({}, {}));
    // Slots are candidate anchors: the second one works once the first is blocked.
    board->GetElement(3, 2)->FillWithData(wood);
    EXPECT_TRUE(board->CheckIfBlockFitSlots(domino, {{2, 2}, {5, 5}}));
    EXPECT_FALSE(board->CheckIfBlockFitSlots(domino, {{2, 2}, {9, 5}}));  // (10, 5) is off
}

TEST_F(BoardTest, ResetAndUnhighlightCoverEveryCell) {
    for (int x = 0; x < 10; ++x)
        for (int y = 0; y < 10; ++y) {
            board->GetElement(x, y)->FillWithData(wood);
            board->GetElement(x, y)->FillStar();
            board->GetElement(x, y)->Highlight(wood);
        }
    board->UnhighlightAllElements();
    for (int x = 0; x < 10; ++x)
        for (int y = 0; y < 10; ++y)
            EXPECT_EQ(board->GetElement(x, y)->state(), GridElementState::NORMAL);
    board->ResetAllElements();
    // This shape spans the full width and height, so it fits only at anchor (0, 0) and only if all
    // four corners are free. It shows that the fit data was reset along with the cells.
    EXPECT_TRUE(board->CheckIfAvailableForBlock({{0, 0}, {9, 9}, {0, 9}, {9, 0}}));
    for (int x = 0; x < 10; ++x)
        for (int y = 0; y < 10; ++y) {
            const GridElement* e = board->GetElement(x, y);
            EXPECT_FALSE(e->typeData() || e->containStar());
            EXPECT_EQ(e->m_ForegroundRenderer->sprite, nullptr);
        }
}

}  // namespace
