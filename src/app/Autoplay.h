#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/AutoplayReport.h"
#include "app/MovePredictor.h"
#include "engine/Math.h"
#include "engine/Random.h"

class Runtime;
class Block;
class GameManager;
class StarProgress;
namespace engine {
class Store;
}

struct AutoplaySettings {
    int games = 1;
    uint64_t seed = 1;
    AutoplayPolicy policy = AutoplayPolicy::Greedy;
    // The soak's disturbances, per thousand drops: the app loses focus, or is quit and started
    // again, while a piece is dragged, while it is placed, or between drops.
    int focusLossPerMille = 0;
    int restartPerMille = 0;
    // The first game is the one the store holds, resumed where it stood, not a new one.
    bool resumeFirst = false;
    // From this game of the run on, the house network fills rewarded videos, so that a dead end
    // offers to continue (the autoplay declines); -1 for never. A video once loaded stays until
    // it is shown.
    int rewardedVideosFrom = -1;
    // Asked after each game with the run's totals so far: false ends the run there.
    std::function<bool(const AutoplayTotals&)> keepGoing;
    bool printGames = true;
    bool printSummary = true;
};

// Plays whole games through the real touch path, a finger at a time at 1/60 s frames, and
// checks every drop's outcome against its own prediction. One JSON line per game, and a summary.
// The games and their ends are in Autoplay.cpp, a drop in Autoplay.Drop.cpp, the boosters (a
// turn, a switch, and the counts they must leave) in Autoplay.Boosters.cpp, the bomb in
// Autoplay.Bomb.cpp, the tutorial in Autoplay.Tutorial.cpp and the soak's disturbances in
// Autoplay.Disturbances.cpp.
class Autoplay {
public:
    Autoplay(Runtime& runtime, AutoplaySettings settings, std::ostream& out, std::ostream& err);
    // 0, or 1 when a fault was found (each is described on the error stream).
    int Run();
    const AutoplayTotals& totals() const { return m_Totals; }
    const std::vector<int>& scores() const { return m_Scores; }

    // Writes a saved game at a dead end for a run that resumes it: a board of lone holes, one
    // switch in stock and no rotate turn or bomb, and a tray whose only drops (its one-cell
    // piece's) leave no room for the rest. The greedy player switches it at once; a new tray
    // without a one-cell piece then fits nowhere either.
    static void StageDeadEnd(engine::Store& store);

private:
    static constexpr float FRAME = 1.f / 60.f;
    static constexpr int FRAMES_PER_SECOND = 60;
    // A platform finger id of our own, apart from the mouse's and the scripts'.
    static constexpr int64_t FINGER = 11;

    enum class Drop { Placed, Interrupted, Failed };
    enum class Disturbance {
        None,
        FocusDuringDrag,
        FocusDuringPlacement,
        RestartBetween,
        RestartDuringDrag,
        RestartDuringPlacement,
        FocusDuringSwitch,
        RestartDuringSwitch,
        FocusWhileBombHeld,
        RestartWhileBombHeld,
        FocusDuringExplosion,
        RestartDuringExplosion
    };
    // The game as a drop found it.
    struct DropStart {
        BoardRows rows{};
        int score = 0;
        std::string id;
        // The drop is made in rotate mode, which spends a turn.
        bool inRotateMode = false;
    };
    // The booster counts, rotate, switch and bomb, by BoosterType.
    using BoosterCounts = std::array<int, 3>;
    enum class Booster { Rotate, Switch, Bomb };

    static GameManager* Game();

    // Autoplay.cpp
    bool PlayGame(AutoplayGame& game);
    bool WaitForPlay(bool freshGame);
    bool WaitSettled();
    bool ChooseMove(PlannedMove& move);
    bool TurnsAllowed() const;
    static bool ContinueOfferUp();
    // Declines the continue offer on screen as a player would, with its button.
    bool DeclineContinueOffer();
    // Waits until the UI button of that name has come to rest on top, where a player taps it.
    // False with `missing` set when no such button turned up, or with a fault when it never
    // came to rest.
    bool WaitForButtonAtRest(std::string_view name, engine::Vec2& at, bool& missing);
    bool TapAt(engine::Vec2 at, const std::string& what);
    bool EndGame(AutoplayGame& game);
    bool StartFreshByRestart();
    void CountDeals();
    void Step();
    void Press(float x, float y);
    void Release(float x, float y);
    // A press and a lift, a frame each, at a point; at a collider's middle, false when no
    // collider has that tag.
    void Tap(engine::Vec2 at);
    bool TapTag(std::string_view tag);
    // Both describe the fault on the error stream and count it.
    bool Fault(const std::string& what);
    Drop Failed(const std::string& what);
    BoardRows ReadBoard() const;

    // Autoplay.Drop.cpp
    Drop Perform(const PlannedMove& move, AutoplayGame& game);
    Drop DragAndRelease(const PlannedMove& move, const Block& block, Disturbance disturbance,
                        const DropStart& start);

