#include "app/Autoplay.h"

#include <ostream>
#include <string>
#include <utility>

#include "app/FingerDriver.h"
#include "app/PlainRules.h"
#include "blocks/Block.h"
#include "blocks/BlockBomb.h"
#include "blocks/BlockSpawner.h"
#include "board/Board.h"
#include "board/GridElement.h"
#include "boosters/BoosterController.h"
#include "engine/BoxCollider2D.h"
#include "engine/Node.h"
#include "engine/SceneManager.h"
#include "foundation/SceneNames.h"
#include "game/GameManager.h"
#include "score/ScoreController.h"

// The bomb as a player uses it: its button arms it, it is dragged from the middle slot and let
// go over the cell it is to blow up. Now and then it is put away unspent first, or let go off
// the board, where it flies back and stays armed.

namespace {

constexpr float kFingerStep = 1.f;
constexpr int kN = Board::GRID_SIZE;

}  // namespace

bool Autoplay::CanBomb() const {
    const GameManager* gm = Game();
    if (!gm || m_BombRoadBroken || gm->currentTutorialData()) return false;
    return (m_BombMode || gm->pBoosterController().IsAvailableBombTurn()) &&
           engine::BoxCollider2D::FindByTag(engine::SceneManager::Active(), Tags::USE_BOMB);
}

bool Autoplay::SetBombMode(bool on) {
    GameManager& gm = *Game();
    if (gm.pBoosterController().enabledBomb() == on) return true;
    // The bomb has no use for rotate mode; leaving it pays for a turn already made.
    if (on && !SetRotateMode(false)) return Fault("the rotate button did not turn rotate mode off");
    if (!TapTag(Tags::USE_BOMB)) return false;
    const GameManager& after = *Game();
    if (after.pBoosterController().enabledBomb() != on) {
        if (!on) return Fault("a second press on the bomb button did not put the bomb away");
        static bool told = false;  // once a run, however many autoplays it makes
        if (!std::exchange(told, true))
            m_Err << "autoplay: the bomb button does not arm the bomb; bombs are kept\n";
        m_BombRoadBroken = true;
        return false;
    }
    m_BombMode = on;
    // The bomb grows into the middle slot as the pieces shrink aside, or the other way round.
    for (int i = 0; i < 20; ++i)
        Step();
    CheckBoosters(on ? "arming the bomb" : "putting the bomb away");
    return true;
}

bool Autoplay::WaitBombHome() {
    for (int i = 0; i < 2 * FRAMES_PER_SECOND; ++i) {
        const BlockBomb* bomb = Game() ? Game()->spawner().GetBlockBomb() : nullptr;
        if (!bomb) return Fault("the bomb went while it flew back");
        if (!bomb->shouldMove()) return true;
        Step();
    }
    return Fault("the bomb did not fly back to its slot in 2 s");
}

bool Autoplay::DragBomb(engine::Vec3 goal, const BombOutcome* aim, Disturbance disturbance,
                        bool& interrupted) {
    interrupted = false;
    GameManager& gm = *Game();
    const engine::BoxCollider2D* area =
        engine::BoxCollider2D::FindByTag(engine::SceneManager::Active(), Tags::SELECTION_AREAS[1]);
    if (!area) return Fault("\"Selection Area 2\" is not on screen");
    const bool held = disturbance == Disturbance::FocusWhileBombHeld ||
                      disturbance == Disturbance::RestartWhileBombHeld;
    const int disturbAt = held ? m_DisturbRandom.Range(1, 15) : -1;
    FingerDriver finger(FINGER, gm.spawner(), 1, goal, kFingerStep);
    finger.Press(area->WorldCenter());
    Step();
    for (int i = 0;; ++i) {
        if (i == disturbAt) {
            interrupted = true;
            if (disturbance == Disturbance::FocusWhileBombHeld) {
                // The touch is taken away: the bomb flies back unspent and stays armed.
                ++m_Totals.bombHeldFocusLosses;
                const BoardRows rows = ReadBoard();
                LoseFocusFor(1 + m_DisturbRandom.Range(0, 30));
                if (!WaitBombHome()) return false;
                CheckBoosters("a focus loss while the bomb was held");
                if (ReadBoard() != rows)
                    Fault("a focus loss while the bomb was held changed the board");
                return false;
            }
            // The whole tray comes back, the bomb put away unspent.
            ++m_Totals.bombHeldRestarts;
            RestartMidGame(true);
            return false;
        }
        if (i > 10 * FRAMES_PER_SECOND) {
            finger.Cancel();
            Step();
            return Fault("the bomb did not reach its cell");
        }
        const FingerDriver::Progress progress = finger.Next();
        if (progress == FingerDriver::Progress::Lost) {
            finger.Cancel();
            Step();
            return Fault("the bomb left its slot while dragged");
        }
        Step();
        if (progress != FingerDriver::Progress::Arrived) continue;
        // At rest over its cell: the game must mark the cells it will clear.
        if (aim) {
            Board::Bits marked = 0;
            for (const GridElement* e : gm.affectedElementsByBomb())
                marked |= Board::Bits{1} << (e->coordinate().y * kN + e->coordinate().x);
            if (marked != (BitsOf(ReadBoard()) & ~BitsOf(aim->after)))
                Fault("the bomb marks other cells than the ones foreseen");
        }
        break;
    }
    finger.Release();
    Step();
    return true;
}

