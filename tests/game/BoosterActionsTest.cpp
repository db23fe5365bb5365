// The boosters as a player spends them: rotate turns, switches, and the road a switch with no
// room left takes.
#include <gtest/gtest.h>

#include <string>

#include "blocks/Block.h"
#include "blocks/BlockSpawner.h"
#include "board/Board.h"
#include "boosters/BoosterController.h"
#include "boosters/StarProgress.h"
#include "screens/GUIContinue.h"
#include "support/GameFixture.h"

namespace {

// A tray of two horizontal dominoes and a vertical one, so that drops and turns are known.
constexpr const char* kTray =
    R"({"blocks":[{"id":"Line2","type":1,"blockAngle":0},{"id":"Line2","type":1,"blockAngle":0},)"
    R"({"id":"Line2","type":1,"blockAngle":90}],"spawnedCount":3})";

// Starts a game from the saved tray above, so each test knows its pieces. A derived fixture passes
// extra script to set stock or ads, which runs before the game reaches Playing.
struct BoosterActions : ::testing::Test, GameFixture {
    // The text in start is joined directly to the next command, so it must end with a newline.
    explicit BoosterActions(const std::string& start = "") {
        EXPECT_EQ(Script("prefs-set prefs_shown_tutorial int 1\n"
                         "prefs-set prefs_block_saved_data string " +
                         std::string(kTray) + "\n" + start + "until-state Playing\nseconds 1\n"),
                  0)
            << err.str();
    }
    BoosterController& boosters() { return game().pBoosterController(); }
    BlockSpawner& tray() { return game().spawner(); }
    // Takes a new dump before returning it; LastState alone would give the one from an earlier
    // command.
    nlohmann::json State() {
        EXPECT_EQ(Script("state\n"), 0) << err.str();
        return LastState();
    }
    void Run(const std::string& script) { ASSERT_EQ(Script(script), 0) << err.str(); }
    // A tap on a tray piece: in rotate mode it turns a quarter.
    void Tap(int slot) {
        // Tags count the slots from 1. The 40 frames let the quarter turn finish before a test
        // reads the angle.
        Run("touch-down-tag \"Selection Area " + std::to_string(slot + 1) +
            "\"\ntouch-up\nframes 40\n");
    }
    // Fills all 100 cells directly, with no drop played, so no piece has room afterwards.
    void FillBoard() {
        const GridElementTypeData& wood =
            *game().gridElementTypeConfigures().GetDataByType(GridElementType::Wood);
        for (int x = 0; x < 10; ++x)
            for (int y = 0; y < 10; ++y)
                game().board().GetElement(x, y)->FillWithData(wood);
    }
};

TEST_F(BoosterActions, AFreshGameHasThreeThreeAndOneAndStoresNoneOfThem) {
    const auto s = State();
    EXPECT_EQ(s["boosters"]["rotate"], 3);
    EXPECT_EQ(s["boosters"]["switch"], 3);
    EXPECT_EQ(s["boosters"]["bomb"], 1);
    // The starting counts are defaults held by the game; a key appears in the preferences once a
    // count changes.
    EXPECT_FALSE(s["prefs"].contains("prefs_rotate_count"));
    EXPECT_FALSE(s["prefs"].contains("prefs_switch_count"));
    EXPECT_FALSE(s["prefs"].contains("prefs_bomb_count"));
}

TEST_F(BoosterActions, RotateModeOnAndOffWithoutATurnSpendsNothing) {
    Run("press-tag \"Use Rotate\"\n");
    EXPECT_TRUE(boosters().enabledRotate());
    EXPECT_TRUE(tray().enabledRotate());
    Run("press-tag \"Use Rotate\"\n");
    EXPECT_FALSE(boosters().enabledRotate());
    EXPECT_FALSE(tray().enabledRotate());
    EXPECT_EQ(boosters().rotateRemainingCount(), 3);
    EXPECT_FALSE(State()["prefs"].contains("prefs_rotate_count"));
}

TEST_F(BoosterActions, LeavingRotateModeAfterTurningAPieceSpendsOneTurn) {
    Run("press-tag \"Use Rotate\"\n");
    Tap(0);
    // The piece started at 0, so 90 proves that the tap turned it before the test looks at the
    // payment.
    ASSERT_EQ(tray().GetBlock(0)->blockAngle(), BlockAngle::ANGLE_90);
    // The turn is paid on leaving the mode, not on the tap: 3 becomes 2 here.
    Run("press-tag \"Use Rotate\"\n");
    EXPECT_FALSE(boosters().enabledRotate());
    EXPECT_EQ(State()["prefs"]["prefs_rotate_count"], 2);
    EXPECT_EQ(tray().GetBlock(0)->blockAngle(), BlockAngle::ANGLE_90) << "the turn stays";
}

TEST_F(BoosterActions, AQuitAfterATurnInRotateModePaysTheTurnAndKeepsThePieceTurned) {
    Run("press-tag \"Use Rotate\"\n");
    Tap(0);
    ASSERT_EQ(tray().GetBlock(0)->blockAngle(), BlockAngle::ANGLE_90);
    // Losing focus has to settle the open turn, as the mode button is never pressed again. The
    // stock of 2 and the angle of 90 are both stored, while the mode itself is not restored.
    Run("focus lost\nrestart\nuntil-state Playing\nseconds 1\nstate\n");
    const auto s = LastState();
    EXPECT_EQ(s["boosters"]["rotate"], 2);
    EXPECT_EQ(s["prefs"]["prefs_rotate_count"], 2);
    EXPECT_EQ(s["tray"][0]["angle"], 90);
    EXPECT_FALSE(s["boosters"]["rotateMode"]);
}

TEST_F(BoosterActions, ASwitchAfterATurnInRotateModePaysTheTurnFirst) {
    Run("press-tag \"Use Rotate\"\n");
    Tap(0);
    // One press costs two boosters here: a rotate for the turn already made and the switch itself,
    // so both go from 3 to 2.
    Run("press-tag \"Use Switch\"\nframes 3\n");
    EXPECT_EQ(boosters().rotateRemainingCount(), 2);
    EXPECT_EQ(boosters().switchRemainingCount(), 2);
    EXPECT_TRUE(tray().enabledRotate()) << "the new tray joins rotate mode";
    // The turn was settled by the switch and the new pieces are unturned, so leaving the mode must
    // not charge again.
    Run("press-tag \"Use Rotate\"\n");
    EXPECT_EQ(boosters().rotateRemainingCount(), 2) << "nothing turned on the new tray";
}

TEST_F(BoosterActions, ANewGameStartsOutOfRotateMode) {
    Run("press-tag \"Use Rotate\"\n");
    game().Replay();
    Run("seconds 3\n");
    EXPECT_FALSE(boosters().enabledRotate());
    EXPECT_FALSE(tray().enabledRotate());
    // Had the mode survived the replay, this drop would cost a turn and leave 2.
    Run("drag 0 0 0\n");
    EXPECT_EQ(boosters().rotateRemainingCount(), 3) << "a plain drop pays no turn";
}

// The chest's booster is the player's from the moment the chest opens.
struct ChestAboutToOpen : BoosterActions {
    // Five stored stars leave the chest one short of opening, so the single star that each test
    // adds opens it. With this reward type it is the bomb count that rises, from 1 to 2.
    ChestAboutToOpen()
        : BoosterActions(
              "prefs-set prefs_chest_collected_stars int 5\n"
              "prefs-set prefs_chest_reward_booster_type int 2\n") {}
};

TEST_F(ChestAboutToOpen, ABoosterFlyingFromTheChestIsStoredAndSurvivesAQuit) {
    boosters().starProgress()->CollectedStars(1);
    // This moment lies between the opening and the landing: the preferences already hold 2 while
    // the game still shows 1.
    Run("seconds 1.5\nstate\n");
    ASSERT_EQ(LastState()["chest"]["stars"], 0) << "the chest has opened";
    EXPECT_EQ(LastState()["boosters"]["bomb"], 1) << "still on its way";
    EXPECT_EQ(LastState()["prefs"]["prefs_bomb_count"], 2) << "kept already";
    // The game started again reads the stored 2, so a quit during the flight loses nothing.
    Run("focus lost\nrestart\nuntil-state Playing\nstate\n");
    EXPECT_EQ(LastState()["boosters"]["bomb"], 2);
}

TEST_F(ChestAboutToOpen, ABoosterThatLandsIsCountedOnce) {
    boosters().starProgress()->CollectedStars(1);
    // Seven seconds cover the landing too. The landing must only catch up with the stored 2;
    // adding to it again would give 3.
    Run("seconds 7\nstate\n");
    EXPECT_EQ(LastState()["boosters"]["bomb"], 2);
    EXPECT_EQ(LastState()["prefs"]["prefs_bomb_count"], 2);
}

struct TwoRotateTurns : BoosterActions {
    TwoRotateTurns() : BoosterActions("prefs-set prefs_rotate_count int 2\n") {}
};

TEST_F(TwoRotateTurns, EveryDropInRotateModeSpendsATurnAndTheLastEndsTheMode) {
    // No piece is tapped first: in this mode the drop itself costs a turn, so 2 becomes 1.
    Run("press-tag \"Use Rotate\"\ndrag 0 0 0\n");
    EXPECT_EQ(boosters().rotateRemainingCount(), 1);
    EXPECT_TRUE(boosters().enabledRotate()) << "a turn is still in stock";
    // The second piece goes to another part of the board, clear of the first. The stock falls to
    // 0, which must end the mode in both the controller and the tray.
    Run("drag 1 0 5\n");
    const auto s = State();
    EXPECT_EQ(s["boosters"]["rotate"], 0);
    EXPECT_EQ(s["prefs"]["prefs_rotate_count"], 0);
    EXPECT_FALSE(s["boosters"]["rotateMode"]);
    EXPECT_FALSE(tray().enabledRotate());
    Run("press-tag \"Use Rotate\"\n");
    EXPECT_FALSE(boosters().enabledRotate()) << "no turn left to enter the mode with";
}

TEST_F(BoosterActions, ASwitchIsSpentAndDealsANewTray) {
    Block* before = tray().GetBlock(0);
    Run("press-tag \"Use Switch\"\nframes 3\n");
    const auto s = State();
    EXPECT_EQ(s["boosters"]["switch"], 2);
    EXPECT_EQ(s["prefs"]["prefs_switch_count"], 2);
    for (int slot = 0; slot < 3; ++slot)
        EXPECT_NE(s["tray"][slot], nullptr);
    // Either difference is enough, because a new block may reuse the old address and the new tray
    // may hold Line2 again.
    EXPECT_TRUE(tray().GetBlock(0) != before || s["tray"][0]["id"] != "Line2");
    EXPECT_EQ(game().state(), GameState::Playing);
}

struct NoSwitchLeft : BoosterActions {
    NoSwitchLeft() : BoosterActions("prefs-set prefs_switch_count int 0\n") {}
};

TEST_F(NoSwitchLeft, ASwitchPressOnlyClicks) {
    Block* before = tray().GetBlock(0);
    // This dump is thrown away; it marks the point from which the next one lists sounds, so that
    // only the press is heard.
    State();
    Run("press-tag \"Use Switch\"\nframes 3\n");
    const auto s = State();
    EXPECT_EQ(s["sounds"], nlohmann::json::array({"PlayClick"}));
    EXPECT_EQ(tray().GetBlock(0), before);
    EXPECT_EQ(s["prefs"]["prefs_switch_count"], 0);
}

// A switch that leaves no room takes the road of a last drop with no room, rather than leaving
// the game stuck for good.
struct SwitchWithNoRoom : BoosterActions, ::testing::WithParamInterface<bool> {
    // GetParam is static, so it can be used here although the BoosterActions base is built before
    // the parameter base.
    SwitchWithNoRoom()
        : BoosterActions(std::string("ads rewarded ") + (GetParam() ? "ready" : "empty") + "\n") {}
};

TEST_P(SwitchWithNoRoom, OffersTheContinueOrEndsTheGame) {
    const bool videoReady = GetParam();
    FillBoard();
    Run("press-tag \"Use Switch\"\nframes 5\n");
    // The switch is paid for in both cases, even though the new tray cannot be placed.
    EXPECT_EQ(boosters().switchRemainingCount(), 2);
    if (videoReady) {
        EXPECT_TRUE(game().m_Continue->IsVisible());
        // While the continue is on offer the game is not yet lost, so the state has to stay
        // Playing.
        EXPECT_EQ(game().state(), GameState::Playing);
    } else {
        Run("until-state Lose 5\n");
        EXPECT_FALSE(game().m_Continue->IsVisible());
    }
}

// Bool runs the test with false and true, and the lambda turns them into the name endings NotReady
// and Ready.
INSTANTIATE_TEST_SUITE_P(VideoReadyOrNot, SwitchWithNoRoom, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Ready" : "NotReady"; });

}  // namespace
