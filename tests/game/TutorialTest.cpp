// The tutorial as a new player meets it: three scripted boards, drops only on their targets, a
// hint that says what to do, and the normal game once the last board is done.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

#include "blocks/BlockSpawner.h"
#include "board/Board.h"
#include "boosters/BoosterController.h"
#include "engine/BoxCollider2D.h"
#include "foundation/SceneNames.h"
#include "game/TutorialController.h"
#include "support/GameFixture.h"

namespace {

// One board: a row of seven with a gap over columns 3 to 5, closed above and below so that only
// a lying piece fits it, and a Line3 in the middle slot.
const char* kRowBoard = R"({"caption":"Fill the row",
  "board":{"grid":[{"coordX":0,"coordY":4,"type":1},{"coordX":1,"coordY":4,"type":1},
    {"coordX":2,"coordY":4,"type":1},{"coordX":6,"coordY":4,"type":1},
    {"coordX":7,"coordY":4,"type":1},{"coordX":8,"coordY":4,"type":1},
    {"coordX":9,"coordY":4,"type":1},{"coordX":3,"coordY":3,"type":1},
    {"coordX":4,"coordY":3,"type":1},{"coordX":5,"coordY":3,"type":1},
    {"coordX":3,"coordY":5,"type":1},{"coordX":4,"coordY":5,"type":1},
    {"coordX":5,"coordY":5,"type":1}]},
  "blocks":{"blocks":[{"id":"","type":-1,"blockAngle":0},{"id":"Line3","type":1,"blockAngle":ANGLE},
    {"id":"","type":-1,"blockAngle":0}]},
  "targetPositions":[{"coordX":3,"coordY":4},{"coordX":4,"coordY":4},{"coordX":5,"coordY":4}]})";

// kRowBoard is not valid JSON until the five letters of its ANGLE mark give way to a number:
// RowBoard(270) yields "blockAngle":270. A text without the mark would make replace throw.
std::string RowBoard(int angle = 0) {
    std::string text = kRowBoard;
    text.replace(text.find("ANGLE"), 5, std::to_string(angle));
    return text;
}

// An empty board, a lying Line3 in the middle slot, and targets given as "[x,y],[x,y],...".
std::string LyingLine3Over(const std::string& targets) {
    nlohmann::json cells = nlohmann::json::parse("[" + targets + "]");
    nlohmann::json board = nlohmann::json::parse(
        R"({"board":{"grid":[]},"blocks":{"blocks":[{"id":""},
            {"id":"Line3","type":1,"blockAngle":0},{"id":""}]},"targetPositions":[]})");
    for (const auto& c : cells)
        board["targetPositions"].push_back({{"coordX", c[0]}, {"coordY", c[1]}});
    return board.dump();
}

// A new player's game; `files` stands in for the tutorial's data files when given.
struct Tutorial : ::testing::Test, GameFixture {
    // The loader has to be swapped before the first Run, because the tutorial's boards are loaded
    // on the way to Playing. The lambda keeps its own copy of the map, as it outlives the
    // constructor's argument. Without a map the game's own loader stays in place.
    explicit Tutorial(std::optional<std::map<std::string, std::string>> files = std::nullopt)
        : GameFixture(450, 800, 1, /*tutorialDone=*/false) {
        if (files)
            game().m_Tutorial->m_LoadTextResource =
                [files](std::string_view name) -> std::optional<std::string> {
                const auto it = files->find(std::string(name));
                // A name the map lacks reads as a file that does not exist, so a fixture may
                // supply fewer than three boards.
                if (it == files->end()) return std::nullopt;
                return it->second;
            };
        Run("until-state Playing\nseconds 1\n");
    }
    // A failed ASSERT here leaves only Run, not the test that called it, so the caller goes on
    // with the old LastState().
    void Run(const std::string& script) { ASSERT_EQ(Script(script), 0) << err.str(); }
    // Runs a fresh state command, so LastState() is up to date for whatever the caller reads next.
    nlohmann::json Screen() {
        Run("state\n");
        return LastState()["screens"]["tutorial"];
    }
    nlohmann::json Prefs() {
        Run("state\n");
        return LastState()["prefs"];
    }
};

