#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "blocks/BlockAngle.h"
#include "engine/Random.h"
#include "rules/Grid.h"

class Board;
class BlockSpawner;

// How the autoplay picks its drops.
enum class AutoplayPolicy { Greedy, Random };

bool ParseAutoplayPolicy(std::string_view text, AutoplayPolicy& out);
const char* ToString(AutoplayPolicy policy);

// A board as ten rows of ten bits: bit x of rows[y] is cell (x, y).
using BoardRows = std::array<uint16_t, 10>;

BoardRows ReadBoardRows(const Board& board);
// The same board as the rules' cell set.
rules::Bits BitsOf(const BoardRows& rows);

// What the policies weigh for one drop.
struct DropOutcome {
    int lines = 0;
    int holes = 0;      // empty cells left with no empty neighbour
    int contact = 0;    // piece edges touching filled cells or the walls
    int potential = 0;  // the sum of the squares of every row's and column's filled cells
    BoardRows after{};
};

// The drop of a shape (offsets from an anchor cell) at anchor (x, y), or false when it does not
// fit, by the rules model; PlainRules.h checks it.
bool EvaluateDrop(const BoardRows& rows, const GridCoordinate* cells, int count, int x, int y,
                  DropOutcome& out);

// A drop chosen, and what it will do.
struct PlannedMove {
    int slot = -1;
    BlockAngle angle = BlockAngle::ANGLE_0;
    bool rotated = false;
    // The board cells the piece will cover, in the order of its shape's list.
    std::array<GridCoordinate, 25> cells{};
    int count = 0;
    DropOutcome outcome;
};

// What a drop is worth when a booster is weighed: a line is worth as much as four lone holes.
int DropWorth(const DropOutcome& outcome);

// The bomb let go over cell (x, y): the filled cells of the 5 x 5 area round it, clipped to the
// board, cleared.
struct BombOutcome {
    int x = -1, y = -1;
    int cells = 0;  // the filled cells it hits
    BoardRows after{};
};

BombOutcome EvaluateBomb(const BoardRows& rows, int x, int y);

// Picks the next drop by the policy: the greedy one takes the drop that clears most lines and
// leaves the fewest lone holes, the random one any legal drop. Boosters cost: the greedy one
// turns a piece only for a better drop, and switches the tray for a much better one; both
// switch a tray that would end the game.
class MovePredictor {
public:
    // How much better, in DropWorth, an average fresh tray must be than the best drop of the
    // tray as it stands before the greedy player spends a switch on it.
    static constexpr double SWITCH_MARGIN = 4;

    MovePredictor(AutoplayPolicy policy, uint64_t seed) : m_Policy(policy), m_Random(seed) {}
    void Seed(uint64_t seed) { m_Random.Seed(seed); }
    // The drop for the tray as it stands, weighing the pieces' other turns too when `turns`
    // (a rotate turn is in stock and can be spent): the greedy player takes a turned drop only
    // when it clears more lines or leaves fewer lone holes than any drop without a turn, the
    // random one only when nothing fits as it is. False when no drop is legal.
    bool Choose(const BoardRows& rows, const BlockSpawner& spawner, bool turns, PlannedMove& move);
    // Whether to spend one of `switches` on the tray as it stands (pieces turned too when
    // `turns`). The tray's worth is that of its best drop which leaves room for the rest of the
    // tray (any drop of its last piece does); a tray with no such drop is dead. Either player
    // switches a dead tray. The greedy one also switches when an average fresh tray, three
    // pieces drawn evenly from the shapes the spawner deals now, at their dealt turns (at any
    // turn when `turns`), would give a best drop at least SWITCH_MARGIN better; but never a
    // tray whose best drop clears a line, and never with its last switch, which it keeps for a
    // dead tray.
    bool WorthASwitch(const BoardRows& rows, const BlockSpawner& spawner, bool turns, int switches);
    // Whether the greedy player lets a bomb go, and where: at the cell whose area holds the most
    // filled cells (the first from the bottom row, left to right, on a tie), when that frees more
    // cells than any drop of the tray as it stands would clear, and at least BOMB_MIN_CELLS
    // unless no piece fits at all. The random player keeps its bombs.
    bool ChooseBomb(const BoardRows& rows, const BlockSpawner& spawner, BombOutcome& bomb) const;
    static constexpr int BOMB_MIN_CELLS = 12;
    // The expected best DropWorth of such a fresh tray on this board.
    double FreshTrayWorth(const BoardRows& rows, const BlockSpawner& spawner, bool turns);

private:
    bool Consider(const BoardRows& rows, int slot, BlockAngle angle, bool rotated,
                  const std::vector<GridCoordinate>& shape, PlannedMove& best, int& legal);

    AutoplayPolicy m_Policy;
    engine::RandomGenerator m_Random;
    // One dealt piece's best worth and its chance, and every drop of the tray with the board
    // it leaves, reused from call to call.
    std::vector<std::pair<int, double>> m_PieceWorths;
    struct TrayDrop {
        int worth, lines, slot;
        BoardRows after;
    };
    std::vector<TrayDrop> m_TrayDrops;
};
