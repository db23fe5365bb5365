#include "app/Autoplay.h"

#include <algorithm>
#include <string>
#include <utility>

#include "app/FingerDriver.h"
#include "blocks/Block.h"
#include "blocks/BlockSpawner.h"
#include "board/Board.h"
#include "board/GridElement.h"
#include "engine/BoxCollider2D.h"
#include "engine/Node.h"
#include "foundation/SceneNames.h"
#include "game/GameManager.h"
#include "score/ScoreController.h"

// One drop as a player makes it: turn the piece if the plan says so, drag it over its cells, let
// go and see the placement through, then check the board and the score against the plan.

namespace {

// How far the finger travels in one frame: a brisk drag the piece still keeps up with.
constexpr float kFingerStep = 1.f;
constexpr int kN = Board::GRID_SIZE;

}  // namespace

Autoplay::Drop Autoplay::Perform(const PlannedMove& move, AutoplayGame& game) {
    GameManager& gm = *Game();
    m_Disturbance = Disturbance::None;
    if (move.rotated) {
        if (!TurnPiece(move)) return m_RotateRoadBroken ? Drop::Interrupted : Drop::Failed;
    } else if (gm.spawner().enabledRotate() && !SetRotateMode(false)) {
        // A drop in rotate mode spends a turn, turned or not.
        Fault("the rotate button did not turn rotate mode off");
        return Drop::Failed;
    }
    const Block* block = gm.spawner().GetBlock(move.slot);
    if (!block) return Failed("the chosen piece left its slot");
    const Disturbance disturbance = m_Disturbance = PickDisturbance();
    if (disturbance == Disturbance::RestartBetween) {
        RestartMidGame(true);
        return Drop::Interrupted;
    }
    const DropStart start{ReadBoard(), gm.scoreController().currentScore(), block->Id()};
    const int scoreBefore = start.score;
    const Drop drop = DragAndRelease(move, *block, disturbance, start);
    if (drop != Drop::Placed) return drop;
    // The placement sequence has ended: the board and the score must be as foreseen.
    GameManager& after = *Game();
    if (ReadBoard() != move.outcome.after) Fault("the board after a drop is not the one foreseen");
    const int expected = scoreBefore + PredictedPoints(move);
    const int score = after.scoreController().currentScore();
    if (score != expected)
        Fault("the score after a drop is " + std::to_string(score) + ", not " +
              std::to_string(expected));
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

bool Autoplay::SetRotateMode(bool on) {
    GameManager& gm = *Game();
    if (gm.spawner().enabledRotate() == on) return true;
    const engine::BoxCollider2D* button = engine::BoxCollider2D::FindByTag(Tags::USE_ROTATE);
    if (!button) return false;
    const engine::Vec2 at = button->WorldCenter();
    Press(at.x, at.y);
    Step();
    Release(at.x, at.y);
    Step();
    return Game() && Game()->spawner().enabledRotate() == on;
}

bool Autoplay::TurnPiece(const PlannedMove& move) {
    if (!SetRotateMode(true)) {
        static bool told = false;  // once a run, however many autoplays it makes
        if (!std::exchange(told, true))
            m_Err << "autoplay: the rotate button does not turn rotate mode on; drops that need "
                     "a turn are left out\n";
        m_RotateRoadBroken = true;
        return false;
    }
    GameManager& gm = *Game();
    const Block* block = gm.spawner().GetBlock(move.slot);
    const engine::BoxCollider2D* area =
        engine::BoxCollider2D::FindByTag(Tags::SELECTION_AREAS[move.slot]);
    if (!block || !area) return Fault("the piece to turn is not in its slot");
    const int quarters = TurnBetween(block->blockAngle(), move.angle) / 90;
    for (int q = 0; q < quarters; ++q) {
        // In rotate mode a tap without a drag turns the piece a quarter.
        const engine::Vec2 at = area->WorldCenter();
        Press(at.x, at.y);
        Step();
        Release(at.x, at.y);
        Step();
        for (int i = 0;
             i < FRAMES_PER_SECOND && (block->GetNode().localRotation != 0 || block->shouldMove());
             ++i)
            Step();
    }
    if (block->blockAngle() != move.angle)
        return Fault("taps in rotate mode turned the piece to " +
                     std::to_string(static_cast<int>(block->blockAngle())) + ", not " +
                     std::to_string(static_cast<int>(move.angle)));
    return true;
}

Autoplay::Drop Autoplay::DragAndRelease(const PlannedMove& move, const Block& block,
                                        Disturbance disturbance, const DropStart& start) {
    GameManager& gm = *Game();
    const engine::BoxCollider2D* area =
        engine::BoxCollider2D::FindByTag(Tags::SELECTION_AREAS[move.slot]);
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
        if (gm.state() != GameState::Playing || !gm.placingBlock()) break;
        if (i == placementAt && DisturbPlacement(disturbance, move, start))
            return Drop::Interrupted;
        if (i > 30 * FRAMES_PER_SECOND) return Failed("a placement did not end");
        Step();
    }
    return Drop::Placed;
}
