#include "app/ScriptRunner.h"

#include <gtest/gtest.h>

#include "engine/Store.h"
#include "support/GameFixture.h"

namespace {

TEST(ScriptWords, SpacesQuotesAndComments) {
    std::vector<std::string> w;
    std::string error;
    ASSERT_TRUE(SplitScriptLine(R"(click "Use Rotate"  now # a comment)", w, error));
    EXPECT_EQ(w, (std::vector<std::string>{"click", "Use Rotate", "now"}));
    ASSERT_TRUE(SplitScriptLine(R"(say "a # inside" "")", w, error));
    EXPECT_EQ(w, (std::vector<std::string>{"say", "a # inside", ""}));
    EXPECT_FALSE(SplitScriptLine(R"(click "open)", w, error));
}

struct ScriptTest : ::testing::Test, GameFixture {};

TEST_F(ScriptTest, ErrorsStopWithStatusTwoAndNameTheLine) {
    struct Case {
        const char* script;
        const char* message;
    };
    for (Case c : {Case{"frames 1\nfly away\n", "test.tfs:2: unknown command"},
                   Case{"frames x\n", "test.tfs:1: frames takes"},
                   Case{"\n\nuntil-state Lose 0.5\n", "test.tfs:3: state Lose not reached"},
                   Case{"until-state Lose 0.5\n", "state Lose not reached in 0.5 s\n"},
                   Case{"until-state Lose\n", "state Lose not reached in 30 s\n"},
                   Case{"click NoSuchButton\n", "test.tfs:1: no button"},
                   Case{"until-state Sleeping\n", "test.tfs:1: unknown state"},
                   Case{"prefs-set k int 99999999999\n", "test.tfs:1: not a 32-bit integer"},
                   Case{"touch-up now\n", "test.tfs:1: touch-up takes 0 arguments"},
                   Case{"drag 0 1\n", "test.tfs:1: drag takes 3 arguments"},
                   Case{"click\n", "test.tfs:1: click takes 1 argument\n"},
                   Case{"until-state Playing 1 2\n", "test.tfs:1: until-state takes STATE [MAX"},
                   Case{"prefs-set k\n", "test.tfs:1: prefs-set takes KEY int|float|string"},
                   Case{"prefs-set k int\n", "test.tfs:1: prefs-set takes 3 arguments"},
                   Case{"touch-move 1 y\n", "test.tfs:1: touch-move takes X Y"}}) {
        EXPECT_EQ(Script(c.script), 2) << c.script;
        EXPECT_NE(err.str().find(c.message), std::string::npos) << err.str();
    }
}

TEST_F(ScriptTest, PrefsSetStringKeepsTheRestOfTheLineVerbatim) {
    ASSERT_EQ(Script("prefs-set a string \"quoted\" # not a comment\n"
                     "prefs-set b string\n"
                     "prefs-set c string  two spaces\n"
                     "prefs-set d float 0.25\n"
                     "prefs-set e int -7\n"
                     "prefs-set set string s\n"),
              0)
        << err.str();
    engine::Store& s = runtime->Store();
    EXPECT_EQ(s.GetString("a"), "\"quoted\" # not a comment");
    EXPECT_EQ(s.GetString("b"), "");
    EXPECT_EQ(s.GetString("c"), " two spaces");
    EXPECT_EQ(s.GetFloat("d"), 0.25f);
    EXPECT_EQ(s.GetInt("e"), -7);
    EXPECT_EQ(s.GetString("set"), "s");
    ASSERT_EQ(Script("prefs-delete a\nprefs-clear\n"), 0);
    EXPECT_TRUE(s.Entries().empty());
}

TEST_F(ScriptTest, SecondsAdvanceWholeFrames) {
    ASSERT_EQ(Script("seconds 0.5\nstate\nframes 3\nstate\n"), 0) << err.str();
    EXPECT_EQ(LastState()["frame"], 33);
}

TEST_F(ScriptTest, RestartKeepsTheStoreAndShowsTheStoredScores) {
    ASSERT_EQ(Script("prefs-set prefs_high_score int 1200\n"
                     "prefs-set prefs_last_score int 300\n"
                     "until-state Playing\nfocus lost\nrestart\nuntil-state Playing\nstate\n"),
              0)
        << err.str();
    auto s = LastState();
    EXPECT_EQ(s["score"], 300);
    EXPECT_EQ(s["highScore"], 1200);
    EXPECT_EQ(s["screens"]["header"]["scoreText"], "300");
    EXPECT_EQ(s["screens"]["header"]["highscoreText"], "1200");
    EXPECT_EQ(s["prefs"]["prefs_high_score"], 1200);
}

TEST_F(ScriptTest, ClickNeedsAButtonOnScreen) {
    // The pause button sits in the header, which shows only once play begins.
    EXPECT_EQ(Script("click PauseButton\n"), 2);
    EXPECT_NE(err.str().find("not on screen"), std::string::npos) << err.str();
    ASSERT_EQ(Script("until-state Playing\nframes 20\nclick PauseButton\nstate\n"), 0) << err.str();
}

TEST_F(ScriptTest, AClickRefusedBecauseSomethingCoversTheButtonNamesIt) {
    // As play begins, the transition's shadow still fades out over the header and takes touches.
    EXPECT_EQ(Script("until-state Playing\nclick PauseButton\n"), 2);
    EXPECT_NE(err.str().find("test.tfs:2: the tap on \"PauseButton\" did not press it "
                             "(\"TransitionCanvas/Shadow\" covers it)"),
              std::string::npos)
        << err.str();
    // Once the fade has ended the same tap lands.
    EXPECT_EQ(Script("frames 12\nclick PauseButton\n"), 0) << err.str();
}

}  // namespace
