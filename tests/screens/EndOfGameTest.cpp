/*
 * Loses a running game on stored scores and follows what comes after: a celebration when the score
 * reaches the best, the game-over screen with its count-up, then a replay. StartAndLose must run
 * first in the tests that use it, because it stores the scores before play begins and then calls
 * Lose. FramesUntilGameOver steps the game from there and notes whether the celebration was seen
 * on the way. Checks read the live screens or the JSON of the state command, whose sound list
 * starts afresh after each state, so where a state is taken decides which sounds a later count
 * includes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/Canvas.h"
#include "engine/Image.h"
#include "engine/Node.h"
#include "game/PlayerInput.h"
#include "screens/GUIGameOver.h"
#include "screens/GUIHighscore.h"
#include "support/GameFixture.h"

namespace {

int Count(const nlohmann::json& sounds, const std::string& name) {
    return static_cast<int>(std::count(sounds.begin(), sounds.end(), name));
}

// The whole game, started on stored scores and then lost as a placement with no room left
// loses it.
struct EndOfGame : ::testing::Test {
    GameFixture g;

    // Both scores are stored before the script waits for Playing, so the game starts on them. The
    // closing state command clears the sounds of the start from later counts. A failed ASSERT
    // leaves only this helper, and the calling test runs on.
    void StartAndLose(int lastScore, int highScore) {
        ASSERT_EQ(g.Script("prefs-set prefs_shown_tutorial int 1\n"
                           "prefs-set prefs_last_score int " +
                           std::to_string(lastScore) +
                           "\n"
                           "prefs-set prefs_high_score int " +
                           std::to_string(highScore) +
                           "\n"
                           "until-state Playing\n"
                           "state\n"),
                  0)
            << g.err.str();
        ASSERT_NE(gameOver().m_Animator, nullptr) << "the end screens are not in the scene";
        ASSERT_NE(highscore().m_CupContainerRectTrans, nullptr);
        EXPECT_FALSE(gameOver().IsVisible());
        EXPECT_FALSE(highscore().IsVisible());
        g.game().Lose();
        // Lose is called directly, so the input is put by hand into the state a lost placement
        // ends in: event system on, touch off.
        g.game().input().EnableEventSystem(true);
        g.game().input().EnableTouch(false);
    }
    GUIGameOver& gameOver() { return *g.game().m_GameOver; }
    GUIHighscore& highscore() { return *g.game().m_Highscore; }
    // Frames until the game-over screen is up; -1 when it never comes.
    int FramesUntilGameOver(bool& celebrated, int maxFrames = 600) {
        // The caller's value is overwritten, so it never leaks into the result.
        celebrated = false;
        for (int i = 0; i < maxFrames; ++i) {
            // Visibility is tested before each step, so a screen already up gives 0. With
            // maxFrames 60 the last look comes after 59 frames, and what the 60th brings is not
            // seen.
            if (gameOver().IsVisible()) return i;
            celebrated |= highscore().IsVisible();
            g.Frame();
        }
        return -1;
    }
    nlohmann::json State(const std::string& script = "") {
        EXPECT_EQ(g.Script(script + "state\n"), 0) << g.err.str();
        return g.LastState();
    }
};

// A tie counts as a new best: the last score and the stored best are both 1500.
TEST_F(EndOfGame, EndingOnThePreviousBestCelebratesBeforeTheGameOverScreen) {
    StartAndLose(1500, 1500);
    int celebration = 0;
    while (!highscore().IsVisible() && celebration < 120) {
        EXPECT_FALSE(gameOver().IsVisible());
        g.Frame();
        ++celebration;
    }
    const auto during = State();
    EXPECT_TRUE(during["screens"]["highscore"]["visible"]);
    EXPECT_EQ(during["screens"]["highscore"]["title"], "NEW BEST!");
    EXPECT_FALSE(during["screens"]["gameOver"]["visible"]);

    bool celebrated = false;
    const int frames = FramesUntilGameOver(celebrated);
    ASSERT_GE(frames, 0);
    EXPECT_TRUE(celebrated);
    // Counted from the frame the celebration was first seen: 3.8 s is 228 frames, and the
    // tolerance allows about 6 either way.
    EXPECT_NEAR(frames / 60.0, 3.8, 0.1);
    EXPECT_FALSE(highscore().IsVisible());

    // Three seconds outlast the count-up to 1500, which takes 152 frames or about 2.5 s, so the
    // final text can be checked.
    const auto after = State("seconds 3\n");
    EXPECT_EQ(after["state"], "Lose");
    EXPECT_EQ(after["task"], "Running");
    EXPECT_TRUE(after["screens"]["gameOver"]["visible"]);
    EXPECT_FALSE(after["screens"]["highscore"]["visible"]);
    EXPECT_EQ(after["screens"]["gameOver"]["currentScoreText"], "1500");
    EXPECT_EQ(after["screens"]["gameOver"]["highscoreText"], "1500");
}

TEST_F(EndOfGame, TheBoardStaysDimmedFromTheCelebrationIntoTheGameOverScreen) {
    StartAndLose(1500, 1500);
    for (int i = 0; i < 120 && !highscore().IsVisible(); ++i)
        g.Frame();
    ASSERT_TRUE(highscore().IsVisible());
    g.Frames(15);  // the celebration's dimming is up
    const engine::Image* overShade =
        gameOver().m_Canvas->GetNode().Find("Shadow")->GetComponent<engine::Image>();
    ASSERT_NE(overShade, nullptr);
    // Holds the weakest dimming met so far as an opacity, where 1 is black and 0 is an undimmed
    // board. It starts at 1 so that the first frame replaces it.
    float lightest = 1;
    for (int i = 0; i < 600 && !gameOver().IsVisible(); ++i) {
        // The two shades one over the other.
        float light = 1;
        // Each shade lets through 1 minus its alpha, and stacked shades multiply. Alphas 0.9 and
        // 0.8 together let through 0.1 * 0.2 = 0.02, a dimming of 0.98.
        if (highscore().IsVisible() && highscore().m_ShadowImage->enabled)
            light *= 1 - highscore().m_ShadowImage->color.a;
        if (gameOver().m_Canvas->enabled) light *= 1 - overShade->color.a;
        lightest = std::min(lightest, 1 - light);
        g.Frame();
    }
    ASSERT_TRUE(gameOver().IsVisible());
    EXPECT_GT(lightest, 0.7f) << "the board showed undimmed between the two screens";
    g.Frames(30);
    EXPECT_NEAR(overShade->color.a, 0.8f, 1e-3f);
}

TEST_F(EndOfGame, EndingBelowTheBestGoesStraightToTheGameOverScreen) {
    StartAndLose(300, 1500);
    // Starts as true so that the check below also proves the helper resets it.
    bool celebrated = true;
    const int frames = FramesUntilGameOver(celebrated, 60);
    ASSERT_GE(frames, 0);
    EXPECT_FALSE(celebrated);
    const auto shown = State();
    EXPECT_EQ(shown["screens"]["gameOver"]["currentScoreText"], "0");
    EXPECT_EQ(shown["screens"]["gameOver"]["highscoreText"], "1500");
    EXPECT_EQ(Count(shown["sounds"], "PlayLose"), 1);
    EXPECT_EQ(Count(shown["sounds"], "PlayFireWork"), 0);
    // Counting to 300 takes 16 steps of two frames, 32 in all, so one second covers it.
    const auto counted = State("seconds 1\n");
    EXPECT_EQ(counted["screens"]["gameOver"]["currentScoreText"], "300");
    EXPECT_EQ(Count(counted["sounds"], "PlaySpin"), 8);  // 16 steps of 20
}

TEST_F(EndOfGame, ReplayStartsANewGameWithoutTheStartSound) {
    StartAndLose(300, 1500);
    bool celebrated = false;
    ASSERT_GE(FramesUntilGameOver(celebrated), 0);
    // The state in the middle of the script drops the sounds of the count-up, leaving only those
    // from the click onwards to be counted below.
    const auto replayed = State("seconds 1\nstate\nclick ReplayButton\nuntil-state Playing 2\n");
    EXPECT_EQ(replayed["state"], "Playing");
    EXPECT_EQ(replayed["task"], "Idle");
    EXPECT_EQ(replayed["score"], 0);
    EXPECT_EQ(replayed["highScore"], 1500);
    EXPECT_TRUE(replayed["input"]["canTouch"]);
    for (const auto& row : replayed["board"])
        EXPECT_EQ(row, "..........");
    for (const auto& slot : replayed["tray"])
        EXPECT_FALSE(slot.is_null());
    EXPECT_EQ(Count(replayed["sounds"], "PlayClick"), 1);
    EXPECT_EQ(Count(replayed["sounds"], "PlayStartGame"), 0);
    EXPECT_FALSE(g.game().placingBlock());

    // The screen goes with its hide animation, and the count-up with it.
    const auto gone = State("seconds 0.5\n");
    EXPECT_FALSE(gone["screens"]["gameOver"]["visible"]);
    EXPECT_FALSE(gameOver().IsCounting());
    EXPECT_EQ(Count(gone["sounds"], "PlaySpin"), 0);
}

TEST_F(EndOfGame, SnapshotShowsTheLostBoardGreyedUntilTheReplay) {
    // Stores a board with two filled cells in opposite corners, so that a flipped row or column
    // order would show up in the snapshot.
    ASSERT_EQ(
        g.Script("prefs-set prefs_shown_tutorial int 1\n"
                 "prefs-set prefs_board_saved_data string "
                 R"({"grid":[{"coordX":0,"coordY":0,"type":1},{"coordX":9,"coordY":9,"type":1}]})"
                 "\n"
                 "until-state Playing\n"),
        0)
        << g.err.str();
    g.game().Lose();
    bool celebrated = false;
    ASSERT_GE(FramesUntilGameOver(celebrated), 0);
    const auto lost = State();
    EXPECT_EQ(lost["cellStates"][0], "nnnnnnnnng");  // the top row, y = 9, first
    EXPECT_EQ(lost["cellStates"][9], "gnnnnnnnnn");
    const auto replayed = State("seconds 1\nclick ReplayButton\nuntil-state Playing 2\n");
    for (const auto& row : replayed["cellStates"])
        EXPECT_EQ(row.get<std::string>().find('g'), std::string::npos) << row;
}

TEST_F(EndOfGame, ASecondTapWhileTheScreenGoesStartsNoSecondGame) {
    StartAndLose(300, 1500);
    bool celebrated = false;
    ASSERT_GE(FramesUntilGameOver(celebrated), 0);
    // Called only to empty the sound list before the two replays.
    State();
    gameOver().Replay();
    g.Frame();
    // Comes one frame after the first call, while the hide animation is still running, and must be
    // ignored. The single PlayClick below is the proof.
    gameOver().Replay();
    // Nor can a tap reach the button while it goes.
    EXPECT_EQ(g.Script("click ReplayButton\n"), 2);
    const auto replayed = State("until-state Playing 2\n");
    EXPECT_EQ(Count(replayed["sounds"], "PlayClick"), 1);
    EXPECT_EQ(replayed["state"], "Playing");
}

}  // namespace
