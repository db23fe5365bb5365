#include <gtest/gtest.h>

#include <algorithm>

#include "app/FingerDriver.h"
#include "blocks/Block.h"
#include "blocks/BlockSpawner.h"
#include "board/Board.h"
#include "boosters/BoosterController.h"
#include "engine/BoxCollider2D.h"
#include "engine/Camera.h"
#include "foundation/SceneNames.h"
#include "game/PlayerInput.h"
#include "score/ScoreController.h"
#include "support/GameFixture.h"

namespace {

struct PipelineTest : ::testing::Test, GameFixture {
    PipelineTest() { EXPECT_EQ(Script("until-state Playing\nstate\n"), 0) << err.str(); }
    Board& board() { return game().board(); }
    BlockSpawner& tray() { return game().spawner(); }
    const GridElementTypeData& wood() {
        return *game().gridElementTypeConfigures().GetDataByType(GridElementType::Wood);
    }
    void Fill(int x, int y) { board().GetElement(x, y)->FillWithData(wood()); }
    bool Filled(int x, int y) { return board().GetElement(x, y)->typeData() != nullptr; }
    // The sounds played since the last call.
    std::vector<std::string> Sounds() {
        EXPECT_EQ(Script("state\n"), 0);
        return LastState()["sounds"].get<std::vector<std::string>>();
    }
    static bool Has(const std::vector<std::string>& v, const char* s) {
        return std::find(v.begin(), v.end(), s) != v.end();
    }
    std::string Drag(int slot, int x, int y) {
        const std::string cmd = "drag " + std::to_string(slot) + " " + std::to_string(x) + " " +
                                std::to_string(y) + "\n";
        EXPECT_EQ(Script(cmd), 0) << err.str();
        return err.str();
    }
    engine::Vec3 CellCenter(int x, int y) { return board().GetElement(x, y)->WorldPosition(); }
    // Press a tray slot and steer the finger until the piece's first cell rests over (x, y),
    // without letting go.
    void PressAndSteer(int slot, int x, int y) {
        const engine::BoxCollider2D* area =
            engine::BoxCollider2D::FindByTag(Tags::SELECTION_AREAS[slot]);
        ASSERT_NE(area, nullptr);
        // Straight to where the piece needs the finger, then still while it catches up.
        FingerDriver finger(7, tray(), slot, CellCenter(x, y), FingerDriver::UNBOUNDED_STEP);
        finger.Press(area->WorldCenter());
        Frame();
        for (int i = 0; i < 200; ++i) {
            const FingerDriver::Progress progress = finger.Next();
            ASSERT_NE(progress, FingerDriver::Progress::Lost);
            Frame();
            if (progress == FingerDriver::Progress::Arrived) return;
        }
        FAIL() << "the piece did not reach (" << x << ", " << y << ")";
    }
    int HighlightedCells() {
        int n = 0;
        for (int x = 0; x < 10; ++x)
            for (int y = 0; y < 10; ++y)
                n += board().GetElement(x, y)->state() != GridElementState::NORMAL &&
                     board().GetElement(x, y)->state() != GridElementState::FILLED;
        return n;
    }
};

TEST_F(PipelineTest, FirstTrayOfTheSeedIsDealt) {
    for (int i = 0; i < 3; ++i)
        ASSERT_NE(tray().GetBlock(i), nullptr);
}

TEST_F(PipelineTest, APieceOffTheBoardOrOverAFilledCellCannotDropAndHighlightsNothing) {
    Block& piece = *tray().GetBlock(0);
    game().SelectBlock(0, piece.GetNode().Position());
    // Far to the left of the board: part of the piece is off it.
    game().MoveBlock(0, CellCenter(0, 4) + engine::Vec3{-1.6f, -3.5f, 0});
    Frames(30);
    game().MoveBlock(0, CellCenter(0, 4) + engine::Vec3{-1.6f, -3.5f, 0});
    EXPECT_FALSE(game().canPlaceBlock());
    EXPECT_EQ(HighlightedCells(), 0);

    // Over a filled cell: every cell of the board filled but one.
    for (int x = 0; x < 10; ++x)
        for (int y = 0; y < 10; ++y)
            if (x != 5 || y != 5) Fill(x, y);
    game().MoveBlock(0, CellCenter(5, 5) + engine::Vec3{0, -3.5f, 0});
    EXPECT_FALSE(game().canPlaceBlock());
    EXPECT_EQ(HighlightedCells(), 0);
    game().UnselectBlock(0, {}, false);
    EXPECT_TRUE(Has(Sounds(), "PlayPlacedFailed"));
    EXPECT_EQ(tray().GetBlock(0), &piece);
}

TEST_F(PipelineTest, ATapWithoutAMoveFailsWithTheRefusedSound) {
    Sounds();
    ASSERT_EQ(Script("touch-down-tag \"Selection Area 2\"\ntouch-up\nframes 30\n"), 0) << err.str();
    const auto sounds = Sounds();
    EXPECT_TRUE(Has(sounds, "PlayChooseBlock"));
    EXPECT_TRUE(Has(sounds, "PlayPlacedFailed"));
    Block* piece = tray().GetBlock(1);
    ASSERT_NE(piece, nullptr);
    EXPECT_FALSE(piece->shouldMove());
    EXPECT_EQ(piece->GetNode().Position(), piece->originalPosition());
}

TEST_F(PipelineTest, RowAndColumnTogetherCountTwoLinesAndTheCrossingBreaksOnce) {
    // Find a two-cell horizontal piece of the first tray and a place for it.
    Block* piece = tray().GetBlock(0);
    ASSERT_EQ(piece->relativeGridCoordinates(), (std::vector<GridCoordinate>{{0, 0}, {1, 0}}));
    // Row 3 full but (4, 3) and (5, 3); column 4 full but (4, 3).
    for (int x = 0; x < 10; ++x)
        if (x != 4 && x != 5) Fill(x, 3);
    for (int y = 0; y < 10; ++y)
        if (y != 3) Fill(4, y);
    const int before = game().scoreController().currentScore();
    Drag(0, 4, 3);
    EXPECT_EQ(game().scoreController().currentScore() - before, 2 + 300);
    for (int x = 0; x < 10; ++x)
        EXPECT_FALSE(Filled(x, 3));
    for (int y = 0; y < 10; ++y)
        EXPECT_FALSE(Filled(4, y));
    EXPECT_TRUE(Has(Sounds(), "PlayBreakSingleBlock"));
}

TEST_F(PipelineTest, FitTestWaitsATenthWithoutLinesAndThreeTenthsWithLines) {
    // Frames from the one in which the cells fill (and the piece goes back to the pool) to the
    // end of the placement.
    auto timeIt = [&](int slot, int x, int y) {
        engine::Node& piece = tray().GetBlock(slot)->GetNode();
        PressAndSteer(slot, x, y);
        EXPECT_EQ(Script("touch-up\n"), 0);
        int filledAt = -1, endedAt = -1;
        for (int f = 0; f < 300 && endedAt < 0; ++f) {
            if (filledAt < 0 && !piece.ActiveInHierarchy()) filledAt = f;
            if (filledAt >= 0 && !game().placingBlock()) endedAt = f;
            Frame();
        }
        return endedAt - filledAt;
    };
    EXPECT_EQ(timeIt(0, 0, 0), 6);  // 0.1 s
    for (int x = 2; x < 10; ++x)
        Fill(x, 9);
    EXPECT_EQ(timeIt(1, 0, 9), 18);  // a line clears: 0.3 s
}

TEST_F(PipelineTest, StarsOnThePieceBecomeStarCells) {
    for (int i = 0; i < 3; ++i)
        tray().DespawnBlock(i);
    tray().SpawnAndShow3SingleBlocksWithStar();
    Frames(30);
    ASSERT_NE(tray().GetBlock(0), nullptr);
    ASSERT_FALSE(tray().GetBlock(0)->starCoordinates().empty());
    Drag(0, 2, 2);
    EXPECT_TRUE(board().GetElement(2, 2)->containStar());
    ASSERT_EQ(Script("state\n"), 0);
    EXPECT_EQ(LastState()["boardStars"], nlohmann::json::parse("[[2,2]]"));
}

TEST_F(PipelineTest, TheThirdPlacementRefillsTheTrayBeforeTheFitTest) {
    Drag(0, 0, 0);
    Drag(1, 0, 4);
    Drag(2, 6, 6);
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(tray().GetBlock(i), nullptr);
        EXPECT_TRUE(tray().GetBlock(i)->active());
    }
    EXPECT_FALSE(game().placingBlock());
}