    // Autoplay.Boosters.cpp
    bool TurnPiece(const PlannedMove& move);
    // Enters or leaves rotate mode with the button; leaving after a turn spends it.
    bool SetRotateMode(bool on);
    bool CanSwitch() const;
    // Spends a switch on the tray and sees the new one in; false when the switch failed.
    bool SwitchTray();
    // The counts as the game holds them, and as it stored them.
    static BoosterCounts GameCounts();
    BoosterCounts StoredCounts() const;
    void StartLedger();
    void Spend(Booster booster);
    void PayTurnMade();
    // After each frame: a chest that opened owes a booster, which lands on its button later.
    void WatchChest();
    void TakeChestOpenings();
    void SettleGrants();
    // The counts, held and stored, and rotate mode against the ledger; a fault names `when`.
    bool CheckBoosters(const std::string& when);
    // A quit ends rotate mode and any booster still flying from the chest.
    void ForgetUnstored();

    // Autoplay.Bomb.cpp
    bool CanBomb() const;
    // Arms the bomb unless it is armed, drags it over the chosen cell and lets it go, then checks
    // the board, the score and the counts; false after a fault.
    bool UseBomb(const BombOutcome& bomb);
    // Presses the bomb button; true when bomb mode is then `on`.
    bool SetBombMode(bool on);
    // Drags the armed bomb until it rests over `goal` and lets it go there, the cells `aim` hits
    // marked; false when it never got there, or the drag ended in a disturbance (`interrupted`).
    bool DragBomb(engine::Vec3 goal, const BombOutcome* aim, Disturbance disturbance,
                  bool& interrupted);
    bool WaitBombHome();
    // The explosion's frames, with its disturbance; true when a quit ended them.
    bool WatchExplosion(Disturbance disturbance);

    // Autoplay.Tutorial.cpp
    // Plays the tutorial's boards while one is up, each drop on its targets; false after a fault.
    bool PlayTutorial();
    bool TutorialMove(PlannedMove& move);

    // Autoplay.Disturbances.cpp
    Disturbance PickDisturbance();
    // The bomb's disturbance, more often than a drop's.
    Disturbance PickBombDisturbance();
    // What a fault's message adds about the drop's disturbance.
    static const char* Explain(Disturbance disturbance);
    // The frame of the drag, or of the placement, at which the disturbance comes, or -1.
    int DragDisturbanceFrame(Disturbance disturbance);
    int PlacementDisturbanceFrame(Disturbance disturbance);
    void DisturbDrag(Disturbance disturbance);
    // True when the drop ends here: a quit, after which the game came back.
    bool DisturbPlacement(Disturbance disturbance, const PlannedMove& move, const DropStart& start);
    void LoseFocusFor(int frames);
    // Quits and starts again, then checks the boosters unless the caller has a drop to settle.
    bool RestartMidGame(bool checkResume, bool checkBoosters = true);
    // A disturbance during a switch; false when it was a quit, which ends the switch.
    bool DisturbSwitch(Disturbance disturbance);
    void CheckPlacementResumed(const PlannedMove& move, const DropStart& start);

    Runtime& m_Runtime;
    AutoplaySettings m_Settings;
    std::ostream& m_Out;
    std::ostream& m_Err;
    AutoplayTotals m_Totals;
    std::vector<int> m_Scores;
    MovePredictor m_Predictor;
    engine::RandomGenerator m_DisturbRandom;
    int m_GameIndex = 0;
    int64_t m_GameFrames = 0;
    double m_GameSeconds = 0;
    int32_t m_LastSpawnedCount = 0;
    bool m_RotateRoadBroken = false;
    bool m_SwitchRoadBroken = false;
    bool m_ReplayButtonMissing = false;
    bool m_NoThanksButtonMissing = false;
    // The ledger: the counts the game should hold, what the chest still owes, and rotate mode as
    // the autoplay left it, with a piece turned since its last drop (leaving then spends a turn).
    bool m_LedgerStarted = false;
    BoosterCounts m_Expected{};
    BoosterCounts m_Owed{};
    // The chest's openings by the booster each gives, as the bar announces them; shared with the
    // bar's subscriber, which may outlive the autoplay.
    std::shared_ptr<BoosterCounts> m_ChestOpened = std::make_shared<BoosterCounts>();
    const StarProgress* m_WatchedBar = nullptr;
    bool m_RotateMode = false;
    bool m_TurnUnpaid = false;
    bool m_BombMode = false;
    bool m_BombRoadBroken = false;
    // The last switch's tray has had no drop yet: a dead end now is the switch's.
    bool m_AfterSwitch = false;
    int m_GameDrops = 0;
    // The current drop's disturbance, told with any fault it may explain.
    Disturbance m_Disturbance = Disturbance::None;
};
