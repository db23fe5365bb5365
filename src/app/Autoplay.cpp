#include "app/Autoplay.h"

#include <algorithm>
#include <chrono>
#include <ostream>
#include <utility>

#include "ads/LocalAdNetwork.h"
#include "app/Runtime.h"
#include "blocks/Block.h"
#include "blocks/BlockSpawnRule.h"
#include "blocks/BlockSpawner.h"
#include "board/Board.h"
#include "boosters/BoosterController.h"
#include "engine/BoxCollider2D.h"
#include "engine/Button.h"
#include "engine/Camera.h"
#include "engine/EventSystem.h"
#include "engine/Input.h"
#include "engine/Node.h"
#include "engine/QuitSignals.h"
#include "engine/RectTransform.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/Store.h"
#include "foundation/Consts.h"
#include "foundation/Logger.h"
#include "foundation/SceneNames.h"
#include "game/GameManager.h"
#include "game/PlayerInput.h"
#include "score/ScoreController.h"
#include "screens/GUIContinue.h"

namespace {

// Failed drops in a row before a game is given up as stuck.
constexpr int kMaxFailedDrops = 3;

engine::Vec2 ToScreen(float x, float y) {
    const engine::Camera* cam = engine::Camera::MainOf(engine::SceneManager::Active());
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

}  // namespace

Autoplay::Autoplay(Runtime& runtime, AutoplaySettings settings, std::ostream& out,
                   std::ostream& err)
    : m_Runtime(runtime),
      m_Settings(settings),
      m_Out(out),
      m_Err(err),
      m_Predictor(settings.policy, settings.seed ^ 0x5EEDull),
      m_DisturbRandom(settings.seed ^ 0xD157ull) {
    m_Scores.reserve(static_cast<size_t>(std::max(0, settings.games)));
}

GameManager* Autoplay::Game() {
    engine::Scene* scene = engine::SceneManager::Active();
    return scene ? scene->FindComponent<GameManager>() : nullptr;
}

int Autoplay::Run() {
    const auto start = std::chrono::steady_clock::now();
    for (m_GameIndex = 0; m_GameIndex < m_Settings.games; ++m_GameIndex) {
        if (m_GameIndex == m_Settings.rewardedVideosFrom)
            m_Runtime.Ads().SetFill(AdKind::Rewarded, AdFill::Ready);
        AutoplayGame game;
        game.seed = m_Settings.seed + static_cast<uint64_t>(m_GameIndex);
        m_Predictor.Seed(game.seed ^ 0x5EEDull);
        const int64_t turns = m_Totals.rotateTurns, switches = m_Totals.switches,
                      bombs = m_Totals.bombs;
        const bool played = PlayGame(game);
        const bool ended = played && EndGame(game);
        game.frames = m_GameFrames;
        game.seconds = m_GameSeconds;
        game.rotateTurns = static_cast<int>(m_Totals.rotateTurns - turns);
        game.switches = static_cast<int>(m_Totals.switches - switches);
        game.bombs = static_cast<int>(m_Totals.bombs - bombs);
        ++m_Totals.games;
        m_Scores.push_back(game.score);
        // Headless runs keep the log and the sounds for the next snapshot; none comes here, so
        // a long run would hold them all.
        Logger::TakeCapturedLines();
        m_Runtime.PlayedSounds().TakePlayedNames();
        if (m_Settings.printGames) WriteGameLine(m_Out, game);
        if (!ended) break;  // no next game can start after this one
        // A signal asked the program to end: the next game is saved as a quit saves it.
        if (engine::QuitSignals::Received() != 0) {
            m_Runtime.SetFocus(false);
            break;
        }
        if (m_Settings.keepGoing && !m_Settings.keepGoing(m_Totals)) break;
    }
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (m_Settings.printSummary)
        WriteSummaryLine(m_Out, ToString(m_Settings.policy), m_Totals, m_Scores, wall);
    m_Out.flush();
    return m_Totals.faults == 0 ? 0 : 1;
}

void Autoplay::Step() {
    m_Runtime.Frame(FRAME);
    ++m_GameFrames;
    ++m_Totals.frames;
    const GameManager* gm = Game();
    if (m_Runtime.Focused() && gm && gm->state() == GameState::Playing) m_GameSeconds += FRAME;
    WatchChest();
}

void Autoplay::Press(float x, float y) {
    m_Runtime.Input().FingerDown(FINGER, ToScreen(x, y));
}
void Autoplay::Release(float x, float y) {
    m_Runtime.Input().FingerUp(FINGER, ToScreen(x, y));
}

void Autoplay::Tap(engine::Vec2 at) {
    Press(at.x, at.y);
    Step();
    Release(at.x, at.y);
    Step();
}

bool Autoplay::TapTag(std::string_view tag) {
    const engine::BoxCollider2D* button =
        engine::BoxCollider2D::FindByTag(engine::SceneManager::Active(), tag);
    if (!button) return false;
    Tap(button->WorldCenter());
    return true;
}

Autoplay::Drop Autoplay::Failed(const std::string& what) {
    Fault(what);
    return Drop::Failed;
}

bool Autoplay::Fault(const std::string& what) {
    ++m_Totals.faults;
    m_Err << "autoplay: game " << m_GameIndex << " (seed " << m_Settings.seed + m_GameIndex
          << "), after " << m_GameDrops << " drops: " << what << Explain(m_Disturbance) << "\n";
    return false;
}

BoardRows Autoplay::ReadBoard() const {
    const GameManager* gm = Game();
    return gm ? ReadBoardRows(gm->board()) : BoardRows{};
}

bool Autoplay::PlayGame(AutoplayGame& game) {
    m_GameFrames = 0;
    m_GameSeconds = 0;
    m_GameDrops = 0;
    m_AfterSwitch = false;
    const bool fresh = !(m_Settings.resumeFirst && m_GameIndex == 0);
    if (!WaitForPlay(fresh)) return false;
    if (!m_LedgerStarted) {
        StartLedger();
    } else {
        // The counts carry over into a new game; rotate and bomb mode went with the old tray.
        m_RotateMode = false;
        m_TurnUnpaid = false;
        m_BombMode = false;
        CheckBoosters("a new game");
    }
    // A player new to the game meets the tutorial first, then plays on from its last board.
    if (Game() && Game()->currentTutorialData() && !PlayTutorial()) {
        game.stuck = true;
        return true;
    }
    int failedDrops = 0;
    while (true) {
        if (!WaitSettled()) {
            game.stuck = true;
            return true;
        }
        GameManager& gm = *Game();
        if (gm.state() == GameState::Lose) {
            // A switch's tray with no room ends the game as a last drop's would.
            if (std::exchange(m_AfterSwitch, false)) {
                ++m_Totals.switchLosses;
                game.endedBySwitch = true;
            }
            return true;
        }
        game.score = gm.scoreController().currentScore();
        if (ContinueOfferUp()) {
            if (std::exchange(m_AfterSwitch, false)) {
                ++m_Totals.switchOffers;
                game.endedBySwitch = true;
            }
            if (!DeclineContinueOffer()) {
                game.stuck = true;
                return true;
            }
            continue;
        }
        CountDeals();
        PlannedMove move;
        const bool any = ChooseMove(move);
        // A bomb that frees more than any drop clears; an armed bomb left unwanted (a disturbance
        // came while it was held) goes back unspent.
        BombOutcome bomb;
        const bool bombWanted =
            CanBomb() && m_Predictor.ChooseBomb(ReadBoard(), gm.spawner(), bomb);
        if (bombWanted) {
            if (!UseBomb(bomb)) {
                game.stuck = true;
                return true;
            }
            continue;
        }
        if (m_BombMode) {
            if (!SetBombMode(false)) {
                game.stuck = true;
                return true;
            }
            continue;
        }
        // A switch when nothing fits, or when the tray would end the game or a fresh one would
        // do much better.
        if (CanSwitch() &&
            (!any || m_Predictor.WorthASwitch(ReadBoard(), gm.spawner(), TurnsAllowed(),
                                              gm.pBoosterController().switchRemainingCount())) &&
            SwitchTray())
            continue;
        if (!any) {
            // No piece fits, none can be turned to fit and no switch is left, yet the game is
            // not lost: a player would be stuck here too.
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
        if (i >= 60 * FRAMES_PER_SECOND) return Fault("the game did not reach Playing in 60 s");
        Step();
    }
    // A replay wipes the board with an animation; a resumed game's board must hold still.
    BoardRows last = ReadBoard();
    for (int i = 0, still = 0; still < 30; ++i) {
        if (i >= 10 * FRAMES_PER_SECOND)
            return Fault(freshGame ? "the board of a new game did not empty in 10 s"
                                   : "the board of a resumed game did not hold still");
        Step();
        const BoardRows rows = ReadBoard();
        const bool empty = std::all_of(rows.begin(), rows.end(), [](uint16_t r) { return !r; });
        // A tutorial board starts filled.
        const bool tutorial = Game() && Game()->currentTutorialData();
        still = rows == last && (!freshGame || empty || tutorial) ? still + 1 : 0;
        last = rows;
    }
    if (const GameManager* gm = Game()) m_LastSpawnedCount = gm->spawner().spawnedCount();
    if (freshGame) m_LastSpawnedCount = 0;  // the first tray of a new game counts as dealt
    return true;
}

bool Autoplay::WaitSettled() {
    for (int i = 0; i < 30 * FRAMES_PER_SECOND; ++i) {
        const GameManager* gm = Game();
        if (gm && gm->state() == GameState::Lose) return true;
        if (ContinueOfferUp()) return true;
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

bool Autoplay::ChooseMove(PlannedMove& move) {
    // Turns are weighed only while a rotate turn can be spent through the button.
    return m_Predictor.Choose(ReadBoard(), Game()->spawner(), TurnsAllowed(), move);
}

bool Autoplay::ContinueOfferUp() {
    const GameManager* gm = Game();
    return gm && gm->m_Continue && gm->m_Continue->IsVisible();
}

bool Autoplay::DeclineContinueOffer() {
    ++m_Totals.continueOffers;
    if (!m_NoThanksButtonMissing) {
        engine::Vec2 at;
        bool missing = false;
        if (WaitForButtonAtRest(NodeNames::NO_THANKS_BUTTON, at, missing))
            return TapAt(at, "the tap on the continue offer's \"No thanks\" did not press it");
        if (!missing) return false;
        m_NoThanksButtonMissing = true;
        m_Err << "autoplay: the continue offer has no \"NoThanksButton\"; offers are left to "
                 "run out\n";
    }
    for (int i = 0; ContinueOfferUp(); ++i) {
        if (i > 2 * GUIContinue::WAITING_DURATION * FRAMES_PER_SECOND)
            return Fault("the continue offer did not run out");
        Step();
    }
    return true;
}

bool Autoplay::WaitForButtonAtRest(std::string_view name, engine::Vec2& at, bool& missing) {
    engine::Node* node = nullptr;
    engine::Button* button = nullptr;
    const engine::RectTransform* rect = nullptr;
    engine::Vec2 last;
    for (int i = 0, still = 0; i < 60 * FRAMES_PER_SECOND; ++i) {
        if (!node) {
            engine::Scene* scene = engine::SceneManager::Active();
            node = scene ? scene->Root().FindDeep(name) : nullptr;
            button = node ? node->GetComponent<engine::Button>() : nullptr;
            rect = node ? node->GetComponent<engine::RectTransform>() : nullptr;
        }
        if (button && rect && engine::EventSystem::IsClickable(*button)) {
            at = rect->ScreenCenter();
            still =
                (at - last).Magnitude() < 0.5f &&
                        engine::EventSystem::ButtonAt(*button->GetNode().GetScene(), at) == button
                    ? still + 1
                    : 0;
            last = at;
            if (still >= 10) return true;
        }
        // With no such button anywhere, waiting a minute would be wasted.
        if (!node && i >= 10 * FRAMES_PER_SECOND) {
            missing = true;
            return false;
        }
        Step();
    }
    return Fault("the \"" + std::string(name) + "\" button did not come to rest on screen in 60 s");
}

bool Autoplay::TapAt(engine::Vec2 at, const std::string& what) {
    const uint64_t clicks = engine::Button::ClickCount(engine::SceneManager::Active());
    m_Runtime.Input().FingerDown(FINGER, at);
    Step();
    m_Runtime.Input().FingerUp(FINGER, at);
    Step();
    return engine::Button::ClickCount(engine::SceneManager::Active()) != clicks || Fault(what);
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
    ForgetUnstored();
    ++m_Totals.sceneRestarts;
    return true;
}

bool Autoplay::EndGame(AutoplayGame& game) {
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
        engine::Vec2 at;
        bool missing = false;
        if (WaitForButtonAtRest(NodeNames::REPLAY_BUTTON, at, missing)) {
            seedNext();
            if (!TapAt(at, "the tap on the replay button did not press it")) return false;
            ++m_Totals.replays;
            return true;
        }
        if (!missing) return false;
        m_ReplayButtonMissing = true;
        static bool told = false;
        if (!std::exchange(told, true))
            m_Err << "autoplay: the game-over screen has no \"ReplayButton\"; a lost game is "
                     "followed by a scene restart\n";
    }
    seedNext();
    return StartFreshByRestart();
}
