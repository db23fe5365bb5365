/*
 * Plays the tutorial through the same finger input as any other drop and checks the game after
 * each board. For each board the loop waits for rest, TutorialMove turns the board's data into a
 * PlannedMove, DragAndRelease carries it out, and PlainDrop's reckoning is held against the score
 * and the board. RowsOf and BitsOf put the data's cells into the forms that ReadBoard and the cell
 * comparisons use. A bare Fault notes a mismatch and play goes on; a returned Fault gives false,
 * on which PlayGame marks the game stuck.
 */
#include "app/Autoplay.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>

#include "app/FingerDriver.h"
#include "app/PlainRules.h"
#include "app/Runtime.h"
#include "blocks/Block.h"
#include "blocks/BlockSpawner.h"
#include "board/Board.h"
#include "board/GridElement.h"
#include "boosters/BoosterController.h"
#include "engine/BoxCollider2D.h"
#include "engine/Node.h"
#include "engine/SceneManager.h"
#include "engine/Store.h"
#include "foundation/Consts.h"
#include "foundation/SceneNames.h"
#include "game/GameManager.h"
#include "score/ScoreController.h"

// The tutorial as a new player meets it: each board's middle piece dropped on the board's
// targets, once after a try elsewhere, which the board refuses. After the last board the game
// goes on as any other, with its booster buttons back.

namespace {

// Only the refused try uses this step; the planned drops take theirs from DragAndRelease.
constexpr float kFingerStep = 1.f;
constexpr int kN = Board::GRID_SIZE;
// More drops than the boards, and still a board up: the tutorial does not end.
constexpr int kMaxTutorialDrops = 10;

// The board a tutorial board starts from, as its data draws it.
BoardRows RowsOf(const TutorialData& data) {
    BoardRows rows{};
    // Data without a "grid" array counts as an empty board.
    const auto grid = data.boardData->find("grid");
    if (grid == data.boardData->end() || !grid->is_array()) return rows;
    for (const auto& cell : *grid) {
        // A missing coordinate becomes -1 and fails the range check, and a missing type counts as
        // empty. A filled cell at x 2, y 3 sets bit 2 of rows[3], the value 4.
        const int x = cell.value("coordX", -1), y = cell.value("coordY", -1);
        if (x >= 0 && x < kN && y >= 0 && y < kN && cell.value("type", 0) > 0)
            rows[static_cast<size_t>(y)] |= static_cast<uint16_t>(1u << x);
    }
    return rows;
}

// One bit per cell, y * kN + x, so two lists compare equal whatever their order. Cells off the
// board are left out, which also keeps the shift from going negative.
Board::Bits BitsOf(const std::vector<GridCoordinate>& cells) {
    Board::Bits bits = 0;
    for (const GridCoordinate& c : cells)
        if (c.x >= 0 && c.x < kN && c.y >= 0 && c.y < kN)
            bits |= Board::Bits{1} << (c.y * kN + c.x);
    return bits;
}

}  // namespace