bool Autoplay::UseBomb(const BombOutcome& bomb) {
    m_Disturbance = Disturbance::None;
    const bool disturbing = m_Settings.focusLossPerMille > 0 || m_Settings.restartPerMille > 0;
    // Now and then a bomb is armed and put away again first; it stays unspent.
    if (!m_BombMode && disturbing && m_DisturbRandom.Range(0, 10) == 0) {
        const BoosterCounts before = GameCounts();
        if (!SetBombMode(true)) return !m_BombRoadBroken;
        if (!SetBombMode(false)) return false;
        ++m_Totals.bombsPutAway;
        if (GameCounts() != before) Fault("a bomb put away unspent changed the counts");
    }
    if (!SetBombMode(true)) return !m_BombRoadBroken;
    GameManager& gm = *Game();
    const GridElement* cell = gm.board().GetElement(bomb.x, bomb.y);
    if (!cell) return Fault("the bomb's cell is off the board");
    const BoardRows rows = ReadBoard();
    const int score = gm.scoreController().currentScore();
    bool interrupted = false;

    // Now and then it is let go between the board and the tray first: it flies back, armed.
    const engine::Vec3 miss =
        gm.board().GetElement(bomb.x, 0)->WorldPosition() + engine::Vec3(0, -1.5f, 0);
    if (disturbing && !gm.board().GetElementByWorldPosition(miss) &&
        m_DisturbRandom.Range(0, 10) == 0) {
        if (!DragBomb(miss, nullptr, Disturbance::None, interrupted)) return false;
        if (!WaitBombHome()) return false;
        ++m_Totals.bombsMissed;
        CheckBoosters("a bomb let go off the board");
        if (ReadBoard() != rows) Fault("a bomb let go off the board changed it");
        if (Game()->scoreController().currentScore() != score)
            Fault("a bomb let go off the board changed the score");
    }

    const Disturbance disturbance = m_Disturbance = PickBombDisturbance();
    if (!DragBomb(cell->WorldPosition(), &bomb, disturbance, interrupted)) return interrupted;
    // The release over the board set it off at once: spent, and bomb mode over.
    GameManager& after = *Game();
    if (after.spawner().GetBlockBomb() || after.pBoosterController().enabledBomb())
        return Fault("a bomb let go over the board did not go off");
    Spend(Booster::Bomb);
    m_BombMode = false;
    const bool quit = WatchExplosion(disturbance);
    const GameManager& now = *Game();
    const PlainResult plain = PlainBomb(rows, bomb.x, bomb.y);
    const int expected = score + plain.points;
    if (ReadBoard() != plain.after)
        Fault(std::string("the board after a bomb is not the one foreseen") +
              (BitsOf(ReadBoard()) == BitsOf(rows) ? " (it is the board before it)" : ""));
    if (now.scoreController().currentScore() != expected)
        Fault("the score after a bomb is " + std::to_string(now.scoreController().currentScore()) +
              ", not " + std::to_string(expected));
    if (now.state() != GameState::Playing) Fault("a bomb ended the game");
    CheckBoosters(quit ? "a quit during the explosion" : "a bomb");
    return true;
}

bool Autoplay::WatchExplosion(Disturbance disturbance) {
    const bool during = disturbance == Disturbance::FocusDuringExplosion ||
                        disturbance == Disturbance::RestartDuringExplosion;
    const int disturbAt = during ? m_DisturbRandom.Range(0, 20) : -1;
    for (int i = 0;; ++i) {
        if (i == disturbAt) {
            if (disturbance == Disturbance::RestartDuringExplosion) {
                ++m_Totals.explosionRestarts;
                RestartMidGame(false, false);
                return true;
            }
            ++m_Totals.explosionFocusLosses;
            LoseFocusFor(1 + m_DisturbRandom.Range(0, 30));
        }
        // The explosion is over once the pieces are back at their tray size.
        const GameManager* gm = Game();
        bool shown = gm != nullptr;
        for (int s = 0; gm && s < BlockSpawner::SLOT_COUNT; ++s) {
            const Block* b = gm->spawner().GetBlock(s);
            if (b && (b->GetNode().localScale.x < Block::TRAY_SCALE || b->shouldMove()))
                shown = false;
        }
        if (shown && i > disturbAt) return false;
        if (i > 2 * FRAMES_PER_SECOND) {
            Fault("the tray did not come back after a bomb in 2 s");
            return false;
        }
        Step();
    }
}
