#include "app/Autoplay.h"

#include <ostream>
#include <string>
#include <utility>

#include "app/Runtime.h"
#include "blocks/Block.h"
#include "blocks/BlockSpawner.h"
#include "board/Board.h"
#include "boosters/BoosterController.h"
#include "boosters/StarProgress.h"
#include "engine/BoxCollider2D.h"
#include "engine/Node.h"
#include "engine/SceneManager.h"
#include "engine/Store.h"
#include "foundation/Consts.h"
#include "foundation/SceneNames.h"
#include "game/GameManager.h"
#include "score/ScoreController.h"

// The boosters as a player uses them: the rotate button and a tap to turn a piece, the switch
// button for a new tray. Beside them the ledger: every change of a count must be one the
// autoplay made, or a booster the chest gave, and the store must hold what the game holds.

namespace {

constexpr const char* kNames[] = {"rotate", "switch", "bomb"};

constexpr size_t At(int booster) {
    return static_cast<size_t>(booster);
}

bool TrayShown(const BlockSpawner& spawner) {
    for (int i = 0; i < BlockSpawner::SLOT_COUNT; ++i) {
        const Block* b = spawner.GetBlock(i);
        if (!b || b->GetNode().localScale.x < Block::TRAY_SCALE) return false;
    }
    return true;
}

}  // namespace

Autoplay::BoosterCounts Autoplay::GameCounts() {
    const GameManager* gm = Game();
    if (!gm) return {};
    const BoosterController& b = gm->pBoosterController();
    return {b.rotateRemainingCount(), b.switchRemainingCount(), b.bombRemainingCount()};
}

Autoplay::BoosterCounts Autoplay::StoredCounts() const {
    const engine::Store& store = m_Runtime.Store();
    return {store.GetInt(BoosterController::PREFS_ROTATE_COUNT)
                .value_or(BoosterController::DEFAULT_ROTATE_COUNT),
            store.GetInt(BoosterController::PREFS_SWITCH_COUNT)
                .value_or(BoosterController::DEFAULT_SWITCH_COUNT),
            store.GetInt(BoosterController::PREFS_BOMB_COUNT)
                .value_or(BoosterController::DEFAULT_BOMB_COUNT)};
}

void Autoplay::StartLedger() {
    m_Expected = GameCounts();
    m_Owed = {};
    *m_ChestOpened = {};
    const GameManager* gm = Game();
    m_RotateMode = gm && gm->pBoosterController().enabledRotate();
    m_TurnUnpaid = false;
    m_BombMode = gm && gm->pBoosterController().enabledBomb();
    m_LedgerStarted = true;
}

void Autoplay::PayTurnMade() {
    // The game pays for a turn made in rotate mode when the focus goes and before a switch; the
    // last turn ends the mode.
    if (!m_RotateMode || !std::exchange(m_TurnUnpaid, false)) return;
    Spend(Booster::Rotate);
    if (m_Expected[At(static_cast<int>(Booster::Rotate))] <= 0) m_RotateMode = false;
}

void Autoplay::Spend(Booster booster) {
    --m_Expected[At(static_cast<int>(booster))];
    if (booster == Booster::Rotate) ++m_Totals.rotateTurns;
    if (booster == Booster::Switch) ++m_Totals.switches;
    if (booster == Booster::Bomb) ++m_Totals.bombs;
}

void Autoplay::WatchChest() {
    if (!m_LedgerStarted) return;
    const GameManager* gm = Game();
    StarProgress* bar = gm ? gm->pBoosterController().starProgress() : nullptr;
    if (bar && bar != m_WatchedBar) {
        // The bar names the booster as the chest opens in the game; it flies to its button and
        // counts once it lands there.
        bar->onChestOpened.push_back([opened = m_ChestOpened](BoosterType type) {
            const int i = static_cast<int>(type);
            if (i >= 0 && i < static_cast<int>(opened->size())) ++(*opened)[At(i)];
        });
        m_WatchedBar = bar;
    }
    TakeChestOpenings();
    SettleGrants();
}

void Autoplay::TakeChestOpenings() {
    for (size_t i = 0; i < m_Owed.size(); ++i)
        m_Owed[i] += std::exchange((*m_ChestOpened)[i], 0);
}

void Autoplay::SettleGrants() {
    const BoosterCounts held = GameCounts();
    for (size_t i = 0; i < held.size(); ++i) {
        const int surplus = held[i] - m_Expected[i];
        if (surplus <= 0 || surplus > m_Owed[i]) continue;
        m_Expected[i] += surplus;
        m_Owed[i] -= surplus;
        m_Totals.chestBoosters += surplus;
    }
}

