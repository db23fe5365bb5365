/*
 * Tests the automatic player, from single decisions up to whole games. Boards are drawn as text
 * and turned into rows of bits, on which drops and bombs are judged without a running game; the
 * predictor tests start a game only to fill its tray. The game tests run Autoplay on a fixture and
 * read back its status, its totals, its error text and its printed lines, one JSON object for each
 * game and a summary last. Runs repeat only if the clock seed is fixed before the fixture is
 * built, and it is released afterwards because the setting is shared. Focus losses, quits and
 * tampered counts check that the stored and the held state agree.
 */
#include "app/Autoplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ads/LocalAdNetwork.h"
#include "app/Options.h"
#include "app/PlainRules.h"
#include "blocks/BlockSpawner.h"
#include "boosters/BoosterController.h"
#include "engine/Random.h"
#include "engine/Store.h"
#include "foundation/Consts.h"
#include "game/GameManager.h"
#include "support/GameFixture.h"

namespace {

// Rows drawn top row (y = 9) first: '#' filled.
BoardRows Rows(const std::vector<std::string>& text) {
    BoardRows rows{};
    // Text row r is board row 9 - r, and column x is bit x. The last string "...#......" therefore
    // sets rows[0] to 1 << 3 = 8. Ten strings of ten characters are needed, as nothing checks
    // their length.
    for (int r = 0; r < 10; ++r)
        for (int x = 0; x < 10; ++x)
            if (text[static_cast<size_t>(r)][static_cast<size_t>(x)] == '#')
                rows[static_cast<size_t>(9 - r)] |= static_cast<uint16_t>(1u << x);
    return rows;
}

// Shapes are lists of offsets from the cell a drop is aimed at, so kBar3 dropped at (7, 9) covers
// x = 7, 8 and 9 of the top row.
const std::vector<GridCoordinate> kSingle{{0, 0}};
const std::vector<GridCoordinate> kBar3{{0, 0}, {1, 0}, {2, 0}};

const std::vector<std::string> kEmpty(10, "..........");

TEST(AutoplayDrop, FitsOnlyOnEmptyCellsInsideTheBoard) {
    const BoardRows rows =
        Rows({"..........", "..........", "..........", "..........", "..........", "..........",
              "..........", "..........", "..........", "...#......"});
    DropOutcome out;
    // The only filled cell is (3, 0). From x = 0 the bar covers 0 to 2 and just misses it; from x
    // = 1 it covers 1 to 3 and hits it.
    EXPECT_TRUE(EvaluateDrop(rows, kBar3.data(), 3, 0, 0, out));
    EXPECT_FALSE(EvaluateDrop(rows, kBar3.data(), 3, 1, 0, out)) << "covers the filled cell";
    EXPECT_FALSE(EvaluateDrop(rows, kBar3.data(), 3, 8, 5, out)) << "sticks out on the right";
    EXPECT_FALSE(EvaluateDrop(rows, kBar3.data(), 3, -1, 5, out)) << "sticks out on the left";
    EXPECT_FALSE(EvaluateDrop(rows, kSingle.data(), 1, 4, 10, out)) << "above the top";
    EXPECT_TRUE(EvaluateDrop(rows, kBar3.data(), 3, 7, 9, out));
}

TEST(AutoplayDrop, CountsLinesHolesAndContact) {
    // The lines, holes and contact a drop should give, and the board it should leave once full
    // lines are gone.
    struct Case {
        const char* name;
        std::vector<std::string> board;
        std::vector<GridCoordinate> shape;
        int x, y;
        int lines, holes, contact;
        std::vector<std::string> after;
    };
    // Contact counts the sides of the piece that lie against a wall or a filled cell: the cell
    // that completes the bottom row at (9, 0) touches the right wall, the floor and its left
    // neighbour, which makes 3. A hole is an empty cell closed on all four sides. In the last case
    // (1, 1) is closed until the bottom row clears and opens it from below, so 0 holes are
    // expected and not 1.
    const std::vector<Case> cases = {
        {"a corner touches two walls",
         kEmpty,
         kSingle,
         0,
         0,
         0,
         0,
         2,
         {"..........", "..........", "..........", "..........", "..........", "..........",
          "..........", "..........", "..........", "#........."}},
        {"a row clears",
         {"..........", "..........", "..........", "..........", "..........", "..........",
          "..........", "..........", "#.........", "#########."},
         kSingle,
         9,
         0,
         1,
         0,
         3,
         {"..........", "..........", "..........", "..........", "..........", "..........",
          "..........", "..........", "#.........", ".........."}},
        {"a row and a column clear, the crossing cell once",
         {"#.........", "#.........", "#.........", "#.........", "#.........", "#.........",
          "#.........", "#.........", "#.........", ".#########"},
         kSingle,
         0,
         0,
         2,
         0,
         4,
         kEmpty},
        {"a cell shut in by the piece and the walls is a hole",
         {"..........", "..........", "..........", "..........", "..........", "..........",
          "..........", "..........", "..........", ".#........"},
         kSingle,
         0,
         1,
         0,
         1,
         1,
         {"..........", "..........", "..........", "..........", "..........", "..........",
          "..........", "..........", "#.........", ".#........"}},
        {"holes are counted after the clear",
         {"..........", "..........", "..........", "..........", "..........", "..........",
          "..........", ".#........", "#.#.......", "#######.##"},
         kSingle,
         7,
         0,
         1,
         0,
         3,
         {"..........", "..........", "..........", "..........", "..........", "..........",
          "..........", ".#........", "#.#.......", ".........."}},
    };
    for (const Case& c : cases) {
        DropOutcome out;
        // An assertion that ends the test, because the outcome is only worth reading for a drop
        // that fits.
        ASSERT_TRUE(EvaluateDrop(Rows(c.board), c.shape.data(), static_cast<int>(c.shape.size()),
                                 c.x, c.y, out))
            << c.name;
        EXPECT_EQ(out.lines, c.lines) << c.name;
        EXPECT_EQ(out.holes, c.holes) << c.name;
        EXPECT_EQ(out.contact, c.contact) << c.name;
        EXPECT_EQ(out.after, Rows(c.after)) << c.name;
    }
}

// A started game whose tray holds the given pieces, by shape and turn; an empty id empties a
// slot.
struct TrayGame {
    GameFixture game;
    // Exactly three entries are needed, one for each slot, since they are read by index without a
    // check. The game has to be in play first: the pieces replace those of a tray already dealt.
    explicit TrayGame(const std::vector<std::pair<std::string, BlockAngle>>& pieces) {
        EXPECT_TRUE(game.RunUntil(GameState::Playing));
        for (int slot = 0; slot < 3; ++slot) {
            const auto& [id, angle] = pieces[static_cast<size_t>(slot)];
            if (id.empty())
                game.game().spawner().DespawnBlock(slot);
            else
                game.game().spawner().ChangeBlock(slot, id, angle, GridElementType::Wood);
        }
    }
    const BlockSpawner& tray() { return game.game().spawner(); }
};

const std::pair<std::string, BlockAngle> kFlatDomino{"Line2", BlockAngle::ANGLE_0};
const std::pair<std::string, BlockAngle> kOneCell{"Single", BlockAngle::ANGLE_0};
const std::pair<std::string, BlockAngle> kBigSquare{"Square3", BlockAngle::ANGLE_0};
// Marks a slot to be emptied; the angle is not used then.
const std::pair<std::string, BlockAngle> kNone{"", BlockAngle::ANGLE_0};

// The two bottom rows full but for their right-hand cells: an upright piece there clears both.
const std::vector<std::string> kRightGap{"..........", "..........", "..........", "..........",
                                         "..........", "..........", "..........", "..........",
                                         "#########.", "#########."};
// Every cell with x + y odd filled: only a single cell fits, and it clears nothing.
std::vector<std::string> LoneHoles() {
    std::vector<std::string> rows(10, "..........");
    for (int r = 0; r < 10; ++r)
        for (int x = 0; x < 10; ++x)
            if ((x + 9 - r) % 2) rows[static_cast<size_t>(r)][static_cast<size_t>(x)] = '#';
    return rows;
}

TEST(AutoplayPredictor, WeighsTurnedPiecesOnlyWhenATurnCanBeSpent) {
    // Two flat dominoes and a corner; the board leaves an upright gap of two cells and two lone
    // holes, so a drop needs a turn.
    TrayGame game({kFlatDomino, kFlatDomino, {"Corner2", BlockAngle::ANGLE_0}});
    const BoardRows rows =
        Rows({"##########", "##########", "####.#####", "##########", ".#########", "##########",
              "##########", "##########", "#########.", "#########."});
    // Only one place on the board takes a turned domino, so both policies must arrive at the same
    // move, whether they weigh drops or pick one by chance.
    for (const AutoplayPolicy policy : {AutoplayPolicy::Greedy, AutoplayPolicy::Random}) {
        SCOPED_TRACE(ToString(policy));
        MovePredictor predictor(policy, 1);
        PlannedMove move;
        // Lying flat a domino needs two empty cells side by side, and each gap here is one cell
        // wide.
        EXPECT_FALSE(predictor.Choose(rows, game.tray(), false, move));
        ASSERT_TRUE(predictor.Choose(rows, game.tray(), true, move));
        EXPECT_TRUE(move.rotated);
        ASSERT_EQ(move.count, 2);
        // The gap's two cells, (9, 0) and (9, 1), in either order.
        EXPECT_EQ(move.cells[0].x, 9);
        EXPECT_EQ(move.cells[1].x, 9);
        // The order of the cells depends on which way the piece was turned, so the lower and the
        // upper cell are compared instead of the first and the second.
        EXPECT_EQ(std::min(move.cells[0].y, move.cells[1].y), 0);
        EXPECT_EQ(std::max(move.cells[0].y, move.cells[1].y), 1);
    }
}

TEST(AutoplayPredictor, SpendsATurnOnlyOnMoreLinesOrFewerLoneHoles) {
    struct Case {
        const char* name;
        std::vector<std::string> board;
        bool rotated;
        int lines;
    };
    // In the first board the gap at x = 9 is one cell wide and two high: a flat domino completes
    // nothing there, an upright one completes both rows. In the second, filling the pocket at x =
    // 0 or x = 4 leaves the other open, so no row clears, and a closer fit alone must not cost a
    // turn.
    const std::vector<Case> cases = {
        {"upright, a domino clears two rows", kRightGap, true, 2},
        {"upright, a domino fills one of two pockets more snugly, and no more",
         {"..........", "..........", "..........", "..........", "..........", "..........",
          "..........", "..........", ".###.#####", ".###.#####"},
         false,
         0},
    };
    TrayGame game({kFlatDomino, kFlatDomino, kFlatDomino});
    for (const Case& c : cases) {
        MovePredictor predictor(AutoplayPolicy::Greedy, 1);
        PlannedMove move;
        ASSERT_TRUE(predictor.Choose(Rows(c.board), game.tray(), true, move)) << c.name;
        EXPECT_EQ(move.rotated, c.rotated) << c.name;
        EXPECT_EQ(move.outcome.lines, c.lines) << c.name;
    }
}

// The area is five by five around the aimed cell. Aimed at (9, 1), it covers x = 7 to 9 and y = 0
// to 3 on the board, where four cells are filled: (7, 0), (8, 0), (7, 1) and (8, 1). The points do
// not grow with the cells: 25, 9 and 4 cells each give 400, and a bomb that frees nothing gives 0.
TEST(AutoplayPredictor, ABombClearsTheFilledCellsOfItsAreaClippedToTheBoard) {
    const std::vector<std::string> full(10, "##########");
    struct Case {
        const char* name;
        std::vector<std::string> board;
        int x, y, cells, points;
        std::vector<std::string> after;
    };
    const std::vector<Case> cases = {
        {"in the middle of a full board",
         full,
         5,
         5,
         25,
         400,
         {"##########", "##########", "###.....##", "###.....##", "###.....##", "###.....##",
          "###.....##", "##########", "##########", "##########"}},
        {"in the bottom left corner, three by three of it on the board",
         full,
         0,
         0,
         9,
         400,
         {"##########", "##########", "##########", "##########", "##########", "##########",
          "##########", "...#######", "...#######", "...#######"}},
        {"at the right edge, over the gap",
         kRightGap,
         9,
         1,
         4,
         400,
         {"..........", "..........", "..........", "..........", "..........", "..........",
          "..........", "..........", "#######...", "#######..."}},
        {"over empty cells only", kRightGap, 5, 7, 0, 0, kRightGap},
    };
    for (const Case& c : cases) {
        const BombOutcome bomb = EvaluateBomb(Rows(c.board), c.x, c.y);
        EXPECT_EQ(bomb.cells, c.cells) << c.name;
        EXPECT_EQ(bomb.after, Rows(c.after)) << c.name;
        // The autoplay's own check reads the same table.
        const PlainResult plain = PlainBomb(Rows(c.board), c.x, c.y);
        EXPECT_EQ(plain.points, c.points) << c.name;
        EXPECT_EQ(plain.after, Rows(c.after)) << c.name;
    }
}

TEST(AutoplayPredictor, LetsABombGoOnlyWhenItFreesMoreThanAnyDropClears) {
    // Every cell with x and y two more than a multiple of three: nine cells, and no three by
    // three square anywhere.
    std::vector<std::string> grid(10, "..........");
    // The filled cells have x and y in 2, 5 and 8. Five columns in a row can hold only two of
    // those, and so can five rows, so no bomb frees more than 2 * 2 = 4 cells.
    for (int r = 0; r < 10; ++r)
        for (int x = 0; x < 10; ++x)
            if (x % 3 == 2 && (9 - r) % 3 == 2)
                grid[static_cast<size_t>(r)][static_cast<size_t>(x)] = '#';
    struct Case {
        const char* name;
        std::vector<std::string> board;
        std::vector<std::pair<std::string, BlockAngle>> tray;
        bool bomb;
        int cells;
    };
    // On the right-gap board a bomb reaches five columns of two filled rows, 10 cells at best,
    // while the single cell in the gap already completes a row of ten. On the sparse grid the same
    // four cells are refused while a one-cell piece fits and accepted once only three by three
    // squares are left.
    const std::vector<Case> cases = {
        {"a drop clears two rows, the bomb as many cells",
         kRightGap,
         {kOneCell, kFlatDomino, kNone},
         false,
         0},
        {"no drop clears a line, the bomb frees thirteen",
         LoneHoles(),
         {kOneCell, kNone, kNone},
         true,
         13},
        {"the bomb frees fewer than a worthwhile number", grid, {kOneCell, kNone, kNone}, false, 0},
        {"no piece fits, so even a few cells will do",
         grid,
         {kBigSquare, kBigSquare, kNone},
         true,
         4},
    };
    for (const Case& c : cases) {
        TrayGame game(c.tray);
        const BoardRows rows = Rows(c.board);
        BombOutcome bomb;
        ASSERT_EQ(MovePredictor(AutoplayPolicy::Greedy, 1).ChooseBomb(rows, game.tray(), bomb),
                  c.bomb)
            << c.name;
        // The random player lets no bomb go in any of these cases. The checks below read the same
        // variable after this call, so a refusal must leave the outcome as it was.
        EXPECT_FALSE(MovePredictor(AutoplayPolicy::Random, 1).ChooseBomb(rows, game.tray(), bomb))
            << c.name;
        if (!c.bomb) continue;
        EXPECT_EQ(bomb.cells, c.cells) << c.name;
        // The aim itself is not fixed, as several may free equally many cells; whichever was
        // chosen, its board must match a fresh evaluation at that aim.
        EXPECT_EQ(bomb.after, EvaluateBomb(rows, bomb.x, bomb.y).after) << c.name;
    }
}

TEST(AutoplayPredictor, SwitchesADeadTrayOrOneAFreshTrayBeatsByFar) {
    // The number of switches left matters as much as the board: the same tray on the same board is
    // switched with two left and kept with one.
    struct Case {
        const char* name;
        std::vector<std::string> board;
        std::vector<std::pair<std::string, BlockAngle>> tray;
        AutoplayPolicy policy;
        int switches;
        bool worth;
    };
    const auto greedy = AutoplayPolicy::Greedy, random = AutoplayPolicy::Random;
    // A tray counts as dead when its drops leave the remaining pieces without a place, even if one
    // piece still fits: on the chequered board the single cell goes in, but neither big square can
    // follow. With the single cell alone in the tray nothing is left behind, so even three
    // switches stay unspent.
    const std::vector<Case> cases = {
        {"its one drop leaves no room for the rest",
         LoneHoles(),
         {kOneCell, kBigSquare, kBigSquare},
         greedy,
         1,
         true},
        {"the random player switches a dead tray too",
         LoneHoles(),
         {kOneCell, kBigSquare, kBigSquare},
         random,
         1,
         true},
        {"a tray's last piece leaves room for the next tray",
         LoneHoles(),
         {kOneCell, kNone, kNone},
         greedy,
         3,
         false},
        {"most fresh pieces clear the rows these cannot",
         kRightGap,
         {kBigSquare, kBigSquare, kBigSquare},
         greedy,
         2,
         true},
        {"the last switch waits for a dead tray",
         kRightGap,
         {kBigSquare, kBigSquare, kBigSquare},
         greedy,
         1,
         false},
        {"a tray that clears a line is kept",
         kRightGap,
         {kOneCell, kBigSquare, kBigSquare},
         greedy,
         2,
         false},
        {"the random player keeps a tray with a drop to go on",
         kRightGap,
         {kBigSquare, kBigSquare, kBigSquare},
         random,
         2,
         false},
        {"a fresh tray does no better on an empty board",
         kEmpty,
         {kBigSquare, kBigSquare, kBigSquare},
         greedy,
         2,
         false},
    };
    for (const Case& c : cases) {
        TrayGame game(c.tray);
        MovePredictor predictor(c.policy, 1);
        // Turns are ruled out in every case, so the answers rest on the pieces as they were dealt.
        EXPECT_EQ(predictor.WorthASwitch(Rows(c.board), game.tray(), false, c.switches), c.worth)
            << c.name;
    }
}

TEST(AutoplayPredictor, AFreshTrayIsWorthItsBestOfThreePieces) {
    // Three by three squares cannot reach into a gap one cell wide, so a worth above zero on that
    // board comes from the pieces a new tray may bring and not from these.
    TrayGame game({kBigSquare, kBigSquare, kBigSquare});
    MovePredictor predictor(AutoplayPolicy::Greedy, 1);
    // Nothing to clear and no hole to leave on an empty board.
    EXPECT_DOUBLE_EQ(predictor.FreshTrayWorth(Rows(kEmpty), game.tray(), false), 0);
    // Beside the gap most shapes clear a row or two, upright; more of them when turned.
    const double dealt = predictor.FreshTrayWorth(Rows(kRightGap), game.tray(), false);
    const double turned = predictor.FreshTrayWorth(Rows(kRightGap), game.tray(), true);
    EXPECT_GT(dealt, 4);
    EXPECT_LE(dealt, 8);
    // Allowing turns can only add ways to drop a piece, and here some shapes need one to stand
    // upright in the gap.
    EXPECT_GT(turned, dealt);
    EXPECT_LE(turned, 8);
}

TEST(AutoplayOptions, ParsesGamesAndPolicyAndRefusesBadOnes) {
    // Puts a program name in front, as argv has one at index 0 and the options start after it.
    auto parse = [](std::vector<const char*> args, Options& o, std::string& error) {
        args.insert(args.begin(), "tenfold");
        return ParseOptions(static_cast<int>(args.size()), const_cast<char**>(args.data()), o,
                            error);
    };
    Options o;
    std::string error;
    ASSERT_TRUE(
        parse({"--headless", "--autoplay", "12", "--policy", "random", "--seed", "5"}, o, error))
        << error;
    EXPECT_EQ(o.autoplay, 12);
    EXPECT_EQ(o.policy, "random");
    EXPECT_EQ(o.seed, 5u);
    // The first list spells out its type and the plain braces after it take it over. Refused are
    // autoplay without headless, a count of zero, a count that is no number, a missing count, an
    // unknown policy, and autoplay together with a script.
    for (std::vector<const char*> bad : {std::vector<const char*>{"--autoplay", "3"},
                                         {"--headless", "--autoplay", "0"},
                                         {"--headless", "--autoplay", "x"},
                                         {"--headless", "--autoplay"},
                                         {"--headless", "--autoplay", "2", "--policy", "smart"},
                                         {"--headless", "--autoplay", "2", "--script", "a.tfs"}}) {
        Options bo;
        EXPECT_FALSE(parse(bad, bo, error)) << bad.back();
        EXPECT_FALSE(error.empty());
    }
    // Starts as the other policy, so the parse must really write the result. Names are matched
    // with their case, which is why "Greedy" fails.
    AutoplayPolicy p = AutoplayPolicy::Random;
    EXPECT_TRUE(ParseAutoplayPolicy("greedy", p));
    EXPECT_EQ(p, AutoplayPolicy::Greedy);
    EXPECT_FALSE(ParseAutoplayPolicy("Greedy", p));
}

// What one run of the autoplay printed and counted.
struct Played {
    // Zero when the run found nothing wrong; a fault makes it 1 and is described in the errors.
    int status = 0;
    AutoplayTotals totals;
    std::vector<std::string> lines;
    std::string errors;
};

// Whole games through the real touch path, on a game already started; the lines, not the
// summary's rates, must repeat.
Played Play(GameFixture& game, const AutoplaySettings& settings) {
    std::ostringstream out, err;
    Autoplay autoplay(*game.runtime, settings, out, err);
    Played played;
    played.status = autoplay.Run();
    played.totals = autoplay.totals();
    played.errors = err.str();
    // Splits the output only after the run has ended, so the last line is the summary and the ones
    // before it are games in the order played.
    std::istringstream in(out.str());
    for (std::string line; std::getline(in, line);)
        played.lines.push_back(line);
    return played;
}

std::vector<std::string> PlayGames(AutoplayPolicy policy, int games, uint64_t seed,
                                   AutoplayTotals* totals = nullptr, int restartPerMille = 0,
                                   std::string* faults = nullptr) {
    // Comes before the fixture, so that whatever is drawn while the game starts is already
    // repeatable. The call at the end lets the clock seed loose again for the tests that follow.
    engine::Random::FixClockSeed(true, seed);
    GameFixture game(450, 800, seed);
    AutoplaySettings settings;
    settings.games = games;
    settings.seed = seed;
    settings.policy = policy;
    settings.restartPerMille = restartPerMille;
    const Played played = Play(game, settings);
    // A caller that passes a string wants to judge the faults itself and gets the text; for all
    // others a status other than zero fails the test here.
    if (faults)
        *faults = played.errors;
    else
        EXPECT_EQ(played.status, 0) << played.errors;
    if (totals) *totals = played.totals;
    engine::Random::FixClockSeed(false);
    return played.lines;
}

TEST(AutoplayGames, GreedyGamesRepeatForTheSameSeedAndPrintTheirFields) {
    AutoplayTotals totals;
    const auto first = PlayGames(AutoplayPolicy::Greedy, 2, 7, &totals);
    const auto again = PlayGames(AutoplayPolicy::Greedy, 2, 7);
    // Two games and the summary. Only the two game lines are compared, because the summary holds
    // frames per second, which depend on the machine.
    ASSERT_EQ(first.size(), 3u);
    ASSERT_EQ(again.size(), 3u);
    EXPECT_EQ(first[0], again[0]);
    EXPECT_EQ(first[1], again[1]);
    const auto game = nlohmann::json::parse(first[0]);
    for (const char* field :
         {"seed", "score", "placements", "lines", "maxLinesAtOnce", "rotateTurns", "switches",
          "bombs", "gameSeconds", "frames", "endedBySwitch"})
        EXPECT_TRUE(game.contains(field)) << field;
    EXPECT_EQ(game["seed"], 7);
    // Each game takes the next seed, so a run of two that starts at 7 plays 7 and 8, and a single
    // game can be repeated from its own line.
    EXPECT_EQ(nlohmann::json::parse(first[1])["seed"], 8);
    EXPECT_GT(game["placements"].get<int>(), 10);
    EXPECT_GE(game["score"].get<int>(), game["placements"].get<int>());
    const auto summary = nlohmann::json::parse(first[2]);
    EXPECT_EQ(summary["games"], 2);
    EXPECT_GT(summary["framesPerSecond"].get<double>(), 0);
    EXPECT_EQ(totals.games, 2);
    EXPECT_EQ(totals.faults, 0);
    EXPECT_GT(totals.lines, 0);
    // Dealt pieces may outnumber the placed ones, as some are still in the tray at the end or were
    // switched away. Fewer would mean a piece was counted twice or never dealt.
    int64_t dealt = 0;
    for (int64_t n : totals.dealtByShape)
        dealt += n;
    EXPECT_GE(dealt, totals.placements) << "every placed piece was dealt";
}

TEST(AutoplayGames, RandomGamesPlayOnlyLegalDropsAndDifferFromGreedy) {
    AutoplayTotals totals;
    const auto random = PlayGames(AutoplayPolicy::Random, 2, 3, &totals);
    ASSERT_EQ(random.size(), 3u);
    EXPECT_EQ(totals.faults, 0);
    EXPECT_GT(totals.placements, 0);
    // Both runs begin with seed 3, so their first games differ by policy and not by seed.
    const auto greedy = PlayGames(AutoplayPolicy::Greedy, 1, 3);
    EXPECT_NE(nlohmann::json::parse(random[0])["placements"],
              nlohmann::json::parse(greedy[0])["placements"]);
}

TEST(AutoplayGames, QuitsInTheMiddleOfAGameResumeItAsLeft) {
    // Quits between drops bring the board, the tray and the score back; a quit during a drag
    // lets the game start again and play on; a quit during a placement comes back with the drop
    // made in full or not at all.
    AutoplayTotals totals;
    std::string faults;
    // About 15 in 1000 times ten chances to quit are taken, that is 150 per mille. The error text
    // is collected so that a fault is shown next to the count that failed.
    PlayGames(AutoplayPolicy::Greedy, 2, 11, &totals, 150, &faults);
    EXPECT_GT(totals.restarts, 3);
    EXPECT_EQ(totals.games, 2);
    EXPECT_EQ(totals.faults, 0) << faults;
}

// The fallback stands in for a key that has never been written, so the caller decides what a
// missing count means.
int StoredCount(GameFixture& game, const char* key, int fallback) {
    return game.runtime->Store().GetInt(key).value_or(fallback);
}

TEST(AutoplayGames, BoostersSpentAndGivenByTheChestAddUpToTheStoredCounts) {
    engine::Random::FixClockSeed(true, 7);
    GameFixture game(450, 800, 7);
    AutoplaySettings settings;
    settings.games = 3;
    settings.seed = 7;
    const Played played = Play(game, settings);
    engine::Random::FixClockSeed(false);
    ASSERT_EQ(played.status, 0) << played.errors;
    const AutoplayTotals& t = played.totals;
    // Turns spent on leaving rotate mode are part of all turns spent, so the total being larger
    // proves that some were spent by a drop.
    EXPECT_GT(t.rotateTurns, t.rotateTurnsLeaving) << "a turn spent by a drop in rotate mode";
    EXPECT_GT(t.rotateTurnsLeaving, 0) << "a turn spent by leaving rotate mode";
    EXPECT_GT(t.switches, 0);
    EXPECT_GT(t.chestBoosters, 0);
    EXPECT_GT(t.bombs, 0);
    // The store began empty, which holds the default counts.
    const int stored = StoredCount(game, BoosterController::PREFS_ROTATE_COUNT, 3) +
                       StoredCount(game, BoosterController::PREFS_SWITCH_COUNT, 3) +
                       StoredCount(game, BoosterController::PREFS_BOMB_COUNT, 1);
    // The three counts start at 3 + 3 + 1 = 7. If chests gave 2 and the run spent 3 turns, 1
    // switch and 1 bomb, the store must hold 7 + 2 - 5 = 4. The sum is over all boosters because
    // the chest total does not tell the kinds apart.
    EXPECT_EQ(stored, 3 + 3 + 1 + t.chestBoosters - t.rotateTurns - t.switches - t.bombs);
    int64_t turns = 0, switches = 0, bombs = 0;
    // Stops one short of the end, since the last line is the summary and would count every booster
    // a second time.
    for (size_t i = 0; i + 1 < played.lines.size(); ++i) {
        const auto line = nlohmann::json::parse(played.lines[i]);
        turns += line["rotateTurns"].get<int>();
        switches += line["switches"].get<int>();
        bombs += line["bombs"].get<int>();
    }
    EXPECT_EQ(turns, t.rotateTurns);
    EXPECT_EQ(switches, t.switches);
    EXPECT_EQ(bombs, t.bombs);
}

TEST(AutoplayGames, ASwitchedTrayThatFitsNowhereLosesAtOnceOrOffersToContinue) {
    for (const bool video : {false, true}) {
        SCOPED_TRACE(video ? "with a video ready" : "with no video");
        // A new tray with a one-cell piece fits after all: the next seed then.
        Played played;
        GameFixture* last = nullptr;
        std::unique_ptr<GameFixture> game;
        for (uint64_t seed = 1; seed <= 10; ++seed) {
            engine::Random::FixClockSeed(true, seed);
            // One game at a time: the last must be gone before the next one starts.
            game.reset();
            game = std::make_unique<GameFixture>(450, 800, seed);
            ASSERT_TRUE(game->RunUntil(GameState::Playing));
            if (video) game->runtime->Ads().SetFill(AdKind::Rewarded, AdFill::Ready);
            game->runtime->SetFocus(false);
            // The dead end is written to the store and not into the running game, so only the
            // restart brings it into play. Focus is taken away first, so that anything saved at
            // that moment lies under the staged state and not over it.
            Autoplay::StageDeadEnd(game->runtime->Store());
            std::string error;
            ASSERT_TRUE(game->runtime->Restart(error)) << error;
            AutoplaySettings settings;
            settings.seed = seed;
            // The first game is taken up from the store instead of being started new, which would
            // throw the staged board away.
            settings.resumeFirst = true;
            played = Play(*game, settings);
            engine::Random::FixClockSeed(false);
            ASSERT_EQ(played.status, 0) << played.errors;
            // The pointer stays good after the loop because the fixture is owned outside it; it is
            // read below for the stored count.
            last = game.get();
            // Either counter shows that the new tray fitted nowhere. Without this stop a later
            // seed would replace the run the checks are about.
            if (played.totals.switchLosses + played.totals.switchOffers > 0) break;
        }
        const AutoplayTotals& t = played.totals;
        EXPECT_EQ(t.switches, 1);
        EXPECT_EQ(t.switchLosses, video ? 0 : 1);
        EXPECT_EQ(t.switchOffers, video ? 1 : 0);
        EXPECT_EQ(t.continueOffers, video ? 1 : 0);
        EXPECT_EQ(t.placements, 0) << "the switch came before any drop";
        // Expected in both rounds: with a video ready the offer to continue comes first, but the
        // game still ends as one loss and is followed by one replay.
        EXPECT_EQ(t.losses, 1);
        EXPECT_EQ(t.replays, 1);
        ASSERT_FALSE(played.lines.empty());
        EXPECT_TRUE(nlohmann::json::parse(played.lines[0])["endedBySwitch"].get<bool>());
        // The fallback of -1 keeps a missing key from passing as a switch that was spent.
        EXPECT_EQ(StoredCount(*last, BoosterController::PREFS_SWITCH_COUNT, -1), 0);
    }
}

TEST(AutoplayGames, FocusLossesAndQuitsInBoosterModesKeepTheCounts) {
    // Rotate mode comes back off after a quit, with a piece turned in it kept as it was and no
    // turn paid; a switch stays paid for whatever tray comes back; a bomb held through a focus
    // loss flies back armed, through a quit comes back put away unspent, and one that went off
    // stays spent with its board whatever comes in the middle of the explosion. Seeds on until
    // every road has been taken.
    AutoplayTotals sum;
    // Each counter is one situation that chance has to bring about, and it reads the running sum,
    // so different seeds can supply different ones. The loop ends as soon as all ten have been
    // seen.
    auto covered = [&sum] {
        return sum.rotateModeFocusLosses > 0 && sum.rotateModeRestarts > 0 &&
               sum.switchFocusLosses > 0 && sum.switchRestarts > 0 && sum.bombsPutAway > 0 &&
               sum.bombsMissed > 0 && sum.bombHeldFocusLosses > 0 && sum.bombHeldRestarts > 0 &&
               sum.explosionFocusLosses > 0 && sum.explosionRestarts > 0;
    };
    for (uint64_t seed = 1; seed <= 24 && !covered(); ++seed) {
        engine::Random::FixClockSeed(true, seed);
        GameFixture game(450, 800, seed);
        AutoplaySettings settings;
        settings.games = 2;
        settings.seed = seed;
        // With 300 and 200 per mille interruptions are frequent, so that the short time a bomb is
        // held or explodes gets hit within a few seeds.
        settings.focusLossPerMille = 300;
        settings.restartPerMille = 200;
        const Played played = Play(game, settings);
        engine::Random::FixClockSeed(false);
        EXPECT_EQ(played.status, 0) << "seed " << seed << ": " << played.errors;
        sum += played.totals;
    }
    // Checked one by one and not through covered(), so that a failure after the last seed names
    // the situation that never came up.
    EXPECT_GT(sum.rotateModeFocusLosses, 0);
    EXPECT_GT(sum.rotateModeRestarts, 0);
    EXPECT_GT(sum.switchFocusLosses, 0);
    EXPECT_GT(sum.switchRestarts, 0);
    EXPECT_GT(sum.bombsPutAway, 0);
    EXPECT_GT(sum.bombsMissed, 0);
    EXPECT_GT(sum.bombHeldFocusLosses, 0);
    EXPECT_GT(sum.bombHeldRestarts, 0);
    EXPECT_GT(sum.explosionFocusLosses, 0);
    EXPECT_GT(sum.explosionRestarts, 0);
}

TEST(AutoplayGames, ANewPlayerPlaysTheTutorialOnceThenPlaysOn) {
    engine::Random::FixClockSeed(true, 5);
    // The last argument makes this a player who has not seen the tutorial; the other fixtures
    // leave it at its default.
    GameFixture game(450, 800, 5, false);
    AutoplaySettings settings;
    settings.seed = 5;
    settings.games = 2;
    // Quits too, which must not bring the tutorial back once it is done.
    settings.restartPerMille = 100;
    const Played played = Play(game, settings);
    engine::Random::FixClockSeed(false);
    ASSERT_EQ(played.status, 0) << played.errors;
    // The tutorial's three boards are counted once for the whole run, though it covers two games
    // and at least one restart.
    EXPECT_EQ(played.totals.tutorialBoards, 3);
    EXPECT_GT(played.totals.restarts, 0);
    EXPECT_EQ(StoredCount(game, Consts::PREFS_SHOWN_TUTORIAL, 0), 1);
    ASSERT_EQ(played.lines.size(), 3u);
    // The first game plays on well past the tutorial.
    EXPECT_GT(nlohmann::json::parse(played.lines[0])["placements"].get<int>(), 10);
    // The summary, after the two game lines, must report the same three boards as the totals.
    EXPECT_EQ(nlohmann::json::parse(played.lines[2])["tutorialBoards"], 3);
}

TEST(AutoplayGames, ACountThatChangesBehindItsBackIsAFault) {
    // What is changed behind the autoplay's back, and a piece of the message that must appear, so
    // that a run failing for some other reason does not pass.
    struct Case {
        const char* name;
        std::function<void(GameFixture&)> tamper;
        const char* told;
    };
    // The first case raises the count the game holds without the autoplay having earned it. The
    // second writes only to the store, so the game and its store disagree.
    const std::vector<Case> cases = {
        {"a switch from nowhere", [](GameFixture& g) { g.game().RewardSwitchByWatchingVideo(); },
         "switch boosters, not"},
        {"a stored count the game does not hold",
         [](GameFixture& g) {
             g.runtime->Store().SetInt(BoosterController::PREFS_ROTATE_COUNT, 99);
         },
         "the store holds 99 rotate boosters"},
    };
    for (const Case& c : cases) {
        engine::Random::FixClockSeed(true, 3);
        GameFixture game(450, 800, 3);
        AutoplaySettings settings;
        settings.games = 2;
        settings.seed = 3;
        // Between the games, as the second one begins.
        settings.keepGoing = [&](const AutoplayTotals&) {
            c.tamper(game);
            return true;
        };
        const Played played = Play(game, settings);
        engine::Random::FixClockSeed(false);
        EXPECT_EQ(played.status, 1) << c.name;
        EXPECT_NE(played.errors.find(c.told), std::string::npos) << c.name << ": " << played.errors;
    }
}

}  // namespace
