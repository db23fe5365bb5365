#include "app/Autoplay.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <ostream>
#include <utility>

#include "app/FingerDriver.h"
#include "app/Runtime.h"
#include "blocks/Block.h"
#include "blocks/BlockSpawnRule.h"
#include "blocks/BlockSpawner.h"
#include "board/Board.h"
#include "board/GridElement.h"
#include "boosters/BoosterController.h"
#include "engine/BoxCollider2D.h"
#include "engine/Button.h"
#include "engine/Camera.h"
#include "engine/EventSystem.h"
#include "engine/Input.h"
#include "engine/Node.h"
#include "engine/RectTransform.h"
#include "engine/SceneManager.h"
#include "engine/Store.h"
#include "foundation/Consts.h"
#include "foundation/Logger.h"
#include "game/GameManager.h"
#include "game/PlayerInput.h"
#include "score/ScoreController.h"
#include "sound/SoundManager.h"

namespace {

constexpr float kFrame = 1.f / 60.f;
constexpr int kFramesPerSecond = 60;
// A platform finger id of our own, apart from the mouse's and the scripts'.
constexpr int64_t kFinger = 11;
// How far the finger travels in one frame: a brisk drag the piece still keeps up with.
constexpr float kFingerStep = 1.f;
constexpr unsigned kFullRow = 0x3FF;
constexpr int kN = Board::GRID_SIZE;
constexpr std::string_view kAreas[BlockSpawner::SLOT_COUNT] = {
    "Selection Area 1", "Selection Area 2", "Selection Area 3"};
constexpr std::string_view kUseRotate = "Use Rotate";
constexpr std::string_view kReplayButton = "ReplayButton";
// Failed drops in a row before a game is given up as stuck.
constexpr int kMaxFailedDrops = 3;

GameManager* Game() {
    return GameManager::s_InstanceExists() ? &GameManager::Instance() : nullptr;
}

engine::Vec2 ToScreen(float x, float y) {
    const engine::Camera* cam = engine::Camera::Main();
    return cam ? cam->WorldToScreenPoint({x, y, 0}) : engine::Vec2{};
}

bool TraySettled(const BlockSpawner& spawner) {
    bool any = false;
    for (int i = 0; i < BlockSpawner::SLOT_COUNT; ++i) {
        const Block* b = spawner.GetBlock(i);
        if (!b) continue;
        any = true;
        if (b->shouldMove() || b->shouldBePlaced()) return false;
    }
    return any;
}

bool Better(const DropOutcome& a, const DropOutcome& b) {
    if (a.lines != b.lines) return a.lines > b.lines;
    if (a.holes != b.holes) return a.holes < b.holes;
    // Past the two rules, a snug drop, then one that leaves lines fuller, plays longer games.
    if (a.contact != b.contact) return a.contact > b.contact;
    return a.potential > b.potential;
}

// The points a drop's lines earn, kept apart from the game's own table so that either can
// catch the other out.
int LinePoints(int lines) {
    static constexpr int kTable[] = {0, 100, 300, 600, 1000, 1500};
    return lines < 6 ? kTable[std::max(0, lines)] : lines * 400;
}

bool Filled(const BoardRows& rows, int x, int y) {
    return x < 0 || x >= kN || y < 0 || y >= kN || (rows[static_cast<size_t>(y)] >> x & 1u);
}

void AppendDouble(std::ostream& out, double v) {
    // Two decimals are plenty for seconds and rates, and keep the lines steady to compare.
    const auto old = out.precision();
    out << std::fixed;
    out.precision(2);
    out << v;
    out.precision(old);
    out << std::defaultfloat;
}

// Shape ids come from the catalogue file: quote them as JSON, whatever they hold.
void AppendJsonString(std::ostream& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    out << '"';
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '"' || c == '\\')
            out << '\\' << ch;
        else if (c < 0x20)
            out << "\\u00" << kHex[c >> 4] << kHex[c & 15];
        else
            out << ch;
    }
    out << '"';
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

Autoplay::Autoplay(Runtime& runtime, AutoplaySettings settings, std::ostream& out,
                   std::ostream& err)
    : m_Runtime(runtime),
      m_Settings(settings),
      m_Out(out),
      m_Err(err),
      m_PolicyRandom(settings.seed ^ 0x5EEDull),
      m_DisturbRandom(settings.seed ^ 0xD157ull) {
    m_Scores.reserve(static_cast<size_t>(std::max(0, settings.games)));
}

