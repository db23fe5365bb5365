#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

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
    // Rotate turns spent, and of them those spent by leaving rotate mode after a turn rather
    // than by a drop in it.
    int64_t rotateTurns = 0;
    int64_t rotateTurnsLeaving = 0;
    int64_t switches = 0;
    // Switches whose new tray fitted nowhere: the loss at once, or the continue offer.
    int64_t switchLosses = 0;
    int64_t switchOffers = 0;
    int64_t continueOffers = 0;  // every offer, each declined
    // Boosters the chest gave, and those still flying to their button when the game was quit.
    int64_t chestBoosters = 0;
    int64_t chestBoostersLost = 0;
    int64_t focusLosses = 0;
    int64_t restarts = 0;  // quits in the middle of a game
    // Of those, the ones in rotate mode and the ones while a switch was under way.
    int64_t rotateModeFocusLosses = 0;
    int64_t rotateModeRestarts = 0;
    int64_t switchFocusLosses = 0;
    int64_t switchRestarts = 0;
    // Bombs let go over the board, put away unspent with the button, and let go off the board
    // (flown back unspent); the focus lost and the app quit while one was held, and during its
    // explosion.
    int64_t bombs = 0;
    int64_t bombsPutAway = 0;
    int64_t bombsMissed = 0;
    int64_t bombHeldFocusLosses = 0;
    int64_t bombHeldRestarts = 0;
    int64_t explosionFocusLosses = 0;
    int64_t explosionRestarts = 0;
    // The tutorial's boards played to their targets.
    int64_t tutorialBoards = 0;
    int64_t faults = 0;
    // Pieces dealt, by the spawner's shape order.
    std::vector<std::string> shapeIds;
    std::vector<int64_t> dealtByShape;
};

// Adds every count of `t` to `sum`: the totals of several runs.
AutoplayTotals& operator+=(AutoplayTotals& sum, const AutoplayTotals& t);

// One game as its line tells it.
struct AutoplayGame {
    uint64_t seed = 0;
    int score = 0;
    int placements = 0;
    int lines = 0;
    int maxLinesAtOnce = 0;
    int rotateTurns = 0;
    int switches = 0;
    int bombs = 0;
    int64_t frames = 0;
    double seconds = 0;
    bool stuck = false;
    // The end came from a switch's tray that fitted nowhere.
    bool endedBySwitch = false;
};

// The autoplay's output: one JSON line per game, and one for the whole run. The wall-clock rates
// are the only fields that differ between runs of the same seed.
void WriteGameLine(std::ostream& out, const AutoplayGame& game);
void WriteSummaryLine(std::ostream& out, const char* policy, const AutoplayTotals& totals,
                      const std::vector<int>& scores, double wallSeconds);
