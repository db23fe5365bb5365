/*
 * Plays the game from scripts and checks what an ad does to it, from load to reward. Each test
 * runs script lines through the fixture, reads the state back as JSON, and compares clock, board,
 * log and the ad on screen around an ad. Where no script line is used for a step, the test calls
 * the game or its ads directly, then runs frames so that the effect shows in the next state.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "ads/AdsController.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/Store.h"
#include "engine/Text.h"
#include "scene/AdScreens.h"
#include "screens/GUIContinue.h"
#include "support/GameFixture.h"

namespace {

bool Logged(const nlohmann::json& state, const std::string& line) {
    const auto& log = state["log"];
    return std::find(log.begin(), log.end(), line) != log.end();
}

// The real game, headless, on the house network.
struct AdsInGame : ::testing::Test {
    GameFixture g;

    // The state command is glued to the end of the script, so a script passed in must end with its
    // own newline.
    nlohmann::json State(const std::string& script = "") {
        EXPECT_EQ(g.Script(script + "state\n"), 0) << g.err.str();
        return g.LastState();
    }
    // The tutorial pref and the ad lines run before the wait for Playing, so both are in place
    // when play starts. An empty string leaves the run without ads.
    void StartPlaying(const std::string& ads) {
        State("prefs-set prefs_shown_tutorial int 1\n" + ads + "until-state Playing\nseconds 1\n");
    }
};

TEST_F(AdsInGame, AHeadlessRunHasNoAdsUntilTheScriptGivesThem) {
    StartPlaying("");
    const auto state = State("seconds 2\n");
    for (const auto& [name, loaded] : state["ads"]["loaded"].items())
        EXPECT_FALSE(loaded.get<bool>()) << name;
    EXPECT_TRUE(state["ads"]["onScreen"].is_null());

    // Ads made ready in the middle of play are picked up within a second. No line gave an
    // interstitial, so that one must stay unloaded.
    const auto given = State("ads banner ready\nads rewarded ready\nseconds 1\n");
    EXPECT_TRUE(given["ads"]["loaded"]["banner"]);
    EXPECT_TRUE(given["ads"]["loaded"]["rewarded3"]);
    EXPECT_FALSE(given["ads"]["loaded"]["interstitial"]);
}

TEST_F(AdsInGame, TheLostGameShowsAnInterstitialAndStandsStillBehindIt) {
    StartPlaying("ads interstitial ready\n");
    g.game().Lose();
    nlohmann::json state;
    // Steps one frame at a time, at most 600, to stop at the first frame with an ad up. A state
    // without an ad is emptied again, which keeps the loop going and makes the assert below fail
    // if no ad ever comes.
    for (int i = 0; i < 600 && !state.contains("ads"); ++i) {
        state = State("frames 1\n");
        if (!state["ads"]["onScreen"].is_null()) break;
        state = {};
    }
    ASSERT_EQ(state["ads"]["onScreen"], "interstitial");
    EXPECT_FALSE(g.runtime->Focused());
    const double shownAt = state["time"];
    // Three seconds of script must add nothing to time or frame: the game is halted, not just
    // covered.
    const auto behind = State("seconds 3\n");
    EXPECT_EQ(behind["time"], shownAt);
    EXPECT_EQ(behind["frame"], state["frame"]);

    const auto closed = State("ads close\nframes 2\n");
    EXPECT_TRUE(closed["ads"]["onScreen"].is_null());
    EXPECT_TRUE(Logged(closed, "HandleInterstitialClosed event received"));
    EXPECT_TRUE(g.runtime->Focused());
    EXPECT_GT(closed["time"].get<double>(), shownAt);
}

TEST_F(AdsInGame, ARewardedVideoSavesTheGameAndPaysOnlyAtItsEnd) {
    StartPlaying("ads rewarded ready\n");
    ASSERT_EQ(g.Script("drag 0 0 0\n"), 0) << g.err.str();
    const auto before = State();
    ASSERT_TRUE(before["ads"]["loaded"]["rewarded"]);
    ASSERT_TRUE(g.game().m_Ads);

    // Kept apart from what the focus loss saves, so the save can be seen coming.
    g.runtime->Store().DeleteAll();
    // Both videos below count into this, so a final 1 shows that the second one added nothing.
    int rewards = 0;
    g.ads().ShowRewardBasedVideo([&] { ++rewards; });
    const auto up = State("frames 1\n");
    EXPECT_EQ(up["ads"]["onScreen"], "rewarded");
    EXPECT_FALSE(up["prefs"].empty()) << "the game did not save as the ad went up";

    const auto waiting = State("seconds 4\n");
    EXPECT_EQ(rewards, 0);
    EXPECT_EQ(waiting["time"], up["time"]);
    EXPECT_EQ(waiting["board"], before["board"]);

    const auto done = State("ads watch\n");
    EXPECT_EQ(rewards, 1);
    EXPECT_TRUE(done["ads"]["onScreen"].is_null());
    EXPECT_TRUE(Logged(done, "HandleRewardBasedVideoRewarded"));

    // Another one closed early pays nothing.
    State("seconds 1\n");
    g.ads().ShowRewardBasedVideo([&] { ++rewards; });
    State("frames 1\nads close\n");
    EXPECT_EQ(rewards, 1);
}

// One row of the test below. An empty open stands for the continue screen, which the test shows by
// a direct call.
struct VideoCard {
    const char* name;
    const char* open;  // the script that brings up the screen offering the video
    const char* watch;
    const char* title;
    const char* line;
};

// GoogleTest finds this through argument-dependent lookup, so it must stay in VideoCard's
// namespace.
void PrintTo(const VideoCard& c, std::ostream* os) {
    *os << c.name;
}

// AdsInGame already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring a second Test base.
struct RewardedCard : AdsInGame, ::testing::WithParamInterface<VideoCard> {};

// The video's card says what watching it pays: the booster it was offered for, or the continue.
TEST_P(RewardedCard, SaysWhatTheVideoPays) {
    const VideoCard c = GetParam();
    StartPlaying("ads rewarded ready\n");
    if (c.open[0]) {
        State(c.open);
    } else {
        g.game().m_Continue->Show(0, [](bool) {});
        State("frames 2\n");
    }
    const auto up = State(std::string("click ") + c.watch + "\nframes 1\n");
    ASSERT_EQ(up["ads"]["onScreen"], "rewarded");
    engine::Node* holder = engine::SceneManager::Active()->Root().FindDeep("AdScreens");
    ASSERT_NE(holder, nullptr);
    const AdScreens& card = *holder->GetComponent<AdScreens>();
    EXPECT_EQ(card.m_Title->text, c.title);
    EXPECT_EQ(card.m_Body->text, "Watch it to the end");
    EXPECT_EQ(card.m_Body2->text, c.line);
}

// The lambda supplies the end of each test's name, so row names must be unique and hold only
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Videos, RewardedCard,
    ::testing::Values(VideoCard{"Spin", "press-tag \"Buy Rotate\"\nseconds 0.5\n",
                                "OfferWatchButton", "SPIN BONUS", "and get one more Spin"},
                      VideoCard{"Switch", "press-tag \"Buy Switch\"\nseconds 0.5\n",
                                "OfferWatchButton", "SWITCH BONUS", "and get one more Switch"},
                      VideoCard{"Bomb", "press-tag \"Buy Bomb\"\nseconds 0.5\n", "OfferWatchButton",
                                "BOMB BONUS", "and get one more Bomb"},
                      VideoCard{"Continue", "", "WatchVideoButton", "ONE MORE CHANCE",
                                "and play on with three pieces"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AdsInGame, WatchOrCloseWithNoAdOnScreenStopsTheScript) {
    for (const char* command : {"ads watch\n", "ads close\n", "ads rewarded maybe\n"}) {
        // Script returns 2 for a line it rejects, against 0 for a run that went through, and the
        // message gives script and line number.
        EXPECT_EQ(g.Script(command), 2) << command;
        EXPECT_NE(g.err.str().find("test.tfs:1: "), std::string::npos) << g.err.str();
    }
}

}  // namespace