int Autoplay::Run() {
    const auto start = std::chrono::steady_clock::now();
    for (m_GameIndex = 0; m_GameIndex < m_Settings.games; ++m_GameIndex) {
        GameRecord game;
        game.seed = m_Settings.seed + static_cast<uint64_t>(m_GameIndex);
        m_PolicyRandom.Seed(game.seed ^ 0x5EEDull);
        const bool played = PlayGame(game);
        const bool ended = played && EndGame(game);
        game.frames = m_GameFrames;
        game.seconds = m_GameSeconds;
        ++m_Totals.games;
        m_Scores.push_back(game.score);
        // Headless runs keep the log and the sounds for the next snapshot; none comes here, so
        // a long run would hold them all.
        Logger::TakeCapturedLines();
        SoundManager::TakePlayedNames();
        if (m_Settings.printGames) PrintGame(game);
        if (!ended) break;  // no next game can start after this one
    }
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (m_Settings.printSummary) PrintSummary(wall);
    m_Out.flush();
    return m_Totals.faults == 0 ? 0 : 1;
}

void Autoplay::Step() {
    m_Runtime.Frame(kFrame);
    ++m_GameFrames;
    ++m_Totals.frames;
    const GameManager* gm = Game();
    if (m_Runtime.Focused() && gm && gm->state() == GameState::Playing) m_GameSeconds += kFrame;
}

void Autoplay::Press(float x, float y) {
    engine::Input::FingerDown(kFinger, ToScreen(x, y));
}
void Autoplay::Release(float x, float y) {
    engine::Input::FingerUp(kFinger, ToScreen(x, y));
}

Autoplay::Drop Autoplay::Failed(const std::string& what) {
    Fault(what);
    return Drop::Failed;
}

bool Autoplay::Fault(const std::string& what) {
    ++m_Totals.faults;
    m_Err << "autoplay: game " << m_GameIndex << " (seed " << m_Settings.seed + m_GameIndex
          << "), after " << m_GameDrops << " drops: " << what;
    switch (m_Disturbance) {
        case Disturbance::FocusDuringDrag:
            m_Err << " (the focus went during the drag)";
            break;
        case Disturbance::FocusDuringPlacement:
            m_Err << " (the focus went during the placement)";
            break;
        case Disturbance::RestartBetween:
            m_Err << " (after a quit)";
            break;
        case Disturbance::RestartDuringDrag:
            m_Err << " (after a quit during the drag)";
            break;
        case Disturbance::RestartDuringPlacement:
            m_Err << " (after a quit during the placement)";
            break;
        case Disturbance::None:
            break;
    }
    m_Err << "\n";
    return false;
}

BoardRows Autoplay::ReadBoard() const {
    BoardRows rows{};
    if (const GameManager* gm = Game())
        for (int y = 0; y < kN; ++y)
            rows[static_cast<size_t>(y)] = gm->board().RowBits(y);
    return rows;
}

bool Autoplay::PlayGame(GameRecord& game) {
    m_GameFrames = 0;
    m_GameSeconds = 0;
    m_GameDrops = 0;
    if (!WaitForPlay(true)) return false;
    int failedDrops = 0;
    while (true) {
        if (!WaitSettled()) {
            game.stuck = true;
            return true;
        }
        GameManager& gm = *Game();
        game.score = gm.scoreController().currentScore();
        if (gm.state() == GameState::Lose) return true;
        CountDeals();
        Move move;
        if (!ChooseMove(move)) {
            // No piece fits as it stands and none can be turned to fit, yet the game is not
            // lost: a player would be stuck here too.
            game.stuck = true;
            return true;
        }
        const Drop drop = Perform(move, game);
        failedDrops = drop == Drop::Failed ? failedDrops + 1 : 0;
        if (failedDrops >= kMaxFailedDrops) {
            game.stuck = true;
            return true;
        }
    }
}

