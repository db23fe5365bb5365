// The pause popup, the rating popup and the quit panel in the real game, as a player uses them.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/Platform.h"
#include "engine/RectTransform.h"
#include "engine/SceneManager.h"
#include "engine/SdlRenderer.h"
#include "engine/Store.h"
#include "engine/Text.h"
#include "foundation/Consts.h"
#include "foundation/Links.h"
#include "foundation/SceneNames.h"
#include "game/PlayerInput.h"
#include "screens/GUIContinue.h"
#include "screens/GUIPausePopup.h"
#include "screens/GUIQuit.h"
#include "screens/GUIRating.h"
#include "support/GameFixture.h"

namespace {

// Counts exact matches in a JSON array of strings. The sound list of a snapshot holds what was
// played since the snapshot before it, so a count covers one script and not the whole run.
int Count(const nlohmann::json& list, const std::string& name) {
    return static_cast<int>(std::count(list.begin(), list.end(), name));
}

// Two cells in the top corner and a tray of three squares, so that a new game shows.
constexpr const char* kSavedGame =
    "prefs-set prefs_board_saved_data string "
    "{\"grid\":[{\"coordX\":8,\"coordY\":9,\"type\":1},{\"coordX\":9,\"coordY\":9,\"type\":1}]}\n"
    "prefs-set prefs_block_saved_data string {\"blocks\":[{\"id\":\"Square3\",\"type\":1,"
    "\"blockAngle\":0},{\"id\":\"Square3\",\"type\":1,\"blockAngle\":0},{\"id\":\"Square3\","
    "\"type\":1,\"blockAngle\":0}],\"spawnedCount\":3}\n"
    "prefs-set prefs_last_score int 250\n";

// Runs the whole game from a saved board with a score of 250 and brings it to Playing. The
// tutorial is marked as done by default, because the pause button opens nothing before that.
struct Menus : ::testing::Test {
    GameFixture g;

    explicit Menus(const std::string& setUp = "prefs-set prefs_shown_tutorial int 1\n") {
        // The preferences are set before the game is let run to Playing, so that the saved board
        // is what it loads. The closing state command uses up the sounds of the start, and each
        // test then counts from an empty list.
        EXPECT_EQ(g.Script(setUp + kSavedGame + "until-state Playing\nseconds 1\nstate\n"), 0)
            << g.err.str();
    }
    // The opener is a static setting of Platform and outlives the fixture, so a test that replaces
    // it would otherwise change how later tests open pages.
    ~Menus() override { engine::Platform::SetURLOpener({}); }

