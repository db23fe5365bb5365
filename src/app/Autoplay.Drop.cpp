#include "app/Autoplay.h"

#include <algorithm>
#include <string>

#include "app/FingerDriver.h"
#include "app/PlainRules.h"
#include "blocks/Block.h"
#include "blocks/BlockSpawner.h"
#include "board/Board.h"
#include "board/GridElement.h"
#include "engine/BoxCollider2D.h"
#include "engine/Node.h"
#include "engine/SceneManager.h"
#include "foundation/SceneNames.h"
#include "game/GameManager.h"
#include "score/ScoreController.h"

// One drop as a player makes it: turn the piece if the plan says so, drag it over its cells, let
// go and see the placement through, then check the board, the score and the boosters against
// the plan.

namespace {

// How far the finger travels in one frame: a brisk drag the piece still keeps up with.
constexpr float kFingerStep = 1.f;
constexpr int kN = Board::GRID_SIZE;

}  // namespace

Autoplay::Drop Autoplay::Perform(const PlannedMove& move, AutoplayGame& game) {
    m_Disturbance = Disturbance::None;
    if (move.rotated) {
        if (!TurnPiece(move)) return m_RotateRoadBroken ? Drop::Interrupted : Drop::Failed;
    } else if (!SetRotateMode(false)) {
        // A drop in rotate mode spends a turn, turned or not.
        Fault("the rotate button did not turn rotate mode off");
        return Drop::Failed;
    }
    GameManager& gm = *Game();
    const Block* block = gm.spawner().GetBlock(move.slot);
    if (!block) return Failed("the chosen piece left its slot");
    const Disturbance disturbance = m_Disturbance = PickDisturbance();
    if (disturbance == Disturbance::RestartBetween) {
        RestartMidGame(true);
        return Drop::Interrupted;
    }
    // The last turn is dropped in rotate mode, which it ends. With turns to spare the mode is
    // left before the drop instead, at the same price: a drop that ends the game with the mode
    // on would hand the next game a mode that is on at the button and off in the tray.
    if (m_RotateMode && m_Expected[static_cast<size_t>(Booster::Rotate)] > 1 &&
        !SetRotateMode(false))
        return Failed("the rotate button did not turn rotate mode off");
    const DropStart start{ReadBoard(), gm.scoreController().currentScore(), block->Id(),
                          m_RotateMode};
    const int scoreBefore = start.score;
    const Drop drop = DragAndRelease(move, *block, disturbance, start);
    if (drop != Drop::Placed) return drop;
    // The placement sequence has ended: the board, the score and the counts must be as foreseen.
    GameManager& after = *Game();
    const PlainResult plain = PlainDrop(start.rows, move);
    if (ReadBoard() != plain.after) Fault("the board after a drop is not the one foreseen");
    const int expected = scoreBefore + plain.points;
    const int score = after.scoreController().currentScore();
    if (score != expected)
        Fault("the score after a drop is " + std::to_string(score) + ", not " +
              std::to_string(expected));
    // Read here, as a loss that follows resets it.
    game.score = score;
    if (start.inRotateMode) {
        Spend(Booster::Rotate);
        m_TurnUnpaid = false;
        // The last turn ends the mode.
        m_RotateMode = m_Expected[static_cast<size_t>(Booster::Rotate)] > 0;
    }
    CheckBoosters(start.inRotateMode ? "a drop in rotate mode" : "a drop");
    m_AfterSwitch = false;
    ++game.placements;
    ++m_GameDrops;
    game.lines += move.outcome.lines;
    game.maxLinesAtOnce = std::max(game.maxLinesAtOnce, move.outcome.lines);
    ++m_Totals.placements;
    m_Totals.lines += move.outcome.lines;
    ++m_Totals.dropsByLines[static_cast<size_t>(std::min(move.outcome.lines, 5))];
    if (move.rotated) ++m_Totals.rotatedDrops;
    return Drop::Placed;
}