bool Autoplay::WaitForPlay(bool freshGame) {
    for (int i = 0;; ++i) {
        const GameManager* gm = Game();
        if (gm && gm->state() == GameState::Playing) break;
        // A game resumed with no room left ends as soon as play begins, still as it was left.
        if (gm && gm->state() == GameState::Lose && !freshGame) return true;
        if (i >= 60 * kFramesPerSecond) return Fault("the game did not reach Playing in 60 s");
        Step();
    }
    // A replay wipes the board with an animation; a resumed game's board must hold still.
    BoardRows last = ReadBoard();
    for (int i = 0, still = 0; still < 30; ++i) {
        if (i >= 10 * kFramesPerSecond)
            return Fault(freshGame ? "the board of a new game did not empty in 10 s"
                                   : "the board of a resumed game did not hold still");
        Step();
        const BoardRows rows = ReadBoard();
        const bool empty = std::all_of(rows.begin(), rows.end(), [](uint16_t r) { return !r; });
        still = rows == last && (!freshGame || empty) ? still + 1 : 0;
        last = rows;
    }
    if (const GameManager* gm = Game()) m_LastSpawnedCount = gm->spawner().spawnedCount();
    if (freshGame) m_LastSpawnedCount = 0;  // the first tray of a new game counts as dealt
    return true;
}

bool Autoplay::WaitSettled() {
    for (int i = 0; i < 30 * kFramesPerSecond; ++i) {
        const GameManager* gm = Game();
        if (gm && gm->state() == GameState::Lose) return true;
        if (gm && gm->state() == GameState::Playing && !gm->placingBlock() &&
            gm->input().canTouch() && TraySettled(gm->spawner()))
            return true;
        Step();
    }
    return Fault("the game did not come to rest in 30 s");
}

void Autoplay::CountDeals() {
    const BlockSpawner& spawner = Game()->spawner();
    const auto& rules = spawner.blockRules();
    if (m_Totals.shapeIds.size() != rules.size()) {
        m_Totals.shapeIds.clear();
        for (const auto& r : rules)
            m_Totals.shapeIds.push_back(r.id);
        m_Totals.dealtByShape.assign(rules.size(), 0);
    }
    const int32_t count = spawner.spawnedCount();
    if (count < m_LastSpawnedCount) m_LastSpawnedCount = 0;
    if (count == m_LastSpawnedCount) return;
    // Deals come three at a time, so the whole tray is new.
    m_LastSpawnedCount = count;
    for (int i = 0; i < BlockSpawner::SLOT_COUNT; ++i) {
        const Block* block = spawner.GetBlock(i);
        const BlockSpawnRule* rule = block ? spawner.GetSpawnRuleById(block->Id()) : nullptr;
        if (rule) ++m_Totals.dealtByShape[static_cast<size_t>(rule - rules.data())];
    }
}

bool Autoplay::Consider(const BoardRows& rows, int slot, BlockAngle angle, bool rotated,
                        const std::vector<GridCoordinate>& shape, Move& best, int& legal) {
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
            const bool take = m_Settings.policy == AutoplayPolicy::Random
                                  ? m_PolicyRandom.Range(0, legal) == 0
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

bool Autoplay::ChooseMove(Move& move) {
    GameManager& gm = *Game();
    const BlockSpawner& spawner = gm.spawner();
    const BoardRows rows = ReadBoard();
    int legal = 0;
    for (int slot = 0; slot < BlockSpawner::SLOT_COUNT; ++slot)
        if (const Block* b = spawner.GetBlock(slot))
            Consider(rows, slot, b->blockAngle(), false, b->relativeGridCoordinates(), move, legal);
    // The random player turns a piece only when nothing fits as it is; the greedy one weighs
    // the turns a rotate turn allows with the rest, and on a tie keeps the turn in stock.
    if (m_Settings.policy == AutoplayPolicy::Random && legal > 0) return true;
    if (m_RotateRoadBroken || !gm.pBoosterController().IsAvailableRotateTurn() ||
        !engine::BoxCollider2D::FindByTag(kUseRotate))
        return legal > 0;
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

Autoplay::Disturbance Autoplay::PickDisturbance() {
    const int focus = m_Settings.focusLossPerMille, restart = m_Settings.restartPerMille;
    if (focus <= 0 && restart <= 0) return Disturbance::None;
    const int r = m_DisturbRandom.Range(0, 1000);
    if (r < focus) return r % 2 ? Disturbance::FocusDuringDrag : Disturbance::FocusDuringPlacement;
    if (r < focus + restart) {
        switch (r % 3) {
            case 0:
                return Disturbance::RestartBetween;
            case 1:
                return Disturbance::RestartDuringDrag;
            default:
                return Disturbance::RestartDuringPlacement;
        }
    }
    return Disturbance::None;
}

Autoplay::Drop Autoplay::Perform(const Move& move, GameRecord& game) {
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
    const int expected = scoreBefore + move.count + LinePoints(move.outcome.lines);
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
    const engine::BoxCollider2D* button = engine::BoxCollider2D::FindByTag(kUseRotate);
    if (!button) return false;
    const engine::Vec2 at = button->WorldCenter();
    Press(at.x, at.y);
    Step();
    Release(at.x, at.y);
    Step();
    return Game() && Game()->spawner().enabledRotate() == on;
}

bool Autoplay::TurnPiece(const Move& move) {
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
    const engine::BoxCollider2D* area = engine::BoxCollider2D::FindByTag(kAreas[move.slot]);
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
             i < kFramesPerSecond && (block->GetNode().localRotation != 0 || block->shouldMove());
             ++i)
            Step();
    }
    if (block->blockAngle() != move.angle)
        return Fault("taps in rotate mode turned the piece to " +
                     std::to_string(static_cast<int>(block->blockAngle())) + ", not " +
                     std::to_string(static_cast<int>(move.angle)));
    return true;
}