TEST_F(Tutorial, ThreeBoardsEachTaughtOnItsTargetsThenTheNormalGame) {
    struct Lesson {
        int board;
        int x, y;  // where the middle piece's first cell goes
    };
    for (const Lesson& l : {Lesson{1, 4, 4}, Lesson{2, 3, 2}, Lesson{3, 8, 6}}) {
        const auto screen = Screen();
        EXPECT_EQ(screen["board"], l.board);
        EXPECT_TRUE(screen["visible"]);
        EXPECT_EQ(screen["hand"], "drag");
        EXPECT_FALSE(screen["caption"].get<std::string>().empty());
        EXPECT_EQ(
            engine::BoxCollider2D::FindByTag(engine::SceneManager::Active(), Tags::USE_ROTATE),
            nullptr)
            << "the boosters wait for the end of the tutorial";
        EXPECT_FALSE(Prefs().contains("prefs_shown_tutorial"));
        Run("drag 1 " + std::to_string(l.x) + " " + std::to_string(l.y) + "\n");
    }
    const auto screen = Screen();
    EXPECT_FALSE(screen["visible"]);
    EXPECT_EQ(screen["board"], 0);
    EXPECT_EQ(Prefs()["prefs_shown_tutorial"], 1) << "stored and saved at once";
    EXPECT_NE(engine::BoxCollider2D::FindByTag(engine::SceneManager::Active(), Tags::USE_ROTATE),
              nullptr);
    // The board's star went to the bar; the next drops are the normal game's.
    Run("seconds 2\nstate\n");
    EXPECT_EQ(LastState()["chest"]["stars"], 1);
    for (int slot = 0; slot < 3; ++slot)
        ASSERT_NE(LastState()["tray"][slot], nullptr) << "a fresh tray is dealt";
    const int before = LastState()["score"];
    Run("drag 0 5 5\nstate\n");
    EXPECT_GT(LastState()["score"].get<int>(), before) << "any legal drop lands";
}

TEST_F(Tutorial, ALegalDropOffTheTargetsFliesBackAndTheHintShowsAgain) {
    Run("drag 1 0 0\nstate\n");
    const auto s = LastState();
    EXPECT_EQ(s["tray"][1]["id"], "Line3") << "back in its slot";
    // The state lists rows from the top, so index 9 is y = 0, the row the piece was let go over.
    EXPECT_EQ(s["board"][9], "..........") << "nothing landed";
    EXPECT_EQ(s["screens"]["tutorial"]["hand"], "drag");
    EXPECT_EQ(s["screens"]["tutorial"]["board"], 1);
}

TEST_F(Tutorial, AGameRestartedMidTutorialBeginsAgainAtTheFirstBoard) {
    Run("drag 1 4 4\n");
    ASSERT_EQ(Screen()["board"], 2);
    Run("focus lost\nrestart\nuntil-state Playing\nseconds 1\n");
    EXPECT_EQ(Screen()["board"], 1);
    // Index 5 is y = 9 - 5 = 4. The gap over columns 4 to 6 is open again, although the drop at
    // (4, 4) had filled it before the restart.
    EXPECT_EQ(LastState()["board"][5], "WWWW...WWW");
}

// Test fixtures are built without arguments, so each set of files gets a struct of its own whose
// default constructor hands the map down through here.
struct TutorialFiles : Tutorial {
    explicit TutorialFiles(std::map<std::string, std::string> files) : Tutorial(std::move(files)) {}
};

// Every file that cannot be played is left out; the others still play.
struct BrokenTutorialFiles : TutorialFiles {
    // The first text does not parse, the second parses but has neither pieces nor targets, and the
    // third is whole.
    BrokenTutorialFiles()
        : TutorialFiles({{"Board_Tutorial_1", "{ not json"},
                         {"Board_Tutorial_2", R"({"board":{},"blocks":{},"targetPositions":[]})"},
                         {"Board_Tutorial_3", RowBoard()}}) {}
};

