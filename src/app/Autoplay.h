#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "app/AutoplayReport.h"
#include "app/MovePredictor.h"
#include "engine/Random.h"

class Runtime;
class Block;
class GameManager;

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
    bool printGames = true;
    bool printSummary = true;
};

// Plays whole games through the real touch path, a finger at a time at 1/60 s frames, and
// checks every drop's outcome against its own prediction. One JSON line per game, and a summary.
// The games and their ends are in Autoplay.cpp, a drop in Autoplay.Drop.cpp and the soak's
// disturbances in Autoplay.Disturbances.cpp.
class Autoplay {
public:
    Autoplay(Runtime& runtime, AutoplaySettings settings, std::ostream& out, std::ostream& err);
    // 0, or 1 when a fault was found (each is described on the error stream).
    int Run();
    const AutoplayTotals& totals() const { return m_Totals; }
    const std::vector<int>& scores() const { return m_Scores; }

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
        RestartDuringPlacement
    };
    // The game as a drop found it.
    struct DropStart {
        BoardRows rows{};
        int score = 0;
        std::string id;
    };

    static GameManager* Game();

    // Autoplay.cpp
    bool PlayGame(AutoplayGame& game);
    bool WaitForPlay(bool freshGame);
    bool WaitSettled();
    bool ChooseMove(PlannedMove& move);
    bool EndGame(AutoplayGame& game);
    bool StartFreshByRestart();
    void CountDeals();
    void Step();
    void Press(float x, float y);
    void Release(float x, float y);
    // Both describe the fault on the error stream and count it.
    bool Fault(const std::string& what);
    Drop Failed(const std::string& what);
    BoardRows ReadBoard() const;

    // Autoplay.Drop.cpp
    Drop Perform(const PlannedMove& move, AutoplayGame& game);
    bool TurnPiece(const PlannedMove& move);
    bool SetRotateMode(bool on);
    Drop DragAndRelease(const PlannedMove& move, const Block& block, Disturbance disturbance,
                        const DropStart& start);

    // Autoplay.Disturbances.cpp
    Disturbance PickDisturbance();
    // What a fault's message adds about the drop's disturbance.
    static const char* Explain(Disturbance disturbance);
    // The frame of the drag, or of the placement, at which the disturbance comes, or -1.
    int DragDisturbanceFrame(Disturbance disturbance);
    int PlacementDisturbanceFrame(Disturbance disturbance);
    void DisturbDrag(Disturbance disturbance);
    // True when the drop ends here: a quit, after which the game came back.
    bool DisturbPlacement(Disturbance disturbance, const PlannedMove& move, const DropStart& start);
    void LoseFocusFor(int frames);
    bool RestartMidGame(bool checkResume);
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
    bool m_ReplayButtonMissing = false;
    int m_GameDrops = 0;
    // The current drop's disturbance, told with any fault it may explain.
    Disturbance m_Disturbance = Disturbance::None;
};