Autoplay::Drop Autoplay::DragAndRelease(const PlannedMove& move, const Block& block,
                                        Disturbance disturbance, const DropStart& start) {
    GameManager& gm = *Game();
    const engine::BoxCollider2D* area = engine::BoxCollider2D::FindByTag(
        engine::SceneManager::Active(), Tags::SELECTION_AREAS[move.slot]);
    if (!area) return Failed("\"Selection Area\" is not on screen");

    // The board cell under the piece's first cell: its cells, as they now stand, moved onto the
    // chosen ones. The turned piece must cover exactly the cells the catalogue's turn gave.
    const auto& rel = block.relativeGridCoordinates();
    if (static_cast<int>(rel.size()) != move.count || rel.empty())
        return Failed("the piece has another number of cells than foreseen");
    GridCoordinate lowRel = rel[0], lowCell = move.cells[0];
    for (int i = 0; i < move.count; ++i) {
        const GridCoordinate r = rel[static_cast<size_t>(i)],
                             c = move.cells[static_cast<size_t>(i)];
        lowRel = {std::min(lowRel.x, r.x), std::min(lowRel.y, r.y)};
        lowCell = {std::min(lowCell.x, c.x), std::min(lowCell.y, c.y)};
    }
    const GridCoordinate first{lowCell.x - lowRel.x, lowCell.y - lowRel.y};
    Board::Bits wanted = 0, covered = 0;
    for (int i = 0; i < move.count; ++i) {
        const GridCoordinate c = move.cells[static_cast<size_t>(i)];
        const GridCoordinate r = rel[static_cast<size_t>(i)];
        wanted |= Board::Bits{1} << (c.y * kN + c.x);
        const int x = first.x + r.x, y = first.y + r.y;
        if (x >= 0 && x < kN && y >= 0 && y < kN) covered |= Board::Bits{1} << (y * kN + x);
    }
    if (wanted != covered)
        return Failed("the turned piece does not cover the cells its shape's turn gives");
    const GridElement* cell = gm.board().GetElement(first.x, first.y);
    if (!cell) return Failed("the target cell is off the board");
    const engine::Vec3 goal = cell->WorldPosition();

    const int disturbAt = DragDisturbanceFrame(disturbance);
    FingerDriver finger(FINGER, gm.spawner(), move.slot, goal, kFingerStep);
    finger.Press(area->WorldCenter());
    Step();
    for (int i = 0, rests = 0;; ++i) {
        if (i == disturbAt) {
            DisturbDrag(disturbance);
            return Drop::Interrupted;
        }
        if (i > 10 * FRAMES_PER_SECOND) {
            finger.Cancel();
            Step();
            return Failed("the piece did not reach its cell");
        }
        const FingerDriver::Progress progress = finger.Next();
        if (progress == FingerDriver::Progress::Lost) {
            finger.Cancel();
            Step();
            return Failed("the piece left its slot while dragged");
        }
        Step();
        if (progress != FingerDriver::Progress::Arrived) continue;
        // At rest over the goal: the game must preview the drop that was planned.
        Board::Bits previewed = 0;
        for (const GridElement* e : gm.checkingElements())
            previewed |= Board::Bits{1} << (e->coordinate().y * kN + e->coordinate().x);
        if (gm.canPlaceBlock() && previewed == wanted && gm.brokenLines() == move.outcome.lines)
            break;
        if (++rests < 3) continue;
        finger.Cancel();
        Step();
        return Failed("the game previews another drop than the one planned");
    }
    finger.Release();
    Step();
    if (!gm.placingBlock() && gm.spawner().GetBlock(move.slot) == &block)
        return Failed("a legal drop was refused");

    const int placementAt = PlacementDisturbanceFrame(disturbance);
    for (int i = 0;; ++i) {
        // A drop that leaves no room ends in the loss, or in the continue offer.
        if (gm.state() != GameState::Playing || !gm.placingBlock() || ContinueOfferUp()) break;
        if (i == placementAt && DisturbPlacement(disturbance, move, start))
            return Drop::Interrupted;
        if (i > 30 * FRAMES_PER_SECOND) return Failed("a placement did not end");
        Step();
    }
    return Drop::Placed;
}