TEST_F(BrokenTutorialFiles, AreSkippedAndTheGoodOneIsPlayed) {
    const auto screen = Screen();
    // The number counts the boards that are played, not the files: the third file comes up as
    // board 1.
    EXPECT_EQ(screen["board"], 1);
    EXPECT_EQ(screen["targets"], nlohmann::json::parse("[[3,4],[4,4],[5,4]]"));
    Run("drag 1 3 4\n");
    // One drop ends the tutorial, since only one board was queued.
    EXPECT_EQ(Prefs()["prefs_shown_tutorial"], 1);
}

// Both texts parse, but neither can be solved. In the first, a Line2 has two cells for a single
// target. In the second, the Single matches its one target in size, but x = 12 lies beyond the
// last column, 9.
struct MismatchedTutorialFiles : TutorialFiles {
    MismatchedTutorialFiles()
        : TutorialFiles({{"Board_Tutorial_1",
                          R"({"board":{"grid":[]},"blocks":{"blocks":[{"id":""},{"id":"Line2"}]},
                              "targetPositions":[{"coordX":0,"coordY":0}]})"},
                         {"Board_Tutorial_2",
                          R"({"board":{"grid":[]},"blocks":{"blocks":[{"id":""},{"id":"Single"}]},
                              "targetPositions":[{"coordX":12,"coordY":0}]})"}}) {}
};

TEST_F(MismatchedTutorialFiles, APieceUnlikeItsTargetsOrATargetOffTheBoardIsNeverPlayed) {
    EXPECT_EQ(Screen()["board"], 0);
    EXPECT_EQ(Prefs()["prefs_shown_tutorial"], 1);
    EXPECT_NE(engine::BoxCollider2D::FindByTag(engine::SceneManager::Active(), Tags::USE_ROTATE),
              nullptr);
}

// The middle piece stands upright, so it fits the row only once turned, by one quarter.
struct TurnFirstTutorial : TutorialFiles {
    // A quarter turn takes 270 to 360, the same lying piece as RowBoard() gives, so its first cell
    // then goes to (3, 4). The map has one file, so this is the only board.
    TurnFirstTutorial() : TutorialFiles({{"Board_Tutorial_1", RowBoard(270)}}) {}
};

TEST_F(TurnFirstTutorial, TheHandTapsTheRotateButtonThenThePiece) {
    auto screen = Screen();
    EXPECT_EQ(screen["hand"], "tap");
    EXPECT_NE(engine::BoxCollider2D::FindByTag(engine::SceneManager::Active(), Tags::USE_ROTATE),
              nullptr)
        << "the button the hand points at takes the tap";
    Run("press-tag \"Use Rotate\"\n");
    EXPECT_TRUE(game().pBoosterController().enabledRotate());
    EXPECT_EQ(Screen()["hand"], "tap") << "now on the piece in the middle slot";
    EXPECT_EQ(engine::BoxCollider2D::FindByTag(engine::SceneManager::Active(), Tags::USE_ROTATE),
              nullptr);
    Run("touch-down-tag \"Selection Area 2\"\ntouch-up\nframes 40\n");
    Run("drag 1 3 4\n");
    EXPECT_EQ(Prefs()["prefs_shown_tutorial"], 1);
}

// The rect's x and y are its corner, so half the size is added to reach the centre. Targets (3, 4)
// to (5, 4) span three cells of one unit, centred on (4, 4).
TEST_F(TurnFirstTutorial, TheWindowOverThreeCellsOfARowIsThreeByOneOnTheMiddleTarget) {
    const engine::Rect r = game().GetTutorialTargetUnitRect();
    EXPECT_FLOAT_EQ(r.width, 3);
    EXPECT_FLOAT_EQ(r.height, 1);
    const engine::Vec3 middle = game().board().GetElement(4, 4)->WorldPosition();
    EXPECT_NEAR(r.x + r.width / 2, middle.x, 1e-4f);
    EXPECT_NEAR(r.y + r.height / 2, middle.y, 1e-4f);
}

