/*
 * Exercises the score rules inside the running game, where the store, the header and the new-best
 * banner are all connected. Most tests seed the stored last score and best, run the game to
 * Playing so that they are loaded, then add points straight to the controller. Results are read
 * from the controller, the store, the header's texts and the number of times the banner animation
 * has played. The replay tests go through the pause popup and real drops instead, because a replay
 * has to restart the banner rule.
 */
#include "score/ScoreController.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "engine/Animator.h"
#include "engine/Store.h"
#include "engine/Text.h"
#include "foundation/Logger.h"
#include "screens/GUIMenu.h"
#include "support/GameFixture.h"

namespace {

// The index is the number of lines cleared at once, from none to seven. The steps are uneven, so
// every entry is spelled out.
TEST(ScoreTable, LinePoints) {
    const int expected[] = {0, 100, 300, 600, 1000, 1500, 2400, 2800};
    for (int lines = 0; lines < 8; ++lines)
        EXPECT_EQ(ScoreController::GetScoreByBrokenRowColCount(lines), expected[lines]) << lines;
}

struct ScoreTest : ::testing::Test, GameFixture {
    ScoreController& score() { return game().scoreController(); }
    // The play count runs on over a replay, so a test with two games expects 2 and not 1 again.
    int Banners() { return score().m_NewBestAnimator->PlayCount("new_best_show"); }
    // Must come before anything else that runs the game, since the values are loaded on the way to
    // Playing. The ASSERT only leaves this function: after a failure the calling test still
    // continues.
    void Start(int last, int best) {
        runtime->Store().SetInt("prefs_last_score", last);
        runtime->Store().SetInt("prefs_high_score", best);
        ASSERT_EQ(Script("until-state Playing\n"), 0) << err.str();
    }
};

// Twenty times 50 takes the best from 0 to 1000, and none of those steps counts as beating a
// record, because a stored zero means there was none.
TEST_F(ScoreTest, StoredBestOfZeroNeverShowsTheBanner) {
    Start(0, 0);
    for (int i = 0; i < 20; ++i)
        score().AddScore(50);
    EXPECT_EQ(Banners(), 0);
    EXPECT_EQ(score().highScore(), 1000);
}

TEST_F(ScoreTest, PassingAStoredBestShowsTheBannerOnce) {
    Start(48, 50);
    // 48 + 3 = 51 passes the stored 50. The later points raise the best further still, but the
    // banner has had its one showing.
    score().AddScore(3);
    EXPECT_EQ(Banners(), 1);
    EXPECT_EQ(score().highScore(), 51);
    score().AddScore(3);
    score().AddScoreText(2, {}, GridElementType::Wood);
    score().AddScore(3);
    EXPECT_EQ(Banners(), 1);
}

TEST_F(ScoreTest, AFirstPassByALineClearShowsTheBannerAtTheNextDrop) {
    Start(40, 50);
    score().AddScore(4);
    score().AddScoreText(1, {}, GridElementType::Wood);  // 144: past the best, no banner here
    EXPECT_EQ(Banners(), 0);
    EXPECT_EQ(score().highScore(), 144);
    // The running best is already 144 here, so the banner cannot depend on this call raising it
    // past 50 by itself: the earlier pass has to be remembered until now.
    score().AddScore(2);
    EXPECT_EQ(Banners(), 1);
}

TEST_F(ScoreTest, AResumedGameThatHoldsTheRecordShowsNoBanner) {
    // A last score equal to the best means the game being resumed set that record, so going
    // further passes nobody's mark.
    Start(120, 120);
    score().AddScore(5);
    EXPECT_EQ(Banners(), 0);
}

// A replay from the pause popup starts the once-a-game banner afresh, against the stored best.
struct ScoreReplayTest : ScoreTest {
    void Replay() {
        // Once the start's fade has cleared the header.
        ASSERT_EQ(Script("seconds 0.5\nclick PauseButton\nseconds 0.3\nclick PauseReplayButton\n"
                         "until-state Playing\n"),
                  0)
            << err.str();
    }
    // A drop in the middle of the board, where any piece fits once it is wiped, once the tray
    // has grown in.
    void Drop() { ASSERT_EQ(Script("seconds 0.5\ndrag 0 4 4\n"), 0) << err.str(); }
};

TEST_F(ScoreReplayTest, AReplayInAFirstGameHasNoStoredBestToPass) {
    ASSERT_EQ(Script("until-state Playing\n"), 0) << err.str();
    Drop();
    Replay();
    // The rest of the test relies on this: had the replay stored the first game's points as a
    // best, the second drop could rightly show the banner.
    ASSERT_FALSE(runtime->Store().HasKey("prefs_high_score"));
    Drop();
    EXPECT_GT(score().currentScore(), 0);
    EXPECT_EQ(Banners(), 0);
}

TEST_F(ScoreReplayTest, AReplayShowsTheBannerOnceMoreWhenTheStoredBestIsPassed) {
    Start(0, 2);
    score().AddScore(3);
    ASSERT_EQ(Banners(), 1);
    Replay();
    // The 3 points of the abandoned game are not kept as a best, which is what makes the 2
    // passable a second time.
    EXPECT_EQ(score().highScore(), 2) << "the stored best again";
    Drop();
    // The points of the drop depend on the piece dealt, so three more are added: whatever it gave,
    // the total is now above 2.
    score().AddScore(3);
    EXPECT_EQ(Banners(), 2);
    score().AddScore(3);
    EXPECT_EQ(Banners(), 2);
}

TEST_F(ScoreTest, LoseStoresBothAndLeavesTheHeaderUntilTheNextReset) {
    Start(0, 10);
    score().AddScore(30);
    // Lets the header settle on 30 before the loss, so that the text checked below is known to be
    // left over and not still on its way.
    Frames(60);
    score().HandleLose();
    // The loss zeroes the running score and stores 0 and 30, but the header still reads 30 for the
    // player to see. Reset is what brings it to 0.
    EXPECT_EQ(score().currentScore(), 0);
    EXPECT_EQ(runtime->Store().GetInt("prefs_last_score"), 0);
    EXPECT_EQ(runtime->Store().GetInt("prefs_high_score"), 30);
    EXPECT_EQ(game().header().m_ScoreText->text, "30");
    score().Reset();
    EXPECT_EQ(game().header().m_ScoreText->text, "0");
    EXPECT_EQ(game().header().m_HighscoreText->text, "30");
}

TEST_F(ScoreTest, FocusLossWritesBothScores) {
    Start(0, 0);
    score().AddScore(77);
    // Goes through the runtime and not the controller, so it also covers the path by which the
    // focus change arrives.
    runtime->SetFocus(false);
    EXPECT_EQ(runtime->Store().GetInt("prefs_last_score"), 77);
    EXPECT_EQ(runtime->Store().GetInt("prefs_high_score"), 77);
}

TEST_F(ScoreTest, AStoredScoreOfAnotherKindReadsAsZeroAndSaysWhich) {
    Start(0, 0);
    // Spoils one key per round and leaves the other a good integer, to show that one bad value
    // does not cost the other.
    for (const char* key : {"prefs_high_score", "prefs_last_score"}) {
        runtime->Store().SetInt("prefs_last_score", 40);
        runtime->Store().SetInt("prefs_high_score", 90);
        runtime->Store().SetString(key, "1200");
        // Throws away what was logged so far, so the count below covers LoadSavedData alone.
        Logger::TakeCapturedLines();
        score().LoadSavedData();
        const auto lines = Logger::TakeCapturedLines();
        ASSERT_EQ(lines.size(), 1u) << key;
        EXPECT_NE(lines[0].find(std::string("\"") + key + "\""), std::string::npos) << lines[0];
        const bool high = std::string(key) == "prefs_high_score";
        // With the best spoiled the pair reads 0 and 40; with the last score spoiled it reads 90
        // and 0. The text "1200" is not parsed as a number.
        EXPECT_EQ(score().highScore(), high ? 0 : 90);
        EXPECT_EQ(score().currentScore(), high ? 40 : 0);
        // Only the best is tried again, as Reset starts the running score from zero without
        // needing the stored one.
        if (high) {
            score().Reset();
            EXPECT_EQ(Logger::TakeCapturedLines().size(), 1u) << "a replay reads the best again";
            EXPECT_EQ(score().highScore(), 0);
        }
    }
}

TEST_F(ScoreTest, ScoresNearTheTopSaturateAtInt32Max) {
    constexpr int kMax = std::numeric_limits<int32_t>::max();
    Start(kMax - 5, kMax - 5);
    score().AddScore(3);
    EXPECT_EQ(score().currentScore(), kMax - 2);
    // Two short of the limit, 9 more would overflow a 32-bit int, which is undefined behaviour in
    // C++. The sum has to be held at the limit before it is stored.
    score().AddDropScore(9, 0);
    EXPECT_EQ(score().currentScore(), kMax);
    score().AddScoreText(4, {}, GridElementType::Wood);
    // The largest possible step on top of the largest score: a check made only after adding would
    // already have overflowed.
    score().AddScore(kMax);
    EXPECT_EQ(score().currentScore(), kMax);
    EXPECT_EQ(score().highScore(), kMax);
    runtime->SetFocus(false);
    EXPECT_EQ(runtime->Store().GetInt("prefs_last_score"), kMax);
    EXPECT_EQ(runtime->Store().GetInt("prefs_high_score"), kMax);
}

}  // namespace