void Autoplay::ForgetUnstored() {
    // The chest's flight dies with the scene, but what it carried was stored as the chest
    // opened: the game comes back holding it.
    TakeChestOpenings();
    for (size_t i = 0; i < m_Owed.size(); ++i) {
        m_Expected[i] += m_Owed[i];
        m_Totals.chestBoosters += std::exchange(m_Owed[i], 0);
    }
    m_WatchedBar = nullptr;
    m_RotateMode = false;
    m_TurnUnpaid = false;
    // Bomb mode is not stored either: the bomb comes back put away, unspent.
    m_BombMode = false;
}

bool Autoplay::CheckBoosters(const std::string& when) {
    const GameManager* gm = Game();
    if (!m_LedgerStarted || !gm) return true;
    TakeChestOpenings();
    SettleGrants();
    const BoosterCounts held = GameCounts(), stored = StoredCounts();
    bool ok = true;
    for (size_t i = 0; i < held.size(); ++i) {
        if (held[i] != m_Expected[i])
            ok = Fault(when + ": the game holds " + std::to_string(held[i]) + " " + kNames[i] +
                       " boosters, not " + std::to_string(m_Expected[i]));
        // A booster flying from the chest is stored already.
        if (stored[i] != held[i] + m_Owed[i])
            ok = Fault(when + ": the store holds " + std::to_string(stored[i]) + " " + kNames[i] +
                       " boosters, the game " + std::to_string(held[i]) + " and " +
                       std::to_string(m_Owed[i]) + " on the way");
    }
    const bool button = gm->pBoosterController().enabledRotate();
    const bool tray = gm->spawner().enabledRotate();
    if (button != m_RotateMode || tray != m_RotateMode)
        ok = Fault(when + ": rotate mode is " + (button ? "on" : "off") + " at the button and " +
                   (tray ? "on" : "off") + " in the tray, not " + (m_RotateMode ? "on" : "off"));
    const bool bomb = gm->pBoosterController().enabledBomb();
    const bool bombOut = gm->spawner().GetBlockBomb() != nullptr;
    if (bomb != m_BombMode || bombOut != m_BombMode)
        ok = Fault(when + ": bomb mode is " + (bomb ? "on" : "off") + " at the button with " +
                   (bombOut ? "the bomb out" : "no bomb out") + ", not " +
                   (m_BombMode ? "on" : "off"));
    if (!ok) {
        // One fault, not one at every check from here on.
        m_Expected = held;
        m_RotateMode = button;
        m_BombMode = bomb;
    }
    return ok;
}

void Autoplay::StageDeadEnd(engine::Store& store) {
    // Every cell with x + y odd is filled, so no line is near full and only a single cell fits.
    std::string grid;
    for (int x = 0; x < Board::GRID_SIZE; ++x)
        for (int y = 0; y < Board::GRID_SIZE; ++y)
            if ((x + y) % 2)
                grid += std::string(grid.empty() ? "" : ",") + "{\"coordX\":" + std::to_string(x) +
                        ",\"coordY\":" + std::to_string(y) + ",\"type\":1,\"containStar\":false}";
    store.SetString(Consts::PREFS_BOARD_SAVED_DATA, "{\"grid\":[" + grid + "]}");
    // Dealt often enough that every shape can come in the next tray.
    store.SetString(Consts::PREFS_BLOCK_SAVED_DATA,
                    "{\"blocks\":[{\"id\":\"Single\",\"type\":1,\"blockAngle\":0},"
                    "{\"id\":\"Square3\",\"type\":1,\"blockAngle\":0},"
                    "{\"id\":\"Square3\",\"type\":1,\"blockAngle\":0}],\"spawnedCount\":30}");
    store.SetInt(Consts::PREFS_LAST_SCORE, 0);
    store.SetInt(BoosterController::PREFS_SWITCH_COUNT, 1);
    store.SetInt(BoosterController::PREFS_ROTATE_COUNT, 0);
    store.SetInt(BoosterController::PREFS_BOMB_COUNT, 0);
}

bool Autoplay::TurnsAllowed() const {
    const GameManager* gm = Game();
    return gm && !m_RotateRoadBroken && gm->pBoosterController().IsAvailableRotateTurn() &&
           engine::BoxCollider2D::FindByTag(engine::SceneManager::Active(), Tags::USE_ROTATE);
}