// The caller must have made sure that a game and its tutorial data are there, as both are
// dereferenced unchecked. On false the move may be half filled.
bool Autoplay::TutorialMove(PlannedMove& move) {
    const GameManager& gm = *Game();
    const TutorialData& data = *gm.currentTutorialData();
    const Block* block = gm.spawner().GetBlock(1);
    if (!block) return Fault("a tutorial board has no piece in its middle slot");
    const auto& rel = block->relativeGridCoordinates();
    const auto& targets = data.targetPositions;
    // Guards the reads of rel[0] and targets[0] and the writes into move.cells below.
    if (rel.empty() || rel.size() != targets.size() || rel.size() > move.cells.size())
        return Fault("the tutorial's piece has another number of cells than its targets");
    // The anchor that lays the piece's lowest corner on the targets' lowest corner.
    GridCoordinate lowRel = rel[0], lowTarget = targets[0];
    for (size_t i = 0; i < rel.size(); ++i) {
        lowRel = {std::min(lowRel.x, rel[i].x), std::min(lowRel.y, rel[i].y)};
        lowTarget = {std::min(lowTarget.x, targets[i].x), std::min(lowTarget.y, targets[i].y)};
    }
    // With the piece's lowest corner at (-1, 0) and the targets' at (3, 4) the anchor is (4, 4),
    // and the piece's cell (-1, 0) lands on (3, 4).
    const int x = lowTarget.x - lowRel.x, y = lowTarget.y - lowRel.y;
    move.slot = 1;
    move.angle = block->blockAngle();
    move.count = static_cast<int>(rel.size());
    std::vector<GridCoordinate> cells;
    for (size_t i = 0; i < rel.size(); ++i) {
        move.cells[i] = {x + rel[i].x, y + rel[i].y};
        cells.push_back(move.cells[i]);
    }
    // An equal count and corner do not make an equal shape: a mirrored piece would pass both, so
    // the cells themselves are compared.
    if (BitsOf(cells) != BitsOf(targets))
        return Fault("the tutorial's piece, as dealt, cannot cover its targets");
    // The outcome goes into the move because DragAndRelease holds its line count against the
    // game's preview.
    if (!EvaluateDrop(ReadBoard(), rel.data(), move.count, x, y, move.outcome))
        return Fault("the tutorial's targets are not free");
    return true;
}