TEST_F(PipelineTest, APieceThatFitsOnlyWhenTurnedKeepsTheGameAliveYetShowsGreyed) {
    // Only a vertical gap of two cells is left: the horizontal two-cell pieces fit only turned.
    for (int x = 0; x < 10; ++x)
        for (int y = 0; y < 10; ++y)
            if (!(x == 9 && (y == 0 || y == 1))) Fill(x, y);
    tray().DespawnBlock(2);  // the third piece of this tray is a corner, which fits nowhere
    EXPECT_FALSE(game().CheckAvailableSpaceForBlocks());  // no turn in stock: lost
    game().pBoosterController().SetRotateRemainingCount(1);
    EXPECT_TRUE(game().CheckAvailableSpaceForBlocks());  // a rotate turn is in stock
    EXPECT_FALSE(tray().GetBlock(0)->active());
}

TEST_F(PipelineTest, ADropDuringThePreviousPlacementsTailFails) {
    for (int x = 2; x < 10; ++x)
        Fill(x, 9);  // the drop clears a line: a 0.3 s tail
    PressAndSteer(0, 0, 9);
    engine::Node& first = tray().GetBlock(0)->GetNode();
    ASSERT_EQ(Script("touch-up\n"), 0);
    for (int i = 0; i < 120 && first.ActiveInHierarchy(); ++i)
        Frame();
    ASSERT_FALSE(first.ActiveInHierarchy());
    ASSERT_TRUE(game().placingBlock());
    ASSERT_TRUE(game().input().canTouch());
    Sounds();
    Block* second = tray().GetBlock(1);
    game().SelectBlock(1, second->GetNode().Position());
    game().MoveBlock(1, CellCenter(5, 5));
    EXPECT_EQ(HighlightedCells(), 0) << "nothing is previewed during the tail";
    game().UnselectBlock(1, {}, false);
    EXPECT_TRUE(Has(Sounds(), "PlayPlacedFailed"));
    EXPECT_EQ(tray().GetBlock(1), second);
}