    // Runs the script, then takes a snapshot. Calling it with no script still takes one, and with
    // that starts the sound list afresh.
    nlohmann::json State(const std::string& script = "") {
        EXPECT_EQ(g.Script(script + "state\n"), 0) << g.err.str();
        return g.LastState();
    }
    // Goes through State(), so looking at a screen also empties the sound list for the next
    // snapshot.
    nlohmann::json Screen(const char* name, const std::string& script = "") {
        return State(script)["screens"][name];
    }
    // The pause popup, faded in.
    void OpenPause() {
        // A failed ASSERT in a helper returns from the helper and not from the test, so the test
        // goes on with the failure recorded.
        ASSERT_TRUE(Screen("pause", "click PauseButton\nseconds 0.3\n")["visible"]);
    }
    // The quit panel, its buttons up.
    void OpenQuit() { ASSERT_EQ(Screen("quit", "key Escape\nseconds 1.3\n")["state"], "SHOWING"); }
};

TEST(MenusBeforeTheTutorial, PauseOnlyClicks) {
    GameFixture g(450, 800, 1, /*tutorialDone=*/false);
    // The first state command clears away the sounds of the start, so the second snapshot can be
    // compared with a list of exactly one click.
    ASSERT_EQ(g.Script("until-state Playing\nseconds 1\nstate\nclick PauseButton\nseconds 0.5\n"
                       "state\n"),
              0)
        << g.err.str();
    const auto after = g.LastState();
    EXPECT_EQ(after["sounds"], nlohmann::json::array({"PlayClick"}));
    EXPECT_FALSE(after["screens"]["pause"]["visible"]);
}

TEST(MenusAfterTheTutorial, AFreshInstallReachesThePausePopupOnceTheTutorialIsDone) {
    GameFixture g(450, 800, 1, /*tutorialDone=*/false);
    // Here play itself writes the preference that Menus sets up front: the three drags from slot 1
    // finish the tutorial, and the same pause button then opens the popup.
    ASSERT_EQ(g.Script("until-state Playing\nseconds 1\ndrag 1 4 4\ndrag 1 3 2\ndrag 1 8 6\n"
                       "seconds 1\nclick PauseButton\nseconds 0.5\nstate\n"),
              0)
        << g.err.str();
    EXPECT_EQ(g.LastState()["prefs"]["prefs_shown_tutorial"], 1);
    EXPECT_TRUE(g.LastState()["screens"]["pause"]["visible"]);
}

TEST_F(Menus, PauseShowsAndResumeHides) {
    const auto shown = State("click PauseButton\nseconds 0.3\n");
    EXPECT_TRUE(shown["screens"]["pause"]["visible"]);
    EXPECT_TRUE(shown["screens"]["pause"]["sound"]);
    EXPECT_EQ(Count(shown["sounds"], "PlayClick"), 1);
    const auto resumed = State("click PauseResumeButton\nseconds 0.3\n");
    EXPECT_FALSE(resumed["screens"]["pause"]["visible"]);
    // One and not two, since the click that opened the popup belongs to the snapshot before.
    EXPECT_EQ(Count(resumed["sounds"], "PlayClick"), 1);
}

TEST_F(Menus, TheSoundSwitchFlipsTheStoredSettingAndTheIcon) {
    OpenPause();
    // The snapshot is taken right after the click, so both the stored value and the icon must have
    // changed by then.
    const auto off = State("click PauseSoundButton\n");
    EXPECT_EQ(off["prefs"]["prefs_sound_switch"], 0);
    EXPECT_FALSE(off["screens"]["pause"]["sound"]);
    // The popup opened again shows the stored state, not the one it was built with.
    const auto reopened = State("click PauseResumeButton\nseconds 0.3\nclick PauseButton\n");
    EXPECT_FALSE(reopened["screens"]["pause"]["sound"]);
    // Two buttons were clicked for this snapshot, and with the sound off neither leaves an entry
    // in the list.
    EXPECT_TRUE(reopened["sounds"].empty()) << reopened["sounds"];
    // The script before ended on the click that opened the popup, so the popup gets 0.3 s to fade
    // in before its switch is pressed.
    const auto on = State("seconds 0.3\nclick PauseSoundButton\n");
    EXPECT_EQ(on["prefs"]["prefs_sound_switch"], 1);
    EXPECT_TRUE(on["screens"]["pause"]["sound"]);
}

TEST_F(Menus, AReplayFromThePauseMenuWipesTheBoardDealsANewTrayAndShowsAnInterstitial) {
    // The ad is made ready and given a second before the replay asks for it. The score and the
    // first slot are checked so that the later comparisons have a known start.
    const auto before = State("ads interstitial ready\nseconds 1\n");
    ASSERT_EQ(before["score"], 250);
    ASSERT_EQ(before["tray"][0]["id"], "Square3");
    OpenPause();
    // The game waits in Replaying while the ad is on screen. The board and tray are looked at only
    // after the ad has been closed and play has resumed.
    const auto replay = State("click PauseReplayButton\n");
    EXPECT_EQ(replay["ads"]["onScreen"], "interstitial");
    EXPECT_EQ(replay["state"], "Replaying");
    const auto after = State("ads close\nuntil-state Playing\nseconds 0.3\n");
    EXPECT_EQ(after["score"], 0);
    for (const auto& row : after["board"])
        EXPECT_EQ(row, "..........");
    // A new tray may well deal a square or two by chance, so only three squares count as the old
    // tray. Each comparison adds 0 or 1.
    int squares = 0;
    for (const auto& slot : after["tray"]) {
        // An empty slot would mean that the tray was not dealt in full, and it has no id to read.
        ASSERT_FALSE(slot.is_null());
        squares += slot["id"] == "Square3";
    }
    EXPECT_LT(squares, 3) << "the old tray is still there";
    EXPECT_FALSE(after["screens"]["pause"]["visible"]);
    EXPECT_EQ(Count(after["sounds"], "PlayStartGame"), 1);
}

TEST_F(Menus, RatingAndPrivacyOpenTheirPagesAndLeaveThePopupUp) {
    OpenPause();
    const auto rated = State("click PauseRateButton\n");
    // The popup's click, then the controller's own.
    EXPECT_EQ(Count(rated["sounds"], "PlayClick"), 2);
    // No time passes between the click and this check, so the page is opened at once and the popup
    // need not close first.
    EXPECT_EQ(engine::Platform::LastOpenedURL(), Links::StorePage());
    EXPECT_EQ(Links::StorePage().rfind("https://", 0), 0u) << "a desktop opens no market:// link";
    EXPECT_TRUE(rated["screens"]["pause"]["visible"]);

    const auto policy = State("click PausePolicyButton\n");
    EXPECT_EQ(engine::Platform::LastOpenedURL(), Links::PRIVACY_POLICY);
    EXPECT_EQ(Count(policy["sounds"], "PlayClick"), 1);
    EXPECT_TRUE(policy["screens"]["pause"]["visible"]);

    const auto board = State("click PauseLeaderboardButton\n");
    EXPECT_EQ(board["sounds"], nlohmann::json::array({"PlayClick"}));
    // The last opened page is still the privacy policy, so the leaderboard button clicked and
    // opened no other page.
    EXPECT_EQ(engine::Platform::LastOpenedURL(), Links::PRIVACY_POLICY);
}

TEST_F(Menus, APageThatWillNotOpenIsLoggedOnceAndThePopupStaysUsable) {
    // An opener that returns false stands for a system that cannot open the page. The fixture's
    // destructor takes it out again.
    engine::Platform::SetURLOpener([](const std::string&) { return false; });
    OpenPause();
    const auto tried =
        State("click PausePolicyButton\nclick PausePolicyButton\nclick PauseRateButton\n");
    // Two tries at the policy leave one line, while the store page gets a line of its own, so the
    // failure is logged once for each address.
    EXPECT_EQ(tried["log"],
              nlohmann::json::array({std::string("Can not open ") + Links::PRIVACY_POLICY,
                                     "Can not open " + Links::StorePage()}));
    // Two clicks come from the policy button and two from the rate button, which sounds once in
    // the popup and once in the controller. The click that opened the popup was counted in
    // OpenPause's snapshot.
    EXPECT_EQ(Count(tried["sounds"], "PlayClick"), 4);
    EXPECT_FALSE(Screen("pause", "click PauseResumeButton\nseconds 0.3\n")["visible"]);
}

TEST_F(Menus, TheBackKeyOpensTheQuitPanelAndClosesItAgain) {
    // At 1 s the panel is visible but its last button is still moving, so the state is HIDING. The
    // next 0.3 s pass the 1.2 s mark.
    const auto opening = Screen("quit", "key Escape\nseconds 1\n");
    EXPECT_TRUE(opening["visible"]);
    EXPECT_EQ(opening["state"], "HIDING") << "SHOWING only once its buttons are up";
    EXPECT_EQ(Screen("quit", "seconds 0.3\n")["state"], "SHOWING");
    // Closing takes 1 s: the panel is still there at 0.9 s and gone at 1.1 s.
    const auto closing = Screen("quit", "key Escape\nseconds 0.9\n");
    EXPECT_TRUE(closing["visible"]);
    const auto closed = Screen("quit", "seconds 0.2\n");
    EXPECT_FALSE(closed["visible"]);
    EXPECT_EQ(closed["state"], "HIDING");
    // Resume does the same.
    OpenQuit();
    EXPECT_FALSE(Screen("quit", "click QuitResumeButton\nseconds 1.1\n")["visible"]);
}

TEST_F(Menus, QuitSavesAsAFocusLossAndEndsTheRunWithStatusZero) {
    // Puts the three by three square into the corner at 0 0. Its nine cells add 9 to the saved
    // 250, which gives the 259 expected at the end.
    ASSERT_EQ(g.Script("drag 0 0 0\n"), 0) << g.err.str();
    OpenQuit();
    // The state command after the click must not run, since the quit ends the script there. Empty
    // output is the proof.
    EXPECT_EQ(g.Script("click QuitButton\nstate\n"), 0) << g.err.str();
    EXPECT_TRUE(g.out.str().empty()) << "a line after the quit ran: " << g.out.str();
    EXPECT_TRUE(g.runtime->QuitRequested());
    const engine::Store& store = g.runtime->Store();
    // The cells of the saved game have coordX 8 and 9, so a 0 can come only from the piece just
    // dropped. A missing preference reads as an empty string and fails the check.
    EXPECT_NE(store.GetString(Consts::PREFS_BOARD_SAVED_DATA).value_or("").find("\"coordX\":0"),
              std::string::npos);
    EXPECT_EQ(store.GetInt(Consts::PREFS_LAST_SCORE), 259);
}

TEST_F(Menus, TheQuitPanelOffersTheRatingWhichStoresTheChoiceAndOpensTheStore) {
    OpenQuit();
    // Remind later closes the popup without writing the preference, so the key is absent and not
    // 0.
    const auto later =
        State("click QuitRateButton\nseconds 0.3\nclick RemindLaterButton\nseconds 0.3\n");
    EXPECT_FALSE(later["screens"]["rating"]["visible"]);
    EXPECT_FALSE(later["prefs"].contains(Consts::PREFS_RATED_5_STARS));
    // Two buttons are clicked in this script, yet only one click sound is heard.
    EXPECT_EQ(Count(later["sounds"], "PlayClick"), 1);

    const auto shown = Screen("rating", "click QuitRateButton\nseconds 0.3\n");
    EXPECT_TRUE(shown["visible"]);
    const auto rated = State("click RateButton\nseconds 0.3\n");
    EXPECT_EQ(rated["prefs"][Consts::PREFS_RATED_5_STARS], 1);
    EXPECT_EQ(engine::Platform::LastOpenedURL(), Links::StorePage());
    EXPECT_FALSE(rated["screens"]["rating"]["visible"]);
    // The rating closes by itself after the choice, while the quit panel under it was open the
    // whole time.
    EXPECT_TRUE(rated["screens"]["quit"]["visible"]) << "back to the quit panel";
}

// One panel at a time: the back key closes the popup on top before it opens the quit panel.
TEST_F(Menus, TheBackKeyClosesAnOpenPopupRatherThanStackingTheQuitPanelOnIt) {
    OpenPause();
    // 1.3 s would be enough for the quit panel to come up fully, so its absence shows that the
    // popup used up the key press.
    const auto back = State("key Escape\nseconds 1.3\n");
    EXPECT_FALSE(back["screens"]["pause"]["visible"]);
    EXPECT_FALSE(back["screens"]["quit"]["visible"]);
    EXPECT_EQ(Count(back["sounds"], "PlayClick"), 1) << "as its resume button does";
    OpenQuit();
    ASSERT_TRUE(Screen("rating", "click QuitRateButton\nseconds 0.3\n")["visible"]);
    // The same rule with two layers open: this press takes away only the rating, and the next one
    // closes the quit panel.
    const auto rating = State("key Escape\nseconds 0.3\n");
    EXPECT_FALSE(rating["screens"]["rating"]["visible"]);
    EXPECT_EQ(rating["screens"]["quit"]["state"], "SHOWING") << "back to the quit panel";
    EXPECT_FALSE(Screen("quit", "key Escape\nseconds 1.1\n")["visible"]);
}

// Under the quit panel the game stands still; closed, it goes on from where it stood.
TEST_F(Menus, TheQuitPanelHoldsALostGameWhereItStandsUntilItCloses) {
    g.game().Lose();
    // The six seconds are as long as the wait after the panel closes, which is enough for the
    // game-over screen to show. That screen is absent here because the loss is held, not because
    // the wait was short.
    const auto held = State("frames 2\nkey Escape\nseconds 6\n");
    EXPECT_EQ(held["screens"]["quit"]["state"], "SHOWING");
    EXPECT_FALSE(held["screens"]["gameOver"]["visible"]) << "the greying takes a second";
    EXPECT_EQ(held["time"], State()["time"]) << "game time stands still";
    const auto over = State("key Escape\nseconds 6\n");
    EXPECT_FALSE(over["screens"]["quit"]["visible"]);
    EXPECT_TRUE(over["screens"]["gameOver"]["visible"]);
}

// A lost game ends on its own screen: a pause popup open when the loss comes goes, the pause
// button no longer opens it, and its replay cannot start a game under the game-over screen.
TEST_F(Menus, ALostGameIsNeitherPausedNorReplayedBeforeItsGameOverScreen) {
    OpenPause();
    // The loss is caused by a direct call while the popup is open, so that the popup has to go
    // without a click.
    g.game().Lose();
    EXPECT_FALSE(Screen("pause", "seconds 0.3\n")["visible"]);
    EXPECT_FALSE(Screen("pause", "click PauseButton\nseconds 0.3\n")["visible"]);
    // Calls the game's own method, as the replay button is out of reach once the popup is gone.
    // The call must change nothing, so the state is still Lose right after it.
    g.game().Replay();
    EXPECT_EQ(g.game().state(), GameState::Lose);
    const auto over = State("ads interstitial ready\nseconds 6\n");
    EXPECT_EQ(over["state"], "Lose");
    EXPECT_TRUE(over["screens"]["gameOver"]["visible"]);
}

TEST_F(Menus, AKeyOtherThanEscapeOrF11IsRefused) {
    // A script that cannot be run returns 2, and the message names the script and the line of the
    // bad command. The fixture stays usable, as the F11 script then runs normally.
    EXPECT_EQ(g.Script("key Tab\n"), 2);
    EXPECT_NE(g.err.str().find("test.tfs:1: key takes Escape or F11"), std::string::npos)
        << g.err.str();
    EXPECT_EQ(g.Script("key F11\n"), 0) << g.err.str();
}

// A drag from slot 0 until the piece hangs over the board's middle, still held.
constexpr const char* kDragToTheBoard =
    "touch-down-tag \"Selection Area 1\"\ntouch-move 0 -4\ntouch-move 0 -2\ntouch-move 0 -1\n"
    "frames 20\n";

// One way for a screen to come over play. The name becomes part of the test's name, so it must be
// unique and made of letters and digits.
struct Cover {
    const char* name;
    // Opens the screen over play; `midDrag` opens it while the finger holds a piece.
    std::function<std::string(GameFixture&)> open;
    // Decides the order in the test: when true the piece is picked up first and the screen opens
    // over it, otherwise the screen is up before the finger touches.
    bool midDrag;
};

// GoogleTest finds this by argument lookup and prints the name when a case fails, in place of the
// object's raw bytes.
void PrintTo(const Cover& c, std::ostream* os) {
    *os << c.name;
}

// The control for the cases below. It proves that this drag does place the square, worth 9 points,
// so an unchanged board under a screen is the work of that screen.
TEST_F(Menus, WithNothingOverPlayTheSameDragDropsThePiece) {
    const auto before = State();
    const auto after = State(std::string(kDragToTheBoard) + "touch-up\nseconds 1\n");
    EXPECT_NE(after["board"], before["board"]);
    EXPECT_EQ(after["score"], before["score"].get<int>() + 9);
}

// Menus is already a test fixture, so the parameter comes in through WithParamInterface and not
// through a second Test base.
struct NoDropUnder : Menus, ::testing::WithParamInterface<Cover> {};

TEST_P(NoDropUnder, AScreenOverPlayKeepsThePieceOffTheBoard) {
    const Cover& cover = GetParam();
    const auto before = State();
    std::string script;
    if (cover.midDrag) {
        ASSERT_EQ(g.Script(kDragToTheBoard), 0) << g.err.str();
        // Without a piece in hand the case would pass for the wrong reason, as there would be
        // nothing to drop.
        ASSERT_TRUE(g.game().input().hasSelected());
        // The finger moves on and lifts after the screen has opened, so both the move and the
        // release have to be kept from the game.
        script = cover.open(g) + "touch-move 0.3 -1\nframes 10\ntouch-up\nseconds 1\n";
    } else {
        script = cover.open(g) + kDragToTheBoard + "touch-up\nseconds 1\n";
    }
    const auto after = State(script);
    // Board, tray and score are compared whole with the snapshot from before, so the piece must
    // also be back in its slot.
    EXPECT_EQ(after["board"], before["board"]);
    EXPECT_EQ(after["tray"], before["tray"]);
    EXPECT_EQ(after["score"], before["score"]);
    EXPECT_FALSE(after["placing"]);
    EXPECT_EQ(Count(after["sounds"], "PlayPlacedBlock"), 0);
    // A piece still selected here would stay in hand after the screen had closed.
    EXPECT_FALSE(g.game().input().hasSelected());
}

INSTANTIATE_TEST_SUITE_P(
    Screens, NoDropUnder,
    ::testing::Values(
        Cover{"Pause", [](GameFixture&) { return "click PauseButton\nseconds 0.3\n"; }, false},
        Cover{"Quit", [](GameFixture&) { return "key Escape\nseconds 1.3\n"; }, false},
        Cover{"QuitMidDrag", [](GameFixture&) { return "key Escape\nseconds 0.3\n"; }, true},
        Cover{"PauseMidDrag",
              [](GameFixture& g) {
                  // This runs when the test calls open, before the script it returns. The popup is
                  // opened by a direct call because the finger is holding the piece and cannot
                  // click.
                  g.game().ShowPausePopup();
                  return "seconds 0.3\n";
              },
              true}),
    [](const auto& info) { return std::string(info.param.name); });

struct Size {
    int width, height;
};

// Gives failures a readable size such as 450x800.
void PrintTo(const Size& s, std::ostream* os) {
    *os << s.width << "x" << s.height;
}

struct MenusFit : ::testing::TestWithParam<Size> {};

TEST_P(MenusFit, EveryPanelAndRibbonLiesInsideTheScreen) {
    const Size size = GetParam();
    GameFixture g(size.width, size.height);
    ASSERT_TRUE(g.RunUntil(GameState::Playing));
    engine::Scene& scene = *engine::SceneManager::Active();
    // All three are shown at once, one over another. That does no harm here, since only their
    // places on the screen are measured.
    scene.FindComponent<GUIPausePopup>()->Show();
    scene.FindComponent<GUIRating>()->Show();
    scene.FindComponent<GUIQuit>()->Show();
    // 80 frames are about 1.33 s, past the 1.2 s that the quit panel needs to arrive, so it is
    // measured at rest.
    g.Frames(80);
    engine::Node& root = scene.Root();
    for (const char* screen : {"PausePopup", "RatingPopup", "QuitPanel"}) {
        engine::Node* canvas = root.Find(screen);
        ASSERT_NE(canvas, nullptr) << screen;
        for (const char* part : {"PanelFrame", "Ribbon"}) {
            const engine::Node* n = canvas->FindDeep(part);
            ASSERT_NE(n, nullptr) << screen << "/" << part;
            const auto* rect = n->GetComponent<engine::RectTransform>();
            ASSERT_NE(rect, nullptr);
            const engine::Affine2D toScreen = rect->ToCanvasOutput();
            const engine::Vec2 lo = rect->LocalMin(), hi = rect->LocalMax();
            // Checks all four corners and not just two, so that a rotated part is measured
            // correctly too.
            for (engine::Vec2 corner :
                 {lo, hi, engine::Vec2{lo.x, hi.y}, engine::Vec2{hi.x, lo.y}}) {
                const engine::Vec2 p = toScreen.Apply(corner);
                // Half a pixel of slack allows for rounding in the canvas scale.
                EXPECT_TRUE(p.x >= -0.5f && p.x <= size.width + 0.5f && p.y >= -0.5f &&
                            p.y <= size.height + 0.5f)
                    << screen << "/" << part << " reaches (" << p.x << ", " << p.y << ")";
            }
        }
    }
}

// A rectangle on the screen, in pixels from the bottom-left, whatever its canvas.
struct ScreenBox {
    float left, bottom, right, top;
};
// Returns the upright box around all four corners of the rect. On a world-space canvas the
// transform gives world units, which the camera turns into pixels; on the others the result is in
// pixels already.
ScreenBox BoxOf(const engine::RectTransform& rect) {
    const engine::Affine2D toOutput = rect.ToCanvasOutput();
    const bool world = rect.OwningCanvas()->renderMode == engine::RenderMode::WorldSpace;
    // Starts inside out, so the first corner replaces all four sides.
    ScreenBox box{1e9f, 1e9f, -1e9f, -1e9f};
    const engine::Vec2 lo = rect.LocalMin(), hi = rect.LocalMax();
    for (engine::Vec2 corner : {lo, hi, engine::Vec2{lo.x, hi.y}, engine::Vec2{hi.x, lo.y}}) {
        engine::Vec2 p = toOutput.Apply(corner);
        if (world)
            p = engine::Camera::MainOf(engine::SceneManager::Active())
                    ->WorldToScreenPoint({p.x, p.y, 0});
        box = {std::min(box.left, p.x), std::min(box.bottom, p.y), std::max(box.right, p.x),
               std::max(box.top, p.y)};
    }
    return box;
}

// The face of a wooden panel: inside the rim that its art draws 22 of 560 px wide at the sides
// and, of 820 px, 22 at the top and 34 at the bottom.
ScreenBox FaceOf(const engine::Node& panel) {
    const ScreenBox b = BoxOf(*panel.GetComponent<engine::RectTransform>());
    // Pixels on the screen for each pixel of the art, separately for width and height. A panel
    // drawn 280 wide and 410 high gives 0.5 for both, so its rim is 11 px at the sides and top and
    // 17 px at the bottom.
    const float x = (b.right - b.left) / 560, y = (b.top - b.bottom) / 820;
    return {b.left + 22 * x, b.bottom + 34 * y, b.right - 22 * x, b.top - 22 * y};
}

// Uses EXPECT for each side, so one run reports every side that sticks out.
void ExpectWithin(const ScreenBox& inner, const ScreenBox& face, const std::string& what) {
    EXPECT_GE(inner.left, face.left) << what;
    EXPECT_LE(inner.right, face.right) << what;
    EXPECT_GE(inner.bottom, face.bottom) << what;
    EXPECT_LE(inner.top, face.top) << what;
}

struct PanelsRim : ::testing::TestWithParam<Size> {};

// Buttons at rest, and lines of text as wide as they are drawn, stay on their panel's face,
// clear of its rim.
TEST_P(PanelsRim, NothingPressesOnIt) {
    const Size size = GetParam();
    GameFixture g(size.width, size.height);
    ASSERT_TRUE(g.RunUntil(GameState::Playing));
    engine::Scene& scene = *engine::SceneManager::Active();
    scene.FindComponent<GUIQuit>()->Show();
    // The continue screen needs a callback for its answer. No answer is given here, so the
    // callback does nothing.
    g.game().m_Continue->Show(0, [](bool) {});
    // 90 frames are 1.5 s, so the quit buttons have finished their bounce and are measured at
    // their resting scale.
    g.Frames(90);
    engine::Node& root = scene.Root();

    engine::Node* quit = root.Find("QuitPanel")->FindDeep("PanelFrame");
    const ScreenBox quitFace = FaceOf(*quit->Find("Panel"));
    // The buttons are measured by their own rects, while the lines of text below are measured by
    // the words in them.
    for (std::string_view name :
         {NodeNames::QUIT_RESUME_BUTTON, NodeNames::QUIT_RATE_BUTTON, NodeNames::QUIT_BUTTON})
        ExpectWithin(BoxOf(*quit->FindDeep(name)->GetComponent<engine::RectTransform>()), quitFace,
                     std::string(name));

    std::string error;
    // A software renderer made only to measure text at the real output size.
    auto renderer = engine::SdlRenderer::CreateSoftware(size.width, size.height, &error);
    ASSERT_TRUE(renderer) << error;
    engine::Node* contents = root.Find("ContinueCanvas")->Find("Contents");
    const ScreenBox continueFace = FaceOf(*contents->Find("Panel"));
    for (const char* line : {"Hint", "Score"}) {
        engine::Node* n = contents->Find(line);
        const auto& text = *n->GetComponent<engine::Text>();
        const ScreenBox box = BoxOf(*n->GetComponent<engine::RectTransform>());
        // How many pixels one canvas unit takes up. A rect 50 units high that covers 25 px gives
        // 0.5, so a font size of 40 is measured at 20 px.
        const float pixelsPerUnit =
            (box.top - box.bottom) / n->GetComponent<engine::RectTransform>()->Size().y;
        const float width =
            renderer->MeasureText(text.text, text.fontSize * pixelsPerUnit, text.bold).x;
        // The drawn width is laid out evenly around the middle of the rect, since the rect itself
        // may be wider or narrower than its text. A middle of 225 and a width of 300 give 75 to
        // 375.
        const float middle = (box.left + box.right) / 2;
        ExpectWithin({middle - width / 2, box.bottom, middle + width / 2, box.top}, continueFace,
                     text.text);
    }
}

// Covers tall phones, a landscape window and a square one, since the panel's scale depends on the
// shape of the screen as well as its size.
INSTANTIATE_TEST_SUITE_P(Sizes, PanelsRim,
                         ::testing::Values(Size{450, 800}, Size{540, 1170}, Size{1080, 2400},
                                           Size{1280, 720}, Size{800, 800}, Size{360, 640}),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores, so the
                             // two numbers are joined with an x.
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

INSTANTIATE_TEST_SUITE_P(Sizes, MenusFit,
                         ::testing::Values(Size{450, 800}, Size{540, 1170}, Size{1080, 2400},
                                           Size{1280, 720}, Size{800, 800}),
                         [](const auto& info) {
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

}  // namespace
