#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "blocks/BlockAngle.h"
#include "engine/Random.h"

class Runtime;
class Block;

enum class AutoplayPolicy { Greedy, Random };

bool ParseAutoplayPolicy(std::string_view text, AutoplayPolicy& out);
const char* ToString(AutoplayPolicy policy);

struct AutoplaySettings {
    int games = 1;
    uint64_t seed = 1;
    AutoplayPolicy policy = AutoplayPolicy::Greedy;
    // The soak's disturbances, per thousand drops: the app loses focus, or is quit and started
    // again, while a piece is dragged, while it is placed, or between drops.
    int focusLossPerMille = 0;
    int restartPerMille = 0;
    bool printGames = true;
    bool printSummary = true;
};

// A board as ten rows of ten bits: bit x of rows[y] is cell (x, y).
using BoardRows = std::array<uint16_t, 10>;

// What the policies weigh for one drop.
struct DropOutcome {
    int lines = 0;
    int holes = 0;      // empty cells left with no empty neighbour
    int contact = 0;    // piece edges touching filled cells or the walls
    int potential = 0;  // the sum of the squares of every row's and column's filled cells
    BoardRows after{};
};

// The drop of a shape (offsets from an anchor cell) at anchor (x, y), or false when it does not
// fit. Full rows and columns clear together, as the board clears them.
bool EvaluateDrop(const BoardRows& rows, const GridCoordinate* cells, int count, int x, int y,
                  DropOutcome& out);

// Everything one run went through; the soak checks that every road was taken.
struct AutoplayTotals {
    int64_t games = 0;
    int64_t placements = 0;
    int64_t lines = 0;
    int64_t frames = 0;
    // Drops by the number of lines they cleared; the last entry counts five and more.
    std::array<int64_t, 6> dropsByLines{};
    int64_t losses = 0;
    int64_t replays = 0;        // through the game-over screen's button
    int64_t sceneRestarts = 0;  // new games started by a scene restart instead
    int64_t stuckGames = 0;     // no drop left, yet the game went on
    int64_t rotatedDrops = 0;
    int64_t focusLosses = 0;
    int64_t restarts = 0;  // quits in the middle of a game
    int64_t faults = 0;
    // Pieces dealt, by the spawner's shape order.
    std::vector<std::string> shapeIds;
    std::vector<int64_t> dealtByShape;
};

// Plays whole games through the real touch path, a finger at a time at 1/60 s frames, and
// checks every drop's outcome against its own prediction. One JSON line per game, and a summary.
class Autoplay {
public:
    Autoplay(Runtime& runtime, AutoplaySettings settings, std::ostream& out, std::ostream& err);
    // 0, or 1 when a fault was found (each is described on the error stream).
    int Run();
    const AutoplayTotals& totals() const { return m_Totals; }
    const std::vector<int>& scores() const { return m_Scores; }

private:
    struct Move {
        int slot = -1;
        BlockAngle angle = BlockAngle::ANGLE_0;
        bool rotated = false;
        // The board cells the piece will cover, in the order of its shape's list.
        std::array<GridCoordinate, 25> cells{};
        int count = 0;
        DropOutcome outcome;
    };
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
    struct GameRecord {
        uint64_t seed = 0;
        int score = 0;
        int placements = 0;
        int lines = 0;
        int maxLinesAtOnce = 0;
        int64_t frames = 0;
        double seconds = 0;
        bool stuck = false;
    };

    bool PlayGame(GameRecord& game);
    bool WaitForPlay(bool freshGame);
    bool WaitSettled();
    bool ChooseMove(Move& move);
    bool Consider(const BoardRows& rows, int slot, BlockAngle angle, bool rotated,
                  const std::vector<GridCoordinate>& shape, Move& best, int& legal);
    Drop Perform(const Move& move, GameRecord& game);
    bool TurnPiece(const Move& move);
    bool SetRotateMode(bool on);
    Drop DragAndRelease(const Move& move, const Block& block, Disturbance disturbance,
                        const DropStart& start);
    void CheckPlacementResumed(const Move& move, const DropStart& start);
    bool EndGame(GameRecord& game);
    bool StartFreshByRestart();
    bool RestartMidGame(bool checkResume);
    void LoseFocusFor(int frames);
    Disturbance PickDisturbance();
    void CountDeals();
    void Step();
    void Press(float x, float y);
    void Release(float x, float y);
    // Both describe the fault on the error stream and count it.
    bool Fault(const std::string& what);
    Drop Failed(const std::string& what);
    void PrintGame(const GameRecord& game);
    void PrintSummary(double wallSeconds);
    BoardRows ReadBoard() const;

    Runtime& m_Runtime;
    AutoplaySettings m_Settings;
    std::ostream& m_Out;
    std::ostream& m_Err;
    AutoplayTotals m_Totals;
    std::vector<int> m_Scores;
    engine::RandomGenerator m_PolicyRandom;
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
