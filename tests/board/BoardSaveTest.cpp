/*
 * Checks that a board survives being written to the preferences as JSON and read back, and that
 * unusual stored texts leave it usable. The fixture puts its own store behind PrefsUtils and
 * captures the log, so a test can drive a board through GetBoardData, SaveBoardData and
 * LoadBoardData and then compare a text picture of the cells, the flush count and the logged
 * lines. A parameterised suite runs a table of odd texts through the same Load and Picture path.
 * The last two tests repeat loading inside a running game, where the cell types come from the game
 * and a restart follows a focus loss.
 */
#include <gtest/gtest.h>

#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "board/Board.h"
#include "foundation/Consts.h"
#include "foundation/Logger.h"
#include "foundation/PrefsUtils.h"
#include "support/BoardFixture.h"
#include "support/GameFixture.h"

namespace {

using Json = nlohmann::ordered_json;

// A store of its own for each test, counting the checkpoints asked of it.
struct CountingStore : engine::MemoryStore {
    int flushes = 0;
    void Flush() override { ++flushes; }
};

// The store and the log capture are process-wide, so the constructor installs them and the
// destructor takes them back. BoardFixture is a base and is therefore built before the members
// here and before the store is installed.
struct BoardSaveTest : ::testing::Test, BoardFixture {
    BoardSaveTest() {
        PrefsUtils::SetStore(&store);
        // Holds the addresses of the two sprites, which must stay declared ahead of it and live as
        // long as cells show them.
        gray = {GridElementType::Gray, &grayIcon, &grayStar, &grayIcon, &grayStar};
        // Order matters: an unknown type falls back to the second entry, so Wood has to stand at
        // index 1.
        types.m_Configures = {gray, wood};
        Logger::SetCapture(true);
        // Throws away lines captured before this test, so that checks for an empty log see only
        // what the test itself caused.
        Logger::TakeCapturedLines();
    }
    ~BoardSaveTest() override {
        Logger::SetCapture(false);
        // Runs in the destructor body, before the member store is destroyed, so PrefsUtils is not
        // left pointing at a dead object.
        PrefsUtils::SetStore(nullptr);
    }

    void Put(int x, int y, const GridElementTypeData& data, bool star) {
        GridElement* e = board->GetElement(x, y);
        e->FillWithData(data);
        // The star comes after the fill because FillWithData shows the plain icon even on a cell
        // whose star flag is set.
        if (star) e->FillStar();
    }
    // Goes through the preferences rather than handing over parsed JSON, so reading, parsing and
    // filling are all exercised. It does not reset the board first.
    void Load(const std::string& text) {
        PrefsUtils::SetString(Consts::PREFS_BOARD_SAVED_DATA, text);
        board->LoadBoardData(types);
    }
    // Rows from the top (y = 9): '.' empty, 'W' Wood, 'G' Gray, lower case with a star.
    std::vector<std::string> Picture() const {
        std::vector<std::string> rows;
        for (int y = 9; y >= 0; --y) {
            std::string row;
            for (int x = 0; x < 10; ++x) {
                const GridElement* e = board->GetElement(x, y);
                char c = '.';
                if (e->typeData()) c = e->typeData()->type == GridElementType::Gray ? 'G' : 'W';
                // A star on a cell without a type shows as '*', so a stray flag cannot pass for an
                // empty cell. Otherwise the letter is lowered by arithmetic: 'W' - 'A' + 'a' is
                // 'w'.
                if (e->containStar()) c = c == '.' ? '*' : static_cast<char>(c - 'A' + 'a');
                row += c;
            }
            rows.push_back(row);
        }
        return rows;
    }

