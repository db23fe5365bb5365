// What a loss and a replay store is stored at once and whole: leaving at any moment after either
// never brings back the game that ended.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "game/PlayerInput.h"
#include "support/GameFixture.h"

namespace {

// The two columns at each side filled: 40 cells, which grey for 2 s at a loss.
std::string SavedBoard() {
    std::string grid;
    for (int x : {0, 1, 8, 9})
        for (int y = 0; y < 10; ++y)
            grid += std::string(grid.empty() ? "" : ",") + R"({"coordX":)" + std::to_string(x) +
                    R"(,"coordY":)" + std::to_string(y) + R"(,"type":1})";
    return R"(prefs-set prefs_board_saved_data string {"grid":[)" + grid + "]}\n";
}

struct EventSave : ::testing::Test {
    GameFixture g;
    nlohmann::json State(const std::string& script) {
        EXPECT_EQ(g.Script(script + "state\n"), 0) << g.err.str();
        return g.LastState();
    }
    void StartOnTheSavedGame() {
        const auto started =
            State(std::string("prefs-set prefs_shown_tutorial int 1\n") + SavedBoard() +
                  "prefs-set prefs_last_score int 300\n"
                  "prefs-set prefs_high_score int 300\n"
                  "until-state Playing\n");
        ASSERT_EQ(started["board"][9], "WW......WW");
        ASSERT_EQ(started["score"], 300);
    }
    static void ExpectFreshGame(const nlohmann::json& s) {
        EXPECT_EQ(s["state"], "Playing");
        for (const auto& row : s["board"])
            EXPECT_EQ(row, "..........");
        EXPECT_EQ(s["score"], 0);
        for (const auto& slot : s["tray"])
            EXPECT_FALSE(slot.is_null());
    }
};

TEST_F(EventSave, QuitDuringTheGreyingStartsAFreshGameWithTheLossCounted) {
    StartOnTheSavedGame();
    const auto best = State("drag 0 4 4\n");  // a new best, not stored before the loss
    ASSERT_GT(best["highScore"], 300);
    g.game().Lose();
    g.game().input().EnableTouch(false);
    const auto greying = State("seconds 1\n");
    ASSERT_EQ(greying["state"], "Lose");
    // The greying is under way: some of the 40 cells grey, some not yet.
    int grey = 0;
    for (const auto& row : greying["cellStates"]) {
        const std::string states = row.get<std::string>();
        grey += static_cast<int>(std::count(states.begin(), states.end(), 'g'));
    }
    ASSERT_GT(grey, 0);
    ASSERT_LT(grey, 40);
    const auto after = State("restart\nuntil-state Playing\n");
    ExpectFreshGame(after);
    EXPECT_EQ(after["highScore"], best["highScore"]);
    EXPECT_EQ(after["prefs"]["prefs_last_score"], 0);
}

TEST_F(EventSave, QuitRightAfterAReplayStartsTheNewGameNotTheOldBoard) {
    StartOnTheSavedGame();
    g.game().Replay();
    ASSERT_EQ(State("until-state Playing\n")["state"], "Playing");
    const auto after = State("restart\nuntil-state Playing\n");
    ExpectFreshGame(after);
    EXPECT_EQ(after["highScore"], 300);
}

}  // namespace
