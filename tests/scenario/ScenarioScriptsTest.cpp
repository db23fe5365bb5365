/*
 * Runs scenario scripts in the real game and checks what they leave behind. RunScenario moves into
 * a temporary folder, lets a ScriptRunner play the script on a fresh GameFixture, and parses its
 * output into a list of JSON states that the tests read by position. A script and its test are
 * therefore tied together: adding, dropping or moving a printed state shifts the indices below.
 * Tests that read states first assert the exit status and the number of states, and screenshots
 * are looked for in the same temporary folder.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/GameFixture.h"
#include "support/TempFolder.h"

// The scenario scripts also run as they are under CTest, where only their exit status counts;
// here each is checked for what its first comment says it shows.
namespace {

// What is left of a run once its game is gone: the exit status, one JSON value for each line
// printed, in order, and the error text.
struct Scenario {
    int status = 0;
    std::vector<nlohmann::json> states;
    std::string err;
};

// Runs in a folder of its own, where the script's shots land, apart from every other test's.
Scenario RunScenario(const std::string& name, const TempFolder& cwd) {
    // The working directory belongs to the whole process, so it is kept here and put back before
    // returning; otherwise later tests would start in this test's temporary folder.
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(cwd.Path());
    GameFixture g;
    ScriptRunner runner(*g.runtime, g.out, g.err);
    Scenario s;
    s.status = runner.RunFile(std::string(TENFOLD_SCENARIO_DIR) + "/" + name);
    std::istringstream lines(g.out.str());
    // Blank lines are skipped; any other line has to be a complete JSON value, since parse throws
    // on anything else and so fails the test on stray output.
    for (std::string line; std::getline(lines, line);)
        if (!line.empty()) s.states.push_back(nlohmann::json::parse(line));
    s.err = g.err.str();
    std::filesystem::current_path(before);
    return s;
}

TEST(ScenarioScripts, StartUpReachesPlayAndStoresOnlyTheFirstChestsBoosterUntilFocusGoes) {
    TempFolder cwd;
    const Scenario s = RunScenario("startup.tfs", cwd);
    // ASSERT leaves the test at once, so a failed script is reported with its own error text and
    // the indexing below never reads past the end.
    ASSERT_EQ(s.status, 0) << s.err;
    ASSERT_EQ(s.states.size(), 2u);
    const auto& started = s.states[0];
    EXPECT_EQ(started["state"], "Playing");
    EXPECT_TRUE(started["screens"]["header"]["visible"]);
    // The first chest's booster is drawn and kept at once; nothing else until the focus goes
    // (the tutorial's flag is the fixture's).
    EXPECT_EQ(started["prefs"].size(), 2u) << started["prefs"];
    // With the size of two checked above, this key and the next account for the whole store, so an
    // extra key written during start-up fails the test.
    EXPECT_TRUE(started["prefs"].contains("prefs_chest_reward_booster_type"));
    EXPECT_EQ(started["prefs"]["prefs_shown_tutorial"], 1);
    // file_size throws if the file is missing, so this covers both a shot that was never written
    // and an empty one.
    EXPECT_GT(std::filesystem::file_size(cwd.File("startup.png")), 0u);
    // The focus loss saves the game and play goes on.
    const auto& refocused = s.states[1];
    EXPECT_EQ(refocused["state"], "Playing");
    EXPECT_TRUE(refocused["prefs"].contains("prefs_board_saved_data"));
    EXPECT_TRUE(refocused["prefs"].contains("prefs_block_saved_data"));
}

TEST(ScenarioScripts, RestartKeepsTheStoredScoresInTheHeaderAndTheTray) {
    TempFolder cwd;
    const Scenario s = RunScenario("restart.tfs", cwd);
    ASSERT_EQ(s.status, 0) << s.err;
    ASSERT_EQ(s.states.size(), 2u);
    for (const auto& state : s.states) {
        EXPECT_EQ(state["state"], "Playing");
        EXPECT_EQ(state["highScore"], 1200);
        // The header holds text while highScore is a number, and JSON comparison keeps the two
        // apart: 1200 would not equal "1200".
        EXPECT_EQ(state["screens"]["header"]["highscoreText"], "1200");
        EXPECT_EQ(state["screens"]["header"]["scoreText"], "300");
    }
    // The tray is compared as one JSON value, so a change in any slot, or in the order of the
    // slots, fails.
    EXPECT_EQ(s.states[1]["tray"], s.states[0]["tray"]);
}

TEST(ScenarioScripts, ContinueWatchedGivesThreeStarPiecesAndDeclinedLoses) {
    TempFolder cwd;
    const Scenario s = RunScenario("continue.tfs", cwd);
    ASSERT_EQ(s.status, 0) << s.err;
    // The states in order: the offer, the ad on screen, play after the reward, the offer again,
    // the loss after declining, and the game over panel.
    ASSERT_EQ(s.states.size(), 6u);
    const auto offered = s.states[0];
    EXPECT_TRUE(offered["screens"]["continue"]["visible"]);
    // Touch is closed while the offer is up and has to be open again once the reward is given, as
    // checked two states later.
    EXPECT_FALSE(offered["input"]["canTouch"]);
    EXPECT_EQ(s.states[1]["ads"]["onScreen"], "rewarded");
    const auto rewarded = s.states[2];
    EXPECT_EQ(rewarded["state"], "Playing");
    EXPECT_TRUE(rewarded["input"]["canTouch"]);
    for (const auto& slot : rewarded["tray"]) {
        ASSERT_FALSE(slot.is_null());
        // A list with a single pair: each piece carries exactly one star, on its cell (0, 0).
        EXPECT_EQ(slot["stars"], nlohmann::json::parse("[[0,0]]"));
    }
    const auto starred = s.states[3];  // the three placed, a fresh tray with no room
    // Only membership is checked, so the order of the stars on the board does not matter.
    for (const auto& star : {"[2,0]", "[4,0]", "[6,0]"})
        EXPECT_NE(std::find(starred["boardStars"].begin(), starred["boardStars"].end(),
                            nlohmann::json::parse(star)),
                  starred["boardStars"].end())
            << star;
    EXPECT_TRUE(starred["screens"]["continue"]["visible"]);
    // The loss and the closing of the offer belong to one state; the game over panel is looked for
    // only in the next.
    EXPECT_EQ(s.states[4]["state"], "Lose");
    EXPECT_FALSE(s.states[4]["screens"]["continue"]["visible"]);
    EXPECT_TRUE(s.states[5]["screens"]["gameOver"]["visible"]);
    EXPECT_EQ(s.states[5]["screens"]["gameOver"]["currentScoreText"], "5");
}

TEST(ScenarioScripts, AStarOnAClearedLineOpensTheChestAndItsSwitchIsSpent) {
    TempFolder cwd;
    const Scenario s = RunScenario("boosters.tfs", cwd);
    ASSERT_EQ(s.status, 0) << s.err;
    ASSERT_EQ(s.states.size(), 6u);
    // The outer parentheses keep the commas inside the braces from splitting the macro's
    // arguments. Five stars are collected here, so the next one is the sixth.
    EXPECT_EQ(s.states[0]["chest"], (nlohmann::json{{"stars", 5}, {"booster", "SWITCH"}}));
    // The sixth star opened the chest; its switch is not there yet.
    const auto& counted = s.states[1];
    EXPECT_EQ(counted["chest"]["stars"], 0);
    // The count goes 3, 4, 3 over three states: unchanged when the chest opens, one more when the
    // switch is granted, one less once it is used.
    EXPECT_EQ(counted["boosters"]["switch"], 3);
    // The star has left the board together with its line.
    EXPECT_EQ(counted["boardStars"], nlohmann::json::array());
    const auto& granted = s.states[2];
    EXPECT_EQ(granted["boosters"]["switch"], 4);
    // The stored count has to agree with the live one in the same state, and the star count is
    // stored as zero along with it.
    EXPECT_EQ(granted["prefs"]["prefs_switch_count"], 4);
    EXPECT_EQ(granted["prefs"]["prefs_chest_collected_stars"], 0);
    const auto& switched = s.states[3];
    EXPECT_EQ(switched["boosters"]["switch"], 3);
    EXPECT_EQ(switched["state"], "Playing");
    EXPECT_TRUE(s.states[4]["boosters"]["rotateMode"]);
}

TEST(ScenarioScripts, OfferWatchedGivesOneMoreSwitchAndDeclinedGivesNothing) {
    TempFolder cwd;
    const Scenario s = RunScenario("offer.tfs", cwd);
    ASSERT_EQ(s.status, 0) << s.err;
    ASSERT_EQ(s.states.size(), 3u);
    const auto offered = s.states[0]["screens"]["rewardedOffer"];
    EXPECT_TRUE(offered["visible"]);
    EXPECT_EQ(offered["message"], "Watch a video to get a Switch Bonus!");
    EXPECT_GT(std::filesystem::file_size(cwd.File("offer.png")), 0u);
    const auto rewarded = s.states[1];
    EXPECT_FALSE(rewarded["screens"]["rewardedOffer"]["visible"]);
    // One more than the three a player has without a stored count, the same 3 to 4 step as in the
    // chest's test.
    EXPECT_EQ(rewarded["prefs"]["prefs_switch_count"], 4);
    const auto declined = s.states[2];
    EXPECT_FALSE(declined["screens"]["rewardedOffer"]["visible"]);
    // The hidden panel still holds its last message, which shows that the offer declined was a
    // second one, for the bomb.
    EXPECT_EQ(declined["screens"]["rewardedOffer"]["message"],
              "Watch a video to get a Bomb Bonus!");
    // Asked with contains because [] on a const JSON object requires the key to exist, and here
    // its absence is the point.
    EXPECT_FALSE(declined["prefs"].contains("prefs_bomb_count"));
}

TEST(ScenarioScripts, BadCommandStopsTheRunNamingItsLine) {
    TempFolder cwd;
    const Scenario s = RunScenario("bad_command.tfs", cwd);
    EXPECT_EQ(s.status, 2);
    // Searched for as a part of the error text, so whatever stands before the script's name does
    // not matter.
    EXPECT_NE(s.err.find("bad_command.tfs:3: no button named \"NoSuchButton\""), std::string::npos)
        << s.err;
    // No state was printed before the failing third line, and none after it, as the run stops
    // there.
    EXPECT_TRUE(s.states.empty());
}

TEST(ScenarioScripts, MenusShowThePraiseThePauseAndTheQuitPanelAndTheQuitEndsTheRun) {
    TempFolder cwd;
    const Scenario s = RunScenario("menus.tfs", cwd);
    ASSERT_EQ(s.status, 0) << s.err;
    // The last line comes after the quit: it never runs.
    ASSERT_EQ(s.states.size(), 3u);
    const auto& cleared = s.states[0];
    // Three lines cleared at once are worth 600 and earn "Great"; the other 3 points come on top.
    EXPECT_EQ(cleared["score"], 603);
    EXPECT_EQ(cleared["screens"]["praise"], nlohmann::json::array({"Great"}));
    const auto& paused = s.states[1];
    EXPECT_TRUE(paused["screens"]["pause"]["visible"]);
    EXPECT_FALSE(paused["screens"]["pause"]["sound"]);
    // The sound is off in the panel and in the store alike; the next state expects 1, so the
    // script has switched it on again by then.
    EXPECT_EQ(paused["prefs"]["prefs_sound_switch"], 0);
    const auto& quitting = s.states[2];
    EXPECT_EQ(quitting["screens"]["quit"],
              nlohmann::json({{"visible", true}, {"state", "SHOWING"}}));
    EXPECT_FALSE(quitting["screens"]["pause"]["visible"]);
    EXPECT_EQ(quitting["prefs"]["prefs_sound_switch"], 1);
    for (const char* shot : {"praise.png", "pause.png", "quit_bounce.png", "rating.png"})
        EXPECT_GT(std::filesystem::file_size(cwd.File(shot)), 0u) << shot;
}

}  // namespace