Autoplay::Drop Autoplay::DragAndRelease(const Move& move, const Block& block,
                                        Disturbance disturbance, const DropStart& start) {
    GameManager& gm = *Game();
    const engine::BoxCollider2D* area = engine::BoxCollider2D::FindByTag(kAreas[move.slot]);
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

    const bool disturbDrag = disturbance == Disturbance::FocusDuringDrag ||
                             disturbance == Disturbance::RestartDuringDrag;
    const int disturbAt = disturbDrag ? m_DisturbRandom.Range(1, 15) : -1;
    FingerDriver finger(kFinger, gm.spawner(), move.slot, goal, kFingerStep);
    finger.Press(area->WorldCenter());
    Step();
    for (int i = 0, rests = 0;; ++i) {
        if (i == disturbAt) {
            if (disturbance == Disturbance::FocusDuringDrag) {
                LoseFocusFor(1 + m_DisturbRandom.Range(0, 30));
            } else {
                RestartMidGame(false);
            }
            return Drop::Interrupted;
        }
        if (i > 10 * kFramesPerSecond) {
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

    const bool disturbPlacement = disturbance == Disturbance::FocusDuringPlacement ||
                                  disturbance == Disturbance::RestartDuringPlacement;
    const int placementAt = disturbPlacement ? m_DisturbRandom.Range(0, 25) : -1;
    for (int i = 0;; ++i) {
        if (gm.state() != GameState::Playing || !gm.placingBlock()) break;
        if (i == placementAt) {
            if (disturbance == Disturbance::RestartDuringPlacement) {
                if (RestartMidGame(false)) CheckPlacementResumed(move, start);
                return Drop::Interrupted;
            }
            LoseFocusFor(1 + m_DisturbRandom.Range(0, 30));
        }
        if (i > 30 * kFramesPerSecond) return Failed("a placement did not end");
        Step();
    }
    return Drop::Placed;
}

void Autoplay::LoseFocusFor(int frames) {
    ++m_Totals.focusLosses;
    m_Runtime.SetFocus(false);
    for (int i = 0; i < frames; ++i)
        Step();
    m_Runtime.SetFocus(true);
}

bool Autoplay::RestartMidGame(bool checkResume) {
    ++m_Totals.restarts;
    // What the player left, to be found again when the game comes back.
    BoardRows rows{};
    int score = 0;
    struct Piece {
        std::string id;
        BlockAngle angle = BlockAngle::ANGLE_0;
        size_t stars = 0;
    };
    std::array<Piece, BlockSpawner::SLOT_COUNT> tray{};
    if (checkResume) {
        const GameManager& gm = *Game();
        rows = ReadBoard();
        score = gm.scoreController().currentScore();
        for (int i = 0; i < BlockSpawner::SLOT_COUNT; ++i)
            if (const Block* b = gm.spawner().GetBlock(i))
                tray[static_cast<size_t>(i)] = {b->Id(), b->blockAngle(),
                                                b->starCoordinates().size()};
    }
    std::string error;
    if (!m_Runtime.Restart(error)) return Fault("restart: " + error);
    if (!WaitForPlay(false)) return false;
    if (!checkResume) return true;
    const GameManager& gm = *Game();
    if (ReadBoard() != rows) Fault("a restarted game did not bring its board back");
    if (gm.scoreController().currentScore() != score)
        Fault("a restarted game resumed with the score " +
              std::to_string(gm.scoreController().currentScore()) + ", not " +
              std::to_string(score));
    for (int i = 0; i < BlockSpawner::SLOT_COUNT; ++i) {
        const Block* b = gm.spawner().GetBlock(i);
        const Piece& p = tray[static_cast<size_t>(i)];
        if (p.id.empty()) continue;  // an empty slot may come back dealt
        if (!b || b->Id() != p.id || b->blockAngle() != p.angle ||
            b->starCoordinates().size() != p.stars)
            Fault("a restarted game did not bring tray slot " + std::to_string(i) + " back");
    }
    return true;
}

void Autoplay::CheckPlacementResumed(const Move& move, const DropStart& start) {
    // The player quit while the piece flew in: the game must come back either with the drop
    // made or with the drop never made, never with a part of it.
    const GameManager& gm = *Game();
    const BoardRows rows = ReadBoard();
    const int score = gm.scoreController().currentScore();
    const Block* inSlot = gm.spawner().GetBlock(move.slot);
    const bool pieceBack = inSlot && inSlot->Id() == start.id;
    const int scoreAfter = start.score + move.count + LinePoints(move.outcome.lines);
    if (rows == move.outcome.after && score == scoreAfter) return;
    if (rows == start.rows && score == start.score && pieceBack) return;
    Fault(std::string("a quit during a placement came back with ") +
          (rows == start.rows           ? "the board before the drop"
           : rows == move.outcome.after ? "the board after the drop"
                                        : "another board") +
          ", the score " + std::to_string(score) + " (" + std::to_string(start.score) +
          " before the drop, " + std::to_string(scoreAfter) + " after it) and " +
          (pieceBack ? "the piece back in its slot" : "the piece gone"));
}

bool Autoplay::StartFreshByRestart() {
    // Only the unfinished game is forgotten; the record, the boosters and the settings stay.
    // Leaving saves the game, so it is forgotten after the focus has gone.
    m_Runtime.SetFocus(false);
    engine::Store& store = m_Runtime.Store();
    store.DeleteKey(Consts::PREFS_BOARD_SAVED_DATA);
    store.DeleteKey(Consts::PREFS_BLOCK_SAVED_DATA);
    store.DeleteKey(Consts::PREFS_LAST_SCORE);
    std::string error;
    if (!m_Runtime.Restart(error)) return Fault("restart: " + error);
    ++m_Totals.sceneRestarts;
    return true;
}

bool Autoplay::EndGame(GameRecord& game) {
    const uint64_t nextSeed = m_Settings.seed + static_cast<uint64_t>(m_GameIndex) + 1;
    auto seedNext = [nextSeed] {
        engine::Random::Seed(nextSeed);
        engine::Random::FixClockSeed(true, nextSeed);
    };
    const GameManager* gm = Game();
    if (game.stuck || !gm || gm->state() != GameState::Lose) {
        ++m_Totals.stuckGames;
        seedNext();
        return StartFreshByRestart();
    }
    ++m_Totals.losses;
    // The game-over screen comes after the lose sequence; its replay button starts the next game.
    if (!m_ReplayButtonMissing) {
        engine::Node* node = nullptr;
        engine::Button* button = nullptr;
        const engine::RectTransform* rect = nullptr;
        // A player taps once the screen has come to rest with the button on top.
        engine::Vec2 at, last;
        bool ready = false;
        for (int i = 0, still = 0; i < 60 * kFramesPerSecond; ++i) {
            if (!node) {
                engine::Scene* scene = engine::SceneManager::Active();
                node = scene ? scene->Root().FindDeep(kReplayButton) : nullptr;
                button = node ? node->GetComponent<engine::Button>() : nullptr;
                rect = node ? node->GetComponent<engine::RectTransform>() : nullptr;
            }
            if (button && rect && engine::EventSystem::IsClickable(*button)) {
                at = rect->ScreenCenter();
                still =
                    (at - last).Magnitude() < 0.5f && engine::EventSystem::ButtonAt(at) == button
                        ? still + 1
                        : 0;
                last = at;
                if (still >= 10) {
                    ready = true;
                    break;
                }
            }
            // With no such button anywhere, waiting a minute per game would be wasted.
            if (!node && i >= 10 * kFramesPerSecond) break;
            Step();
        }
        if (ready) {
            seedNext();
            const uint64_t clicks = engine::Button::ClickCount();
            engine::Input::FingerDown(kFinger, at);
            Step();
            engine::Input::FingerUp(kFinger, at);
            Step();
            if (engine::Button::ClickCount() == clicks)
                return Fault("the tap on the replay button did not press it");
            ++m_Totals.replays;
            return true;
        }
        if (node) return Fault("the replay button did not come to rest on screen in 60 s");
        m_ReplayButtonMissing = true;
        static bool told = false;
        if (!std::exchange(told, true))
            m_Err << "autoplay: the game-over screen has no \"ReplayButton\"; a lost game is "
                     "followed by a scene restart\n";
    }
    seedNext();
    return StartFreshByRestart();
}

void Autoplay::PrintGame(const GameRecord& game) {
    m_Out << "{\"seed\":" << game.seed << ",\"score\":" << game.score
          << ",\"placements\":" << game.placements << ",\"lines\":" << game.lines
          << ",\"maxLinesAtOnce\":" << game.maxLinesAtOnce << ",\"gameSeconds\":";
    AppendDouble(m_Out, game.seconds);
    m_Out << ",\"frames\":" << game.frames << ",\"end\":\"" << (game.stuck ? "stuck" : "lost")
          << "\"}\n";
}

void Autoplay::PrintSummary(double wallSeconds) {
    double mean = 0, median = 0;
    if (!m_Scores.empty()) {
        std::vector<int> sorted = m_Scores;
        std::sort(sorted.begin(), sorted.end());
        for (int s : sorted)
            mean += s;
        mean /= static_cast<double>(sorted.size());
        const size_t n = sorted.size();
        median = n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2.0;
    }
    const double wall = std::max(wallSeconds, 1e-9);
    m_Out << "{\"summary\":true,\"policy\":\"" << ToString(m_Settings.policy)
          << "\",\"games\":" << m_Totals.games << ",\"meanScore\":";
    AppendDouble(m_Out, mean);
    m_Out << ",\"medianScore\":";
    AppendDouble(m_Out, median);
    m_Out << ",\"gamesPerSecond\":";
    AppendDouble(m_Out, static_cast<double>(m_Totals.games) / wall);
    m_Out << ",\"framesPerSecond\":";
    AppendDouble(m_Out, static_cast<double>(m_Totals.frames) / wall);
    m_Out << ",\"frames\":" << m_Totals.frames << ",\"placements\":" << m_Totals.placements
          << ",\"lines\":" << m_Totals.lines << ",\"dropsByLines\":[";
    for (size_t i = 0; i < m_Totals.dropsByLines.size(); ++i)
        m_Out << (i ? "," : "") << m_Totals.dropsByLines[i];
    m_Out << "],\"losses\":" << m_Totals.losses << ",\"replays\":" << m_Totals.replays
          << ",\"sceneRestarts\":" << m_Totals.sceneRestarts
          << ",\"stuckGames\":" << m_Totals.stuckGames
          << ",\"rotatedDrops\":" << m_Totals.rotatedDrops
          << ",\"focusLosses\":" << m_Totals.focusLosses << ",\"restarts\":" << m_Totals.restarts
          << ",\"faults\":" << m_Totals.faults << ",\"dealt\":{";
    for (size_t i = 0; i < m_Totals.shapeIds.size(); ++i) {
        m_Out << (i ? "," : "");
        AppendJsonString(m_Out, m_Totals.shapeIds[i]);
        m_Out << ":" << m_Totals.dealtByShape[i];
    }
    m_Out << "}}\n";
}