// A quit while the piece flies in finds the game as it stood before the drop, piece in its slot;
// a quit once its cells have filled finds the drop made, lines and points included.
TEST_F(PipelineTest, AQuitDuringAPlacementComesBackWithTheDropWholeOrNotAtAll) {
    for (int x = 2; x < 10; ++x)
        Fill(x, 9);
    const int scoreBefore = game().scoreController().currentScore();
    const std::string id = tray().GetBlock(0)->Id();
    PressAndSteer(0, 0, 9);
    ASSERT_EQ(Script("touch-up\n"), 0);
    Frame();
    ASSERT_EQ(tray().GetBlock(0), nullptr);
    ASSERT_FALSE(Filled(0, 9)) << "still on its way";
    ASSERT_EQ(Script("focus lost\nrestart\nuntil-state Playing\n"), 0) << err.str();
    ASSERT_NE(tray().GetBlock(0), nullptr);
    EXPECT_EQ(tray().GetBlock(0)->Id(), id);
    EXPECT_EQ(game().scoreController().currentScore(), scoreBefore);
    EXPECT_FALSE(Filled(0, 9));
    EXPECT_TRUE(Filled(2, 9));

    PressAndSteer(0, 0, 9);
    ASSERT_EQ(Script("touch-up\n"), 0);
    for (int i = 0; i < 120 && Filled(2, 9); ++i)
        Frame();
    ASSERT_TRUE(game().placingBlock()) << "in the tail after the line broke";
    ASSERT_EQ(Script("focus lost\nrestart\nuntil-state Playing\n"), 0) << err.str();
    EXPECT_EQ(game().scoreController().currentScore(),
              scoreBefore + 2 + ScoreController::GetScoreByBrokenRowColCount(1));
    for (int x = 0; x < 10; ++x)
        EXPECT_FALSE(Filled(x, 9)) << x;
    EXPECT_EQ(tray().GetBlock(0), nullptr);
}

TEST_F(PipelineTest, AGameResumedWithNoRoomLeftEndsOncePlayBegins) {
    // One hole, and the first tray holds only two- and three-cell pieces.
    for (int x = 0; x < 10; ++x)
        for (int y = 0; y < 10; ++y)
            if (x != 0 || y != 0) Fill(x, y);
    ASSERT_EQ(Script("focus lost\nrestart\nuntil-state Lose\n"), 0) << err.str();
    ASSERT_TRUE(Filled(5, 5));
    ASSERT_EQ(Script("seconds 12\nstate\n"), 0) << err.str();
    EXPECT_TRUE(LastState()["screens"]["gameOver"]["visible"].get<bool>());
}

TEST_F(PipelineTest, ShakesFollowTheLineCount) {
    engine::Node& cam = engine::Camera::Main()->GetNode();
    const engine::Vec3 home = cam.localPosition;
    game().ShakeCamera(1);
    Frames(5);
    EXPECT_EQ(cam.localPosition, home);
    game().ShakeCamera(2);
    Frames(5);
    EXPECT_NE(cam.localPosition, home);
    EXPECT_LE((cam.localPosition - home).Magnitude(), 0.1f * 1.5f);
    Frames(20);
    EXPECT_EQ(cam.localPosition, home);
}

}  // namespace
