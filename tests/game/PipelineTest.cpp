#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "app/FingerDriver.h"
#include "blocks/Block.h"
#include "blocks/BlockSpawner.h"
#include "board/Board.h"
#include "boosters/BoosterController.h"
#include "boosters/ButtonBooster.h"
#include "boosters/StarProgress.h"
#include "engine/BoxCollider2D.h"
#include "engine/Camera.h"
#include "engine/Input.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/Tween.h"
#include "foundation/SceneNames.h"
#include "game/PlayerInput.h"
#include "score/ScoreController.h"
#include "support/GameFixture.h"

namespace {

using Coords = std::vector<GridCoordinate>;

struct PipelineTest : ::testing::Test, GameFixture {
    // `start` runs before play begins, e.g. to store a tray.
    explicit PipelineTest(const std::string& start = "") {
        EXPECT_EQ(Script(start + "until-state Playing\nstate\n"), 0) << err.str();
    }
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
        const engine::BoxCollider2D* area = engine::BoxCollider2D::FindByTag(
            engine::SceneManager::Active(), Tags::SELECTION_AREAS[slot]);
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
    static std::string At(engine::Vec3 p) {
        return std::to_string(p.x) + " " + std::to_string(p.y) + "\n";
    }
    // Where the finger holds a lifted piece whose first cell lies over (x, y).
    engine::Vec3 FingerFor(const Block& piece, int x, int y) {
        return CellCenter(x, y) - piece.elements().front()->localPosition -
               engine::Vec3{0, Block::FINGER_OFFSET_Y, 0};
    }
    static Coords Sorted(Coords c) {
        std::sort(c.begin(), c.end(), [](GridCoordinate a, GridCoordinate b) {
            return a.x != b.x ? a.x < b.x : a.y < b.y;
        });
        return c;
    }
    // The cells `rel` of a piece whose first cell is at (x, y).
    static Coords Shifted(const Coords& rel, int x, int y) {
        Coords out;
        for (GridCoordinate c : rel)
            out.push_back({x + c.x, y + c.y});
        return Sorted(out);
    }
    Coords Highlighted() {
        Coords out;
        for (int x = 0; x < 10; ++x)
            for (int y = 0; y < 10; ++y)
                if (board().GetElement(x, y)->state() == GridElementState::EMPTY_HIGHLIGHT)
                    out.push_back({x, y});
        return out;
    }
    // The board cells whose centres lie within half a cell of the piece's cells, as drawn.
    Coords Under(const Block& piece) {
        Coords out;
        for (const engine::Node* cell : piece.elements())
            for (int x = 0; x < 10; ++x)
                for (int y = 0; y < 10; ++y) {
                    const engine::Vec3 d = CellCenter(x, y) - cell->Position();
                    if (std::abs(d.x) < 0.5f && std::abs(d.y) < 0.5f) out.push_back({x, y});
                }
        return Sorted(out);
    }
    // Slot 0's piece lifted by the script's finger until its first cell rests over (0, 0).
    void LiftOverTheCorner(const Block& piece) {
        const engine::Vec3 from(engine::BoxCollider2D::FindByTag(engine::SceneManager::Active(),
                                                                 Tags::SELECTION_AREAS[0])
                                    ->WorldCenter());
        ASSERT_EQ(Script("touch-down " + At(from) + "touch-move " + At(FingerFor(piece, 0, 0)) +
                         "frames 30\n"),
                  0)
            << err.str();
    }
    void WaitForThePlacement() {
        for (int i = 0; i < 300 && game().placingBlock(); ++i)
            Frame();
        ASSERT_FALSE(game().placingBlock());
    }
    // Pieces on screen, in the tray or anywhere else.
    static int PiecesOut() {
        int pieces = 0;
        for (engine::Behaviour* b : engine::SceneManager::Active()->Behaviours())
            if (auto* piece = dynamic_cast<Block*>(b);
                piece && piece->GetNode().ActiveInHierarchy())
                ++pieces;
        return pieces;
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

TEST_F(PipelineTest, ARefusedDropIsTintedOverTheBoardAndShakesBeforeItFliesHome) {
    Fill(5, 5);
    Block& piece = *tray().GetBlock(0);
    // The domino's second cell over the filled one, then a free spot, then back.
    const std::string overFilled = "touch-move " + At(FingerFor(piece, 4, 5)) + "frames 30\n";
    ASSERT_EQ(Script("touch-down-tag \"Selection Area 1\"\n" + overFilled), 0) << err.str();
    EXPECT_TRUE(piece.refused());
    ASSERT_EQ(Script("touch-move " + At(FingerFor(piece, 0, 0)) + "frames 30\n"), 0);
    EXPECT_FALSE(piece.refused()) << "a legal spot";
    ASSERT_EQ(Script(overFilled), 0);
    ASSERT_TRUE(piece.refused());
    const engine::Vec3 letGo = piece.GetNode().Position();
    ASSERT_EQ(Script("touch-up\n"), 0) << err.str();
    EXPECT_FALSE(piece.refused());
    EXPECT_TRUE(Has(Sounds(), "PlayPlacedFailed")) << "at once, as before";
    const int shakeFrames = static_cast<int>(Block::REFUSED_SHAKE_DURATION * 60);
    float widest = 0;
    for (int i = 1; i < shakeFrames; ++i) {
        const engine::Vec3 d = piece.GetNode().Position() - letGo;
        EXPECT_LT(std::abs(d.x), 0.13f);
        EXPECT_FLOAT_EQ(d.y, 0) << "it shakes where it was let go";
        widest = std::max(widest, std::abs(d.x));
        Frame();
    }
    EXPECT_GT(widest, 0.05f);
    for (int i = 0; i < 120 && piece.shouldMove(); ++i)
        Frame();
    EXPECT_EQ(piece.GetNode().Position(), piece.originalPosition()) << "then home, as before";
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

// A press held still for a few frames lifts the piece and grows it above the finger, over the
// board's bottom rows in many deals; let go, it still lands nowhere.
TEST(TapTest, APressHeldStillThenLetGoSendsEveryPieceHomeInEveryDeal) {
    for (uint64_t seed = 1; seed <= 12; ++seed) {
        GameFixture g(450, 800, seed);
        ASSERT_EQ(g.Script("until-state Playing\n"), 0) << g.err.str();
        for (int slot = 0; slot < 3; ++slot) {
            const std::string tag(Tags::SELECTION_AREAS[slot]);
            ASSERT_EQ(g.Script("touch-down-tag \"" + tag + "\"\nframes 3\n"), 0) << g.err.str();
            Block* piece = g.game().spawner().GetBlock(slot);
            ASSERT_NE(piece, nullptr);
            EXPECT_TRUE(g.game().checkingElements().empty()) << "seed " << seed << " slot " << slot;
            ASSERT_EQ(g.Script("touch-up\nframes 40\nstate\n"), 0) << g.err.str();
            const nlohmann::json s = g.LastState();
            EXPECT_EQ(s["score"], 0) << "seed " << seed << " slot " << slot;
            EXPECT_EQ(g.game().spawner().GetBlock(slot), piece) << "seed " << seed;
            EXPECT_EQ(piece->GetNode().Position(), piece->originalPosition()) << "seed " << seed;
            const auto sounds = s["sounds"].get<std::vector<std::string>>();
            EXPECT_NE(std::find(sounds.begin(), sounds.end(), "PlayPlacedFailed"), sounds.end());
            for (const auto& row : s["board"])
                EXPECT_EQ(row, "..........") << "seed " << seed << " slot " << slot;
        }
    }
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

// Slot 0 a Line4 with a star on its second cell, slot 1 an L4 turned a quarter with stars on two
// cells other than its first, slot 2 a single.
const std::string kStarredTray =
    "prefs-set prefs_block_saved_data string "
    R"({"blocks":[{"id":"Line4","type":1,"blockAngle":0,"starCoords":[{"x":1,"y":0}]},)"
    R"({"id":"L4","type":1,"blockAngle":90,"starCoords":[{"x":0,"y":-1},{"x":2,"y":0}]},)"
    R"({"id":"Single","type":1,"blockAngle":0}],"spawnedCount":3})"
    "\n";

struct StarredTrayTest : PipelineTest {
    StarredTrayTest() : PipelineTest(kStarredTray) {}
};

// Dragged in six moves, the finger rests while the piece still catches up, then lets go: the
// drop is where the piece stands and every star lands on one of its cells, so a restart (which
// keeps only filled cells' stars) keeps them all.
TEST_F(StarredTrayTest, StarsDroppedFromAFingerAtRestLandOnTheirCellsAndSurviveARestart) {
    struct Case {
        int slot, x, y;
    };
    Coords stars;
    for (const Case& c : {Case{0, 2, 6}, Case{1, 5, 8}}) {
        SCOPED_TRACE(c.slot);
        Block& piece = *tray().GetBlock(c.slot);
        ASSERT_FALSE(piece.starCoordinates().empty());
        const Coords cells = Shifted(piece.relativeGridCoordinates(), c.x, c.y);
        const Coords starred = Shifted(piece.starCoordinates(), c.x, c.y);
        const engine::Vec3 from(engine::BoxCollider2D::FindByTag(engine::SceneManager::Active(),
                                                                 Tags::SELECTION_AREAS[c.slot])
                                    ->WorldCenter());
        const engine::Vec3 to = FingerFor(piece, c.x, c.y);
        ASSERT_EQ(Script("touch-down " + At(from)), 0) << err.str();
        for (int i = 1; i <= 5; ++i)
            ASSERT_EQ(Script("touch-move " + At(from + (to - from) * (i / 6.f))), 0);
        const Coords underAtLastMove = Under(piece);
        ASSERT_EQ(Script("touch-move " + At(to) + "frames 12\n"), 0);
        ASSERT_NE(Under(piece), underAtLastMove) << "the piece still catches up at the last move";
        ASSERT_EQ(Under(piece), cells);
        ASSERT_EQ(Script("touch-up\n"), 0);
        WaitForThePlacement();
        for (GridCoordinate cell : cells)
            EXPECT_TRUE(Filled(cell.x, cell.y)) << cell.x << ", " << cell.y;
        for (GridCoordinate star : starred)
            EXPECT_TRUE(board().GetElement(star.x, star.y)->containStar())
                << star.x << ", " << star.y;
        stars.insert(stars.end(), starred.begin(), starred.end());
    }
    nlohmann::json expected = nlohmann::json::array();
    for (GridCoordinate star : Sorted(stars))
        expected.push_back({star.x, star.y});
    ASSERT_EQ(Script("state\n"), 0);
    EXPECT_EQ(LastState()["boardStars"], expected);
    ASSERT_EQ(Script("focus lost\nrestart\nuntil-state Playing\nstate\n"), 0) << err.str();
    EXPECT_EQ(LastState()["boardStars"], expected);
}

TEST_F(PipelineTest, TheHighlightFollowsAPieceCatchingUpWithAFingerAtRest) {
    Block& piece = *tray().GetBlock(0);
    LiftOverTheCorner(piece);
    const Coords bottom = Shifted(piece.relativeGridCoordinates(), 0, 0);
    ASSERT_EQ(Highlighted(), bottom);
    // One long move, then the finger rests while the piece crosses the board.
    ASSERT_EQ(Script("touch-move " + At(FingerFor(piece, 0, 8))), 0);
    std::vector<Coords> seen{bottom};
    for (int i = 0; i < 30; ++i) {
        EXPECT_EQ(Highlighted(), Under(piece)) << "frame " << i;
        if (Highlighted() != seen.back()) seen.push_back(Highlighted());
        Frame();
    }
    const Coords top = Shifted(piece.relativeGridCoordinates(), 0, 8);
    EXPECT_EQ(seen.back(), top);
    EXPECT_GT(seen.size(), 2u) << "the highlight passes the rows in between";
    EXPECT_TRUE(game().canPlaceBlock());
    ASSERT_EQ(Script("touch-up\n"), 0);
    WaitForThePlacement();
    for (GridCoordinate cell : top)
        EXPECT_TRUE(Filled(cell.x, cell.y)) << cell.x << ", " << cell.y;
}

TEST_F(PipelineTest, AFlickLetGoMidFlightLandsUnderThePieceAsItWasLastDrawn) {
    Block& piece = *tray().GetBlock(0);
    LiftOverTheCorner(piece);
    // A fast flick to the top row: the piece trails the finger by rows when it is let go.
    ASSERT_EQ(Script("touch-move " + At(FingerFor(piece, 0, 9)) + "frames 2\n"), 0);
    const Coords drawn = Under(piece);
    ASSERT_EQ(drawn.size(), piece.elements().size()) << "the piece is over the board";
    ASSERT_NE(drawn, Shifted(piece.relativeGridCoordinates(), 0, 9)) << "still on its way";
    EXPECT_EQ(Highlighted(), drawn);
    // The last move and the release in one frame.
    const engine::Vec3 last = FingerFor(piece, 0, 9) + engine::Vec3{0.3f, 0, 0};
    runtime->Input().FingerMove(7, game().m_Camera->WorldToScreenPoint(last));
    runtime->Input().FingerUp(7, game().m_Camera->WorldToScreenPoint(last));
    Frame();
    WaitForThePlacement();
    for (GridCoordinate cell : drawn)
        EXPECT_TRUE(Filled(cell.x, cell.y)) << cell.x << ", " << cell.y;
}

TEST_F(PipelineTest, APieceHeldStillThroughThePreviousPlacementsTailDropsWhereItStands) {
    for (int x = 2; x < 10; ++x)
        Fill(x, 9);  // the first drop clears a line: a 0.3 s tail
    engine::Node& first = tray().GetBlock(0)->GetNode();
    PressAndSteer(0, 0, 9);
    ASSERT_EQ(Script("touch-up\n"), 0);
    for (int i = 0; i < 120 && first.ActiveInHierarchy(); ++i)
        Frame();
    const Coords cells = Shifted(tray().GetBlock(1)->relativeGridCoordinates(), 5, 5);
    PressAndSteer(1, 5, 5);
    ASSERT_TRUE(game().placingBlock()) << "the second piece came to rest within the tail";
    EXPECT_EQ(HighlightedCells(), 0);
    WaitForThePlacement();
    EXPECT_EQ(Highlighted(), cells);
    ASSERT_EQ(Script("touch-up\n"), 0);
    WaitForThePlacement();
    for (GridCoordinate cell : cells)
        EXPECT_TRUE(Filled(cell.x, cell.y)) << cell.x << ", " << cell.y;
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
    EXPECT_TRUE(game().CheckAvailableSpaceForBlocks());  // a rotate turn is in stock
    EXPECT_FALSE(tray().GetBlock(0)->active());
    for (int i = 0; i < BoosterController::DEFAULT_ROTATE_COUNT; ++i)
        game().pBoosterController().HandleJustUsedRotatedBlock();
    EXPECT_FALSE(game().CheckAvailableSpaceForBlocks());  // no turn in stock: lost
}

// With every piece greyed and the game alive only through a turn, the rotate button pulses until
// the turn is made, through rotate mode and out of it.
TEST_F(PipelineTest, WhenOnlyATurnedPieceFitsTheRotateButtonPulsesUntilTheTurn) {
    for (int x = 0; x < 10; ++x)
        for (int y = 0; y < 10; ++y)
            if (!(x == 9 && (y == 0 || y == 1))) Fill(x, y);
    tray().DespawnBlock(2);
    BoosterController& boosters = game().pBoosterController();
    ASSERT_TRUE(game().CheckAvailableSpaceForBlocks());
    EXPECT_TRUE(boosters.showsTurnNeeded());
    EXPECT_TRUE(engine::SceneManager::Active()->Tweens().IsTweening(ButtonBooster::HIGHLIGHT_ID));
    game().SelectBoosterRotate();
    game().SelectBoosterRotate();  // in and out again, nothing turned
    EXPECT_TRUE(engine::SceneManager::Active()->Tweens().IsTweening(ButtonBooster::HIGHLIGHT_ID))
        << "still needed";
    game().SelectBoosterRotate();
    ASSERT_EQ(Script("touch-down-tag \"Selection Area 1\"\ntouch-up\nframes 40\n"), 0);
    EXPECT_TRUE(tray().GetBlock(0)->active()) << "turned upright, it fits the gap";
    EXPECT_FALSE(boosters.showsTurnNeeded());
    game().SelectBoosterRotate();
    EXPECT_FALSE(engine::SceneManager::Active()->Tweens().IsTweening(ButtonBooster::HIGHLIGHT_ID));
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

// The drop is made the moment the piece leaves the finger: a quit while it flies in, or in the
// tail after its line broke, finds the drop made, lines and points included, never a part of it.
struct QuitDuringAPlacement : PipelineTest, ::testing::WithParamInterface<bool> {};

TEST_P(QuitDuringAPlacement, ComesBackWithTheDropMadeWhole) {
    const bool inFlight = GetParam();
    for (int x = 2; x < 10; ++x)
        Fill(x, 9);
    const int scoreBefore = game().scoreController().currentScore();
    PressAndSteer(0, 0, 9);
    ASSERT_EQ(Script("touch-up\n"), 0);
    Frame();
    ASSERT_EQ(tray().GetBlock(0), nullptr);
    const GridElement& lineCell = *board().GetElement(2, 9);
    if (inFlight) {
        ASSERT_NE(lineCell.state(), GridElementState::NORMAL) << "the line waits to break";
    } else {
        for (int i = 0; i < 120 && lineCell.state() != GridElementState::NORMAL; ++i)
            Frame();
        ASSERT_TRUE(game().placingBlock()) << "in the tail after the line broke";
    }
    ASSERT_EQ(Script("focus lost\nrestart\nuntil-state Playing\n"), 0) << err.str();
    EXPECT_EQ(game().scoreController().currentScore(),
              scoreBefore + 2 + ScoreController::GetScoreByBrokenRowColCount(1));
    for (int x = 0; x < 10; ++x)
        EXPECT_FALSE(Filled(x, 9)) << x;
    EXPECT_EQ(tray().GetBlock(0), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Moments, QuitDuringAPlacement, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "InFlight" : "InTheTail"; });

// A replay ends the drop under way, whenever it comes: in flight, settling, or in the tail of the
// line it clears. The new game starts empty, at 0 points, and is saved as such.
struct ReplayDuringADrop : PipelineTest, ::testing::WithParamInterface<int> {};

TEST_P(ReplayDuringADrop, StartsTheNewGameEmptyAtNoPointsWithOnlyItsOwnTray) {
    for (int x = 2; x < 10; ++x)
        Fill(x, 9);
    PressAndSteer(0, 0, 9);
    ASSERT_EQ(Script("touch-up\n"), 0);
    Frames(GetParam());
    ASSERT_TRUE(game().placingBlock());
    game().Replay();
    ASSERT_EQ(Script("until-state Playing\nseconds 1\nfocus lost\nstate\n"), 0) << err.str();
    const nlohmann::json s = LastState();
    EXPECT_EQ(s["score"], 0);
    for (const auto& row : s["board"])
        EXPECT_EQ(row, "..........");
    EXPECT_EQ(s["prefs"]["prefs_last_score"], 0);
    EXPECT_EQ(s["prefs"]["prefs_board_saved_data"].dump().find("coordX"), std::string::npos);
    EXPECT_EQ(PiecesOut(), 3) << "the dropped piece is gone with its game";
    EXPECT_FALSE(game().placingBlock());
}

INSTANTIATE_TEST_SUITE_P(Moments, ReplayDuringADrop, ::testing::Values(1, 6, 12, 18, 24));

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
    engine::Node& cam = engine::Camera::MainOf(engine::SceneManager::Active())->GetNode();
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

namespace {

// A row of nine with a star at its left end, a tray of one-cell pieces, and the chest at
// `stars` with a bomb in it.
std::string StarRowStart(int stars) {
    std::string grid;
    for (int x = 0; x < 9; ++x)
        grid += std::string(x ? "," : "") + R"({"coordX":)" + std::to_string(x) +
                R"(,"coordY":0,"type":1,"containStar":)" + (x == 0 ? "true" : "false") + "}";
    const std::string one = R"({"id":"One","type":1,"blockAngle":0})";
    return "prefs-set prefs_shown_tutorial int 1\n"
           "prefs-set prefs_board_saved_data string {\"grid\":[" +
           grid +
           "]}\n"
           "prefs-set prefs_block_saved_data string {\"blocks\":[" +
           one + "," + one + "," + one +
           "],\"spawnedCount\":3}\n"
           "prefs-set prefs_chest_collected_stars int " +
           std::to_string(stars) +
           "\n"
           "prefs-set prefs_chest_reward_booster_type int 2\n";
}

struct StarsOnTheirWay : PipelineTest, ::testing::WithParamInterface<int> {
    StarsOnTheirWay() : PipelineTest(StarRowStart(GetParam())) {}
};

}  // namespace

// The stars a drop clears are the chest's the moment it is made: a quit while they fly to the
// bar, or before the chest they fill opens on screen, keeps them, and the booster they win.
TEST_P(StarsOnTheirWay, AreKeptByAQuitBeforeTheyReachTheBar) {
    const int starsBefore = GetParam();
    const int bombsBefore = game().pBoosterController().bombRemainingCount();
    ASSERT_EQ(Script("drag 0 9 0\nfocus lost\nrestart\nuntil-state Playing\nstate\n"), 0)
        << err.str();
    const nlohmann::json s = LastState();
    EXPECT_EQ(s["board"][9], "..........");
    const bool opens = starsBefore + 1 == StarProgress::STAR_AMOUNT_PER_CHEST;
    EXPECT_EQ(s["prefs"]["prefs_chest_collected_stars"], opens ? 0 : starsBefore + 1);
    EXPECT_EQ(s["chest"]["stars"], opens ? 0 : starsBefore + 1);
    EXPECT_EQ(s["prefs"].value("prefs_bomb_count", bombsBefore), bombsBefore + (opens ? 1 : 0));
}

INSTANTIATE_TEST_SUITE_P(Chest, StarsOnTheirWay, ::testing::Values(0, 5));