// A board that asks for a turn, then two that do not: rotate mode ends with the board that asked
// for it, so only its drop spends a turn.
struct TurnOnceTutorial : TutorialFiles {
    TurnOnceTutorial()
        : TutorialFiles({{"Board_Tutorial_1", RowBoard(270)},
                         {"Board_Tutorial_2", RowBoard()},
                         {"Board_Tutorial_3", RowBoard()}}) {}
};

TEST_F(TurnOnceTutorial, RotateModeEndsWithTheBoardThatAskedForIt) {
    Run("press-tag \"Use Rotate\"\ntouch-down-tag \"Selection Area 2\"\ntouch-up\nframes 40\n"
        "drag 1 3 4\n");
    ASSERT_EQ(Screen()["board"], 2);
    EXPECT_FALSE(game().pBoosterController().enabledRotate());
    EXPECT_EQ(Screen()["hand"], "drag");
    Run("drag 1 3 4\ndrag 1 3 4\n");
    EXPECT_EQ(Prefs()["prefs_shown_tutorial"], 1);
    EXPECT_EQ(game().pBoosterController().rotateRemainingCount(),
              BoosterController::DEFAULT_ROTATE_COUNT - 1);
}

// A lying Line3 over three targets in a column on an empty board: it fits by a target, yet
// covers them only once turned, so the hand asks for the turn rather than a drag that would
// always be refused.
struct ColumnTargetsTutorial : TutorialFiles {
    ColumnTargetsTutorial()
        : TutorialFiles({{"Board_Tutorial_1", LyingLine3Over("[4,3],[4,4],[4,5]")}}) {}
};

TEST_F(ColumnTargetsTutorial, AskForTheTurnThePieceNeedsToCoverThem) {
    EXPECT_EQ(Screen()["board"], 1);
    EXPECT_EQ(Screen()["hand"], "tap");
}

// Targets in an L for a straight piece: no angle covers them, so the board is left out with a
// line in the log, and the next one is played.
struct UncoverableTutorial : TutorialFiles {
    UncoverableTutorial()
        : TutorialFiles({{"Board_Tutorial_1", LyingLine3Over("[4,4],[5,4],[5,5]")},
                         {"Board_Tutorial_3", RowBoard()}}) {}
};

TEST_F(UncoverableTutorial, IsSkippedWithALogLine) {
    EXPECT_EQ(Screen()["targets"], nlohmann::json::parse("[[3,4],[4,4],[5,4]]"));
    EXPECT_NE(LastState()["log"].dump().find("Tutorial: skipped a board"), std::string::npos)
        << LastState()["log"];
    Run("drag 1 3 4\n");
    EXPECT_EQ(Prefs()["prefs_shown_tutorial"], 1);
}

// Between two boards the tray holds only what the boards give it: no deal shows meanwhile.
TEST_F(Tutorial, TheNextBoardsTrayComesStraightAfterTheLast) {
    Run("drag-hold 1 4 4\ntouch-up\n");
    for (int frame = 0; frame < 60 && Screen()["board"] == 1; ++frame) {
        EXPECT_TRUE(LastState()["tray"][0].is_null()) << "frame " << frame;
        EXPECT_TRUE(LastState()["tray"][2].is_null()) << "frame " << frame;
        Frame();
    }
    EXPECT_EQ(Screen()["board"], 2);
    EXPECT_EQ(LastState()["tray"][1]["id"], "Corner2");
}

// Uses a plain GameFixture, because the Tutorial fixture starts a player who has not done the
// tutorial. No board may be queued and no tutorial data set, even once play has begun.
TEST(TutorialDone, NothingIsLoadedAndTheSavedGameIsPlayed) {
    GameFixture g;  // a player who has done the tutorial
    ASSERT_EQ(g.Script("until-state Playing\nstate\n"), 0) << g.err.str();
    EXPECT_EQ(g.game().m_Tutorial->queuedBoards(), 0u);
    EXPECT_EQ(g.game().currentTutorialData(), nullptr);
    EXPECT_FALSE(g.LastState()["screens"]["tutorial"]["visible"]);
}

}  // namespace