bool Autoplay::PlayTutorial() {
    bool triedElsewhere = false;
    for (int drops = 0; Game() && Game()->currentTutorialData(); ++drops) {
        if (drops >= kMaxTutorialDrops)
            return Fault("the tutorial still shows a board after " +
                         std::to_string(kMaxTutorialDrops) + " drops");
        if (!WaitSettled()) return false;
        GameManager& gm = *Game();
        // WaitSettled may have run frames, so the data is looked up again before TutorialMove
        // dereferences it.
        if (!gm.currentTutorialData()) break;
        if (gm.spawner().GetBlock(0) || gm.spawner().GetBlock(2))
            Fault("a tutorial board holds a piece beside its middle one");
        PlannedMove move;
        if (!TutorialMove(move)) return false;
        const Block* block = gm.spawner().GetBlock(1);
        const int board = gm.tutorialBoard();
        // Taken before the try elsewhere, which must change nothing, so it serves as the planned
        // drop's starting point too.
        const DropStart start{ReadBoard(), gm.scoreController().currentScore(), block->Id(), false};

        if (!triedElsewhere) {
            // A drop anywhere but the targets flies back.
            triedElsewhere = true;
            const auto& rel = block->relativeGridCoordinates();
            const Board::Bits targets = BitsOf(gm.currentTutorialData()->targetPositions);
            DropOutcome outcome;
            // The first anchor that fits wins, row by row from (0, 0). If a flat two-cell piece
            // has targets (0, 0) and (1, 0) on an empty board, that anchor is passed over and (1,
            // 0) is taken.
            const GridElement* elsewhere = nullptr;
            for (int y = 0; y < kN && !elsewhere; ++y)
                for (int x = 0; x < kN && !elsewhere; ++x) {
                    std::vector<GridCoordinate> cells;
                    for (const GridCoordinate& r : rel)
                        cells.push_back({x + r.x, y + r.y});
                    if (BitsOf(cells) != targets &&
                        EvaluateDrop(start.rows, rel.data(), move.count, x, y, outcome))
                        elsewhere = gm.board().GetElement(x, y);
                }
            // When the piece fits nowhere else, the try is skipped for good and the planned drop
            // follows.
            if (elsewhere) {
                const engine::BoxCollider2D* area = engine::BoxCollider2D::FindByTag(
                    engine::SceneManager::Active(), Tags::SELECTION_AREAS[1]);
                if (!area) return Fault("\"Selection Area 2\" is not on screen");
                FingerDriver finger(FINGER, gm.spawner(), 1, elsewhere->WorldPosition(),
                                    kFingerStep);
                finger.Press(area->WorldCenter());
                Step();
                for (int i = 0; finger.Next() != FingerDriver::Progress::Arrived; ++i) {
                    if (i > 10 * FRAMES_PER_SECOND) return Fault("the tutorial's piece got stuck");
                    Step();
                }
                if (gm.canPlaceBlock()) Fault("a tutorial board takes a drop off its targets");
                finger.Release();
                Step();
                // The slot is compared first, so the block is asked whether it moves only while
                // the slot still holds it.
                for (int i = 0; gm.spawner().GetBlock(1) == block && block->shouldMove(); ++i) {
                    if (i > 2 * FRAMES_PER_SECOND)
                        return Fault("the tutorial's piece did not fly back");
                    Step();
                }
                // This one returns, since the planned move and the block pointer are good only if
                // the refusal left everything in place.
                if (gm.placingBlock() || gm.spawner().GetBlock(1) != block ||
                    ReadBoard() != start.rows || gm.tutorialBoard() != board)
                    return Fault("a drop off a tutorial board's targets was taken");
                if (!WaitSettled()) return false;
            }
        }

        // With no disturbance both disturbance frames are -1 and never come up, so anything but
        // Placed is a failure already reported.
        if (DragAndRelease(move, *block, Disturbance::None, start) != Drop::Placed) return false;
        ++m_Totals.tutorialBoards;
        ++m_GameDrops;
        const GameManager& after = *Game();
        const int score = after.scoreController().currentScore();
        const PlainResult plain = PlainDrop(start.rows, move);
        if (score != start.score + plain.points)
            Fault("the score after a tutorial drop is " + std::to_string(score) + ", not " +
                  std::to_string(start.score + plain.points));
        // A following board replaces what the drop left, so the board is held against the next
        // one's data; only after the last drop can it be compared with plain.after.
        if (const TutorialData* next = after.currentTutorialData()) {
            if (after.tutorialBoard() != board + 1)
                Fault("a tutorial drop was followed by board " +
                      std::to_string(after.tutorialBoard()) + ", not " + std::to_string(board + 1));
            if (ReadBoard() != RowsOf(*next))
                Fault("the next tutorial board is not the one its data draws");
        } else if (ReadBoard() != plain.after) {
            Fault("the board after the tutorial's last drop is not the one foreseen");
        }
        CheckBoosters("a tutorial drop");
    }
    if (!WaitSettled()) return false;
    // A key that was never stored reads as 0 and faults too.
    if (m_Runtime.Store().GetInt(Consts::PREFS_SHOWN_TUTORIAL).value_or(0) != 1)
        Fault("the tutorial ended without being stored as shown");
    const GameManager& gm = *Game();
    // WaitSettled is content with a single piece at rest, so each slot is looked at here.
    for (int i = 0; i < BlockSpawner::SLOT_COUNT; ++i)
        if (!gm.spawner().GetBlock(i))
            Fault("the first tray after the tutorial has slot " + std::to_string(i) + " empty");
    // The booster buttons take presses again: the modes go on and off, both free untouched.
    for (const std::string_view tag : {Tags::USE_ROTATE, Tags::USE_SWITCH, Tags::USE_BOMB})
        if (!engine::BoxCollider2D::FindByTag(engine::SceneManager::Active(), tag))
            Fault("after the tutorial the \"" + std::string(tag) + "\" button takes no press");
    const BoosterCounts before = GameCounts();
    // Without a turn to spend the round trip is skipped; if the mode does not go on, the second
    // press is not tried.
    if (gm.pBoosterController().IsAvailableRotateTurn() &&
        (!SetRotateMode(true) || !SetRotateMode(false)))
        Fault("after the tutorial the rotate button does not turn rotate mode on and off");
    if (CanBomb() && (!SetBombMode(true) || !SetBombMode(false)))
        Fault("after the tutorial the bomb button does not arm the bomb and put it away");
    if (GameCounts() != before) Fault("the modes' round trips after the tutorial spent a booster");
    return true;
}