bool Autoplay::SetRotateMode(bool on) {
    if (Game()->pBoosterController().enabledRotate() == on) return true;
    if (!TapTag(Tags::USE_ROTATE)) return false;
    if (!Game() || Game()->pBoosterController().enabledRotate() != on) return false;
    m_RotateMode = on;
    if (!on && std::exchange(m_TurnUnpaid, false)) {
        Spend(Booster::Rotate);
        ++m_Totals.rotateTurnsLeaving;
    }
    CheckBoosters(on ? "entering rotate mode" : "leaving rotate mode");
    return true;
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
    const engine::BoxCollider2D* area = engine::BoxCollider2D::FindByTag(
        engine::SceneManager::Active(), Tags::SELECTION_AREAS[move.slot]);
    if (!block || !area) return Fault("the piece to turn is not in its slot");
    const int quarters = TurnBetween(block->blockAngle(), move.angle) / 90;
    for (int q = 0; q < quarters; ++q) {
        // In rotate mode a tap without a drag turns the piece a quarter.
        Tap(area->WorldCenter());
        for (int i = 0;
             i < FRAMES_PER_SECOND && (block->GetNode().localRotation != 0 || block->shouldMove());
             ++i)
            Step();
    }
    if (block->blockAngle() != move.angle)
        return Fault("taps in rotate mode turned the piece to " +
                     std::to_string(static_cast<int>(block->blockAngle())) + ", not " +
                     std::to_string(static_cast<int>(move.angle)));
    // A turn is paid by the drop, or by leaving the mode before one.
    m_TurnUnpaid = true;
    CheckBoosters("a turn in rotate mode");
    return true;
}

bool Autoplay::CanSwitch() const {
    const GameManager* gm = Game();
    return gm && !m_SwitchRoadBroken && gm->pBoosterController().IsAvailableSwitchTurn() &&
           engine::BoxCollider2D::FindByTag(engine::SceneManager::Active(), Tags::USE_SWITCH);
}

bool Autoplay::SwitchTray() {
    // The mode has no use on a tray about to go; leaving it pays for a turn already made.
    if (!SetRotateMode(false)) return Fault("the rotate button did not turn rotate mode off");
    const engine::BoxCollider2D* button =
        engine::BoxCollider2D::FindByTag(engine::SceneManager::Active(), Tags::USE_SWITCH);
    if (!button) return false;
    const GameManager* gm = Game();
    const int32_t dealt = gm->spawner().spawnedCount();
    const BoardRows rows = ReadBoard();
    const int score = gm->scoreController().currentScore();
    // The disturbance comes with the finger still down (the old tray gone, the new one not yet
    // dealt), or at one of the frames that deal, show and test the new tray.
    Disturbance disturbance = PickDisturbance();
    if (disturbance != Disturbance::None)
        disturbance = disturbance == Disturbance::FocusDuringDrag ||
                              disturbance == Disturbance::FocusDuringPlacement
                          ? Disturbance::FocusDuringSwitch
                          : Disturbance::RestartDuringSwitch;
    m_Disturbance = disturbance;
    const int disturbAt = disturbance == Disturbance::None ? -1 : m_DisturbRandom.Range(0, 4);
    const engine::Vec2 at = button->WorldCenter();
    Press(at.x, at.y);
    Step();
    // The press breaks the whole tray at once.
    bool broke = true;
    for (int i = 0; i < BlockSpawner::SLOT_COUNT; ++i)
        broke = broke && !Game()->spawner().GetBlock(i);
    if (!broke) {
        Release(at.x, at.y);
        Step();
        static bool told = false;  // once a run, however many autoplays it makes
        if (!std::exchange(told, true))
            m_Err << "autoplay: the switch button does not switch the tray; trays are kept\n";
        m_SwitchRoadBroken = true;
        return false;
    }
    // A turn made on the old tray is paid as the switch starts.
    PayTurnMade();
    Spend(Booster::Switch);
    m_AfterSwitch = true;
    CheckBoosters("the switch button's press");
    bool fingerDown = true;
    for (int frame = 0;; ++frame) {
        if (frame == disturbAt) {
            // A quit ends the switch here; a focus loss takes the finger away.
            if (!DisturbSwitch(disturbance)) return true;
            fingerDown = false;
        }
        if (fingerDown) {
            Release(at.x, at.y);
            fingerDown = false;
        } else {
            // The new tray is in once all three pieces have grown to their tray size; a tray
            // with no room ends the game instead, or brings the continue offer.
            const GameManager* now = Game();
            if (!now || now->state() != GameState::Playing || TrayShown(now->spawner()) ||
                ContinueOfferUp())
                break;
        }
        if (frame > 2 * FRAMES_PER_SECOND) return Fault("a switch dealt no new tray in 2 s");
        Step();
    }
    const GameManager& after = *Game();
    if (after.spawner().spawnedCount() != dealt + BlockSpawner::SLOT_COUNT)
        Fault("a switch dealt " + std::to_string(after.spawner().spawnedCount() - dealt) +
              " pieces, not three");
    if (ReadBoard() != rows) Fault("a switch changed the board");
    if (after.scoreController().currentScore() != score) Fault("a switch changed the score");
    return true;
}