    CountingStore store;
    engine::Sprite grayIcon{"grayIcon", "", {}}, grayStar{"grayStar", "", {}};
    GridElementTypeData gray;
    GridElementTypeConfigures types;
};

const std::vector<std::string> kEmpty(10, "..........");

TEST_F(BoardSaveTest, ExactTextsOfTheSavedBoard) {
    // An empty board has no "grid" member at all, rather than an empty list.
    EXPECT_EQ(board->GetBoardData(), "{}");

    Put(9, 9, wood, false);
    EXPECT_EQ(board->GetBoardData(),
              R"({"grid":[{"coordX":9,"coordY":9,"type":1,"containStar":false}]})");

    board->ResetAllElements();
    // Placed in the opposite order to the expected text: (0, 3) is written before (2, 0) because
    // the cells are walked by column, not by time of filling.
    Put(2, 0, wood, false);
    Put(0, 3, wood, true);
    EXPECT_EQ(board->GetBoardData(),
              R"({"grid":[{"coordX":0,"coordY":3,"type":1,"containStar":true},)"
              R"({"coordX":2,"coordY":0,"type":1,"containStar":false}]})");
}

TEST_F(BoardSaveTest, CellsAreListedColumnByColumnFromTheBottom) {
    Put(1, 0, wood, false);
    Put(0, 9, wood, false);
    Put(0, 2, gray, false);
    const Json grid = Json::parse(board->GetBoardData())["grid"];
    ASSERT_EQ(grid.size(), 3u);
    // Column 0 is finished before column 1 begins, and inside a column y rises, so (0, 9) comes
    // ahead of (1, 0) although its row is higher.
    const std::vector<std::pair<int, int>> order = {{0, 2}, {0, 9}, {1, 0}};
    for (size_t i = 0; i < order.size(); ++i) {
        EXPECT_EQ(grid[i]["coordX"], order[i].first);
        EXPECT_EQ(grid[i]["coordY"], order[i].second);
    }
    EXPECT_EQ(grid[0]["type"], 0);
}

TEST_F(BoardSaveTest, SaveStoresTheTextAndCheckpoints) {
    Put(4, 5, wood, true);
    board->SaveBoardData();
    EXPECT_EQ(PrefsUtils::GetString(Consts::PREFS_BOARD_SAVED_DATA), board->GetBoardData());
    // One save asks for exactly one checkpoint, so the text does not wait in memory for some later
    // flush.
    EXPECT_EQ(store.flushes, 1);
}

TEST_F(BoardSaveTest, SaveThenLoadOnAFreshGridGivesBackEveryCellTypeAndStar) {
    const std::vector<std::string> picture = {
        "W........w",  //
        ".G........",  //
        "..g.......",  //
        "..........",  //
        "WWWWWWWWW.",  //
        "....w.....",  //
        "..........",  //
        ".........G",  //
        "...G......",  //
        "w........W",  //
    };
    for (int r = 0; r < 10; ++r)
        for (int x = 0; x < 10; ++x) {
            const char c = picture[static_cast<size_t>(r)][static_cast<size_t>(x)];
            if (c == '.') continue;
            // Picture rows run from the top, so row r is y = 9 - r: the full stretch in row 4 lies
            // at y = 5.
            Put(x, 9 - r, c == 'G' || c == 'g' ? gray : wood, c == 'w' || c == 'g');
        }
    // Confirms that Put and Picture agree before the save, so that a later mismatch points at
    // saving or loading.
    ASSERT_EQ(Picture(), picture);
    board->SaveBoardData();

    BoardFixture fresh;  // a second board, built as start-up builds one
    fresh.board->LoadBoardData(types);
    // Picture reads the member board, so the two are swapped for the one check and swapped back,
    // leaving each fixture with the board it built.
    std::swap(board, fresh.board);
    EXPECT_EQ(Picture(), picture);
    std::swap(board, fresh.board);
    EXPECT_EQ(fresh.board->GetBoardData(), board->GetBoardData());
    EXPECT_TRUE(Logger::TakeCapturedLines().empty());
}

TEST_F(BoardSaveTest, LoadedCellsShowTheirLookAndAreCountedAsFilled) {
    Load(R"({"grid":[{"coordX":3,"coordY":4,"type":1,"containStar":true},)"
         R"({"coordX":5,"coordY":4,"type":0,"containStar":false}]})");
    const GridElement* star = board->GetElement(3, 4);
    // Compares addresses: a loaded cell points at the entry inside the list passed to the loader,
    // so that list must outlive the cell's use of it.
    EXPECT_EQ(star->typeData(), &types.m_Configures[1]);
    EXPECT_EQ(star->state(), GridElementState::FILLED);
    EXPECT_EQ(star->m_ForegroundRenderer->sprite, &iconStar);
    EXPECT_EQ(board->GetElement(5, 4)->m_ForegroundRenderer->sprite, &grayIcon);
    // The fit and line tests read the bitboard beside the cells.
    EXPECT_EQ(board->FilledBits(), (Board::Bits{1} << 43) | (Board::Bits{1} << 45));
}

TEST_F(BoardSaveTest, EmptyTextLoadsNothingAndSaysNothing) {
    Load("");
    EXPECT_EQ(Picture(), kEmpty);
    EXPECT_TRUE(Logger::TakeCapturedLines().empty());
}

TEST_F(BoardSaveTest, LoadingAddsToTheCellsAlreadyThere) {
    Put(0, 0, gray, false);
    Load(R"({"grid":[{"coordX":1,"coordY":0,"type":1,"containStar":false}]})");
    // back() is the bottom row, y = 0. The gray cell put there earlier survives beside the loaded
    // one, so a caller wanting only the saved cells has to reset the board first.
    EXPECT_EQ(Picture().back(), "GW........");
}

// Stored texts that the game never writes, each loading without harm.
struct BadText {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits or
    // underscores.
    const char* name;
    std::string text;
    std::vector<std::string> picture;  // what the board shows afterwards
    bool logged;
};
// GoogleTest finds this by argument type when it prints a parameter. The cut at 60 characters
// matters because some texts run to tens of thousands.
void PrintTo(const BadText& t, std::ostream* os) {
    *os << t.name << ": " << t.text.substr(0, 60);
}

std::vector<std::string> With(int x, int y, char c) {
    std::vector<std::string> rows = kEmpty;
    rows[static_cast<size_t>(9 - y)][static_cast<size_t>(x)] = c;
    return rows;
}

// Set next to a broken entry, it shows that only that entry is dropped; alone under a broken root
// or grid, it shows that nothing is loaded.
const std::string kGoodCell = R"({"coordX":1,"coordY":1,"type":1,"containStar":false})";

std::vector<BadText> BadTexts() {
    // The huge coordinates would pass a careless narrowing to 32 bits: 4294967296 is 2^32 and
    // would wrap to column 0. In RealsTruncate 2.9, -0.5 and 1.7 become 2, 0 and 1, giving Wood at
    // (2, 0). In MissingMembers all three numbers read as 0, giving Gray at (0, 0). A null or
    // absent grid loads nothing without a log line, unlike a grid of the wrong kind.
    return {
        {"NotJson", "not a board", kEmpty, true},
        {"CutShort", R"({"grid":[{"coordX":1,"coordY":)", kEmpty, true},
        {"RootIsAList", "[" + kGoodCell + "]", kEmpty, true},
        {"RootIsANumber", "7", kEmpty, true},
        {"GridIsANumber", R"({"grid":5})", kEmpty, true},
        {"GridIsAnObject", R"({"grid":)" + kGoodCell + "}", kEmpty, true},
        {"GridIsNull", R"({"grid":null})", kEmpty, false},
        {"NoGrid", R"({"cells":[]})", kEmpty, false},
        {"ColumnTen", R"({"grid":[{"coordX":10,"coordY":0,"type":1},)" + kGoodCell + "]}",
         With(1, 1, 'W'), true},
        {"RowMinusOne", R"({"grid":[{"coordX":0,"coordY":-1,"type":1},)" + kGoodCell + "]}",
         With(1, 1, 'W'), true},
        {"HugeNumbers",
         R"({"grid":[{"coordX":4294967296,"coordY":0},{"coordX":1e300,"coordY":0},)"
         R"({"coordX":-1e300,"coordY":0},{"coordX":18446744073709551615,"coordY":0}]})",
         kEmpty, true},
        {"CoordinateAsString", R"({"grid":[{"coordX":"3","coordY":3,"type":1},)" + kGoodCell + "]}",
         With(1, 1, 'W'), true},
        {"TypeAsBoolean", R"({"grid":[{"coordX":3,"coordY":3,"type":true}]})", kEmpty, true},
        {"StarAsNumber", R"({"grid":[{"coordX":3,"coordY":3,"type":1,"containStar":1}]})", kEmpty,
         true},
        {"EntryNotAnObject", R"({"grid":[7,null,"x",[1,2],)" + kGoodCell + "]}", With(1, 1, 'W'),
         true},
        // What the reader allows: real numbers truncate, absent members read as their defaults.
        {"RealsTruncate", R"({"grid":[{"coordX":2.9,"coordY":-0.5,"type":1.7}]})", With(2, 0, 'W'),
         false},
        {"MissingMembers", R"({"grid":[{}]})", With(0, 0, 'G'), false},
        {"NullStar", R"({"grid":[{"coordX":5,"coordY":5,"type":1,"containStar":null}]})",
         With(5, 5, 'W'), false},
        {"UnknownTypeIsTheSecondEntry", R"({"grid":[{"coordX":5,"coordY":5,"type":42}]})",
         With(5, 5, 'W'), false},
        {"DeeplyNested", std::string(20000, '[') + std::string(20000, ']'), kEmpty, true},
        // A good cell, padded past any real board: refused unread.
        {"TooLong",
         R"({"grid":[)" + kGoodCell + R"(],"pad":")" + std::string(64 * 1024, ' ') + R"("})",
         kEmpty, true},
    };
}

// Adds only the parameter interface, since BoardSaveTest already derives from ::testing::Test and
// TestWithParam would bring in a second copy of that base.
struct BadBoardText : BoardSaveTest, ::testing::WithParamInterface<BadText> {};

TEST_P(BadBoardText, LoadsSafely) {
    Load(GetParam().text);
    EXPECT_EQ(Picture(), GetParam().picture);
    // Checked in both directions: a refused text must leave a line in the log, and an accepted one
    // must leave none.
    EXPECT_EQ(!Logger::TakeCapturedLines().empty(), GetParam().logged);
}

INSTANTIATE_TEST_SUITE_P(Texts, BadBoardText, ::testing::ValuesIn(BadTexts()),
                         [](const auto& info) { return std::string(info.param.name); });

// A store whose read of the saved board fails the way a huge value does.
struct ThrowingStore : CountingStore {
    std::optional<std::string> GetString(std::string_view key) const override {
        // Only the board's key throws; other keys are read as usual, so the failure is tied to
        // this one value.
        if (key == Consts::PREFS_BOARD_SAVED_DATA) throw std::bad_alloc();
        return CountingStore::GetString(key);
    }
};

TEST_F(BoardSaveTest, AReadThatThrowsIsABadTextAndLoadsNothing) {
    ThrowingStore throwing;
    PrefsUtils::SetStore(&throwing);
    EXPECT_NO_THROW(board->LoadBoardData(types));
    // Puts the fixture's store back before the local one goes out of scope.
    PrefsUtils::SetStore(&store);
    EXPECT_EQ(Picture(), kEmpty);
    const auto lines = Logger::TakeCapturedLines();
    // An ASSERT, because the next line indexes the first entry.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("empty board"), std::string::npos) << lines[0];
}

TEST_F(BoardSaveTest, WithoutAGameControllerNothingLoadsAndItSaysSo) {
    // The one-argument loaders fill with the controller's cell types; here there are none.
    board->LoadBoardDataByJsonNode(Json::parse(R"({"grid":[{"coordX":0,"coordY":0}]})"));
    // The entry is a valid one, since a missing type reads as 0, so the empty picture comes from
    // the lack of cell types and not from the data.
    EXPECT_EQ(Picture(), kEmpty);
    EXPECT_FALSE(Logger::TakeCapturedLines().empty());
}

TEST(BoardSaveInGame, LoadsWithTheControllersCellTypes) {
    GameFixture g;
    ASSERT_TRUE(g.RunUntil(GameState::Playing));
    Board& board = g.game().board();
    // Loading adds to what is there, so the board is emptied before the entries are placed.
    board.ResetAllElements();
    board.LoadBoardDataByJsonNode(
        Json::parse(R"({"grid":[{"coordX":2,"coordY":7,"type":1,"containStar":true}]})"));
    const GridElementTypeConfigures& types = g.game().gridElementTypeConfigures();
    EXPECT_EQ(board.GetElement(2, 7)->typeData(), types.GetDataByType(GridElementType::Wood));
    EXPECT_TRUE(board.GetElement(2, 7)->containStar());

    PrefsUtils::SetString(Consts::PREFS_BOARD_SAVED_DATA,
                          R"({"grid":[{"coordX":9,"coordY":0,"type":0}]})");
    // Takes neither text nor types: it reads the text just stored and uses the controller's types,
    // as the Gray entry's address shows.
    board.LoadBoardData();
    EXPECT_EQ(board.GetElement(9, 0)->typeData(), types.GetDataByType(GridElementType::Gray));
}

TEST(BoardSaveInGame, TheBoardOfTheLastFocusLossIsTheBoardOfTheNextStart) {
    GameFixture g;
    ASSERT_TRUE(g.RunUntil(GameState::Playing));
    Board& board = g.game().board();
    const GridElementTypeData& wood =
        *g.game().gridElementTypeConfigures().GetDataByType(GridElementType::Wood);
    board.GetElement(0, 9)->FillWithData(wood);
    board.GetElement(7, 2)->FillWithData(wood);
    board.GetElement(7, 2)->FillStar();
    // The script saves by losing focus, restarts and waits for play again. The checks after it
    // read the dumped state instead of the board reference taken before the restart.
    ASSERT_EQ(g.Script("focus lost\nrestart\nuntil-state Playing\nstate\n"), 0) << g.err.str();
    const nlohmann::json state = g.LastState();
    EXPECT_EQ(state["board"][0], "W.........");
    // The dump lists rows from the top, so index 7 is y = 2. Its letter stays a capital even with
    // a star; stars are listed apart as [x, y] pairs.
    EXPECT_EQ(state["board"][7], ".......W..");
    EXPECT_EQ(state["boardStars"], nlohmann::json::parse("[[7,2]]"));
}

}  // namespace
