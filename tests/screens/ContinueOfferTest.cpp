#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/FingerDriver.h"
#include "blocks/Block.h"
#include "blocks/BlockSpawner.h"
#include "board/Board.h"
#include "engine/BoxCollider2D.h"
#include "foundation/SceneNames.h"
#include "game/PlayerInput.h"
#include "screens/GUIContinue.h"
#include "sound/SoundManager.h"
#include "support/GameFixture.h"

namespace {

int Count(const nlohmann::json& sounds, const std::string& name) {
    return static_cast<int>(std::count(sounds.begin(), sounds.end(), name));
}

// The whole game, with the house ad network filling rewarded videos or not.
struct ContinueOffer : ::testing::Test {
    bool videoReady;
    GameFixture g;

    explicit ContinueOffer(bool ready = true) : videoReady(ready) {
        EXPECT_EQ(g.Script(std::string("ads rewarded ") + (ready ? "ready" : "empty") +
                           "\nprefs-set prefs_shown_tutorial int 1\nuntil-state Playing\n"),
                  0)
            << g.err.str();
    }
    // For the videos the next scene asks for: a restart starts a new controller.
    void SetVideoReady(bool ready) {
        videoReady = ready;
        EXPECT_EQ(g.Script(std::string("ads rewarded ") + (ready ? "ready" : "empty") + "\n"), 0);
    }

    GUIContinue& offer() { return *g.game().m_Continue; }
    BlockSpawner& tray() { return g.game().spawner(); }
    Board& board() { return g.game().board(); }
    bool Filled(int x, int y) { return board().GetElement(x, y)->typeData() != nullptr; }
    bool TickLooping() { return g.sound().m_BackupSFXSource.Loop(); }
    nlohmann::json State(const std::string& script = "") {
        EXPECT_EQ(g.Script(script + "state\n"), 0) << g.err.str();
        return g.LastState();
    }
    nlohmann::json Offer(const std::string& script = "") {
        return State(script)["screens"]["continue"];
    }

    // Holes on every cell with x + y even, and (1, 0) beside (0, 0): the first tray's leading
    // domino fits only there, and once it lands no piece of two cells or more fits anywhere,
    // and no line is full.
    void LeaveRoomForTheLastDomino() {
        ASSERT_EQ(tray().GetBlock(0)->relativeGridCoordinates(),
                  (std::vector<GridCoordinate>{{0, 0}, {1, 0}}));
        const GridElementTypeData& wood =
            *g.game().gridElementTypeConfigures().GetDataByType(GridElementType::Wood);
        for (int x = 0; x < 10; ++x)
            for (int y = 0; y < 10; ++y)
                if ((x + y) % 2 == 1 && !(x == 1 && y == 0))
                    board().GetElement(x, y)->FillWithData(wood);
        for (int slot = 1; slot < 3; ++slot)
            ASSERT_GT(tray().GetBlock(slot)->relativeGridCoordinates().size(), 1u);
    }
    // Drops the domino on (0, 0) and runs on until the offer shows, or the game is lost.
    void DropTheLastDomino() {
        const engine::BoxCollider2D* area = engine::BoxCollider2D::FindByTag(
            engine::SceneManager::Active(), Tags::SELECTION_AREAS[0]);
        ASSERT_NE(area, nullptr);
        FingerDriver finger(7, tray(), 0, board().GetElement(0, 0)->WorldPosition(),
                            FingerDriver::UNBOUNDED_STEP);
        finger.Press(area->WorldCenter());
        g.Frame();
        FingerDriver::Progress progress = FingerDriver::Progress::Moved;
        for (int i = 0; i < 200 && progress != FingerDriver::Progress::Arrived; ++i) {
            progress = finger.Next();
            ASSERT_NE(progress, FingerDriver::Progress::Lost);
            g.Frame();
        }
        ASSERT_EQ(progress, FingerDriver::Progress::Arrived);
        finger.Release();
        for (int i = 0; i < 120 && !offer().IsVisible() && g.game().state() == GameState::Playing;
             ++i)
            g.Frame();
        ASSERT_TRUE(Filled(0, 0) && Filled(1, 0)) << "the domino landed";
    }
    // Board saved with no room for the stored tray, then a quit and a start on it.
    void ResumeWithNoRoom() {
        LeaveRoomForTheLastDomino();
        board().GetElement(1, 0)->FillWithData(
            *g.game().gridElementTypeConfigures().GetDataByType(GridElementType::Wood));
        ASSERT_FALSE(g.game().CheckAvailableSpaceForBlocks());
        // Without an offer the loss comes in the very frame play begins.
        ASSERT_EQ(g.Script(std::string("focus lost\nrestart\nuntil-state ") +
                           (videoReady ? "Playing" : "Lose") + "\nframes 1\n"),
                  0)
            << g.err.str();
    }
};

// The screen alone, shown straight on a game in play, with no video to show.
struct ContinueScreen : ContinueOffer {
    ContinueScreen() : ContinueOffer(false) {}
    std::vector<bool> answers;
    void ShowOffer(int score = 120) {
        offer().Show(score, [this](bool rewarded) { answers.push_back(rewarded); });
    }
};

TEST_F(ContinueScreen, CountsDownFromEightAndAnswersNoWhenTimeRunsOut) {
    Offer();
    ShowOffer(1234);
    const auto state = State();
    EXPECT_EQ(Count(state["sounds"], "PlayTickTimer"), 1);
    const auto shown = state["screens"]["continue"];
    EXPECT_TRUE(shown["visible"]);
    EXPECT_EQ(shown["scoreText"], "Score 1234");
    EXPECT_EQ(shown["timeText"], "8");
    EXPECT_TRUE(TickLooping());
    for (int second = 1; second < GUIContinue::WAITING_DURATION; ++second) {
        g.Frames(60);
        EXPECT_EQ(Offer()["timeText"], std::to_string(8 - second)) << "after " << second << " s";
        EXPECT_TRUE(answers.empty());
    }
    g.Frames(60);
    EXPECT_EQ(answers, std::vector<bool>{false});
    const auto expired = State();
    EXPECT_EQ(expired["screens"]["continue"]["timeText"], "0");
    EXPECT_FALSE(expired["screens"]["continue"]["visible"]);
    EXPECT_EQ(Count(expired["sounds"], "PlayTickTimer"), 0) << "one tick loop, not one a second";
    EXPECT_FALSE(TickLooping());
    EXPECT_FALSE(offer().IsCounting());
}

// The back key's panel pauses the game: the countdown holds under it, and goes on once it is gone.
TEST_F(ContinueScreen, TheQuitPanelHoldsTheCountdownWhereItStoodUntilItCloses) {
    ShowOffer();
    g.Frames(2 * 60);
    const auto held = State("key Escape\nseconds 10\n");
    EXPECT_EQ(held["screens"]["quit"]["state"], "SHOWING");
    EXPECT_EQ(held["screens"]["continue"]["timeText"], "6");
    EXPECT_TRUE(held["screens"]["continue"]["visible"]);
    EXPECT_TRUE(answers.empty());
    // Closing takes the panel a second; the six seconds left start once it has gone.
    EXPECT_EQ(Offer("key Escape\nseconds 1\n")["timeText"], "6");
    g.Frames(5 * 60 + 30);
    EXPECT_TRUE(answers.empty());
    g.Frames(60);
    EXPECT_EQ(answers, std::vector<bool>{false});
}

TEST_F(ContinueScreen, DecliningAtFiveSecondsAnswersNoAtOnceAndNeverAgain) {
    ShowOffer();
    g.Frames(5 * 60);
    ASSERT_EQ(Offer()["timeText"], "3");
    ASSERT_EQ(g.Script("click NoThanksButton\n"), 0) << g.err.str();
    EXPECT_EQ(answers, std::vector<bool>{false});
    EXPECT_FALSE(offer().IsVisible());
    EXPECT_FALSE(TickLooping());
    // Nothing more comes: not the countdown, not another press, not a late reward.
    offer().NoThanks();
    offer().HandleOnWatchVideoReward(true);
    g.Frames(6 * 60);
    EXPECT_EQ(answers, std::vector<bool>{false});
    EXPECT_EQ(Offer()["timeText"], "3");
}

TEST_F(ContinueScreen, WatchingWithNoVideoToShowKeepsTheOfferCounting) {
    ShowOffer();
    g.Frames(2 * 60);
    ASSERT_EQ(g.Script("click WatchVideoButton\n"), 0) << g.err.str();
    EXPECT_TRUE(answers.empty());
    EXPECT_TRUE(offer().IsVisible());
    EXPECT_TRUE(TickLooping());
    g.Frames(6 * 60);
    EXPECT_EQ(answers, std::vector<bool>{false});
}

TEST_F(ContinueScreen, ARewardAfterTheCountdownRanOutChangesNothing) {
    ShowOffer();
    g.Frames(8 * 60 + 1);
    ASSERT_EQ(answers, std::vector<bool>{false});
    // A one-shot on the source that carried the tick: a late reward must not cut it.
    g.sound().PlayTickTimer();
    offer().HandleOnWatchVideoReward(true);
    EXPECT_EQ(answers, std::vector<bool>{false});
    EXPECT_TRUE(TickLooping());
    g.sound().StopTickTimer();
}

TEST_F(ContinueScreen, AWatchedVideoAnswersYesOnce) {
    ShowOffer();
    g.Frames(3 * 60);
    offer().HandleOnWatchVideoReward(true);
    EXPECT_EQ(answers, std::vector<bool>{true});
    EXPECT_FALSE(offer().IsVisible());
    EXPECT_FALSE(TickLooping());
    g.Frames(6 * 60);
    EXPECT_EQ(answers, std::vector<bool>{true});
}

TEST_F(ContinueOffer, ADropThatLeavesNoRoomOffersToContinueWithTouchOff) {
    LeaveRoomForTheLastDomino();
    DropTheLastDomino();
    const auto asked = State();
    EXPECT_TRUE(asked["screens"]["continue"]["visible"]);
    EXPECT_EQ(asked["screens"]["continue"]["scoreText"],
              "Score " + std::to_string(asked["score"].get<int>()));
    EXPECT_EQ(asked["state"], "Playing");
    EXPECT_TRUE(asked["placing"]);
    EXPECT_FALSE(asked["input"]["canTouch"]);
    // The offer's shadow keeps the header's pause button, and a replay under it, out of reach.
    EXPECT_EQ(g.Script("click PauseButton\n"), 2);
}

TEST_F(ContinueOffer, AcceptingDealsThreeOneCellStarPiecesAndPlayGoesOn) {
    LeaveRoomForTheLastDomino();
    DropTheLastDomino();
    ASSERT_TRUE(offer().IsVisible());
    // The video goes up over the offer, which waits behind it; watched, it answers yes.
    const auto watching = State("click WatchVideoButton\nseconds 3\n");
    EXPECT_EQ(watching["ads"]["onScreen"], "rewarded");
    EXPECT_EQ(watching["screens"]["continue"]["timeText"], "8");
    const auto after = State("ads watch\nframes 2\n");
    EXPECT_EQ(after["state"], "Playing");
    EXPECT_FALSE(after["placing"]);
    EXPECT_TRUE(after["input"]["canTouch"]);
    EXPECT_FALSE(after["screens"]["continue"]["visible"]);
    for (const auto& slot : after["tray"]) {
        ASSERT_FALSE(slot.is_null());
        EXPECT_EQ(slot["cells"], nlohmann::json::parse("[[0,0]]"));
        EXPECT_EQ(slot["stars"], nlohmann::json::parse("[[0,0]]"));
        EXPECT_TRUE(slot["active"]) << "shown as fitting";
    }
    // And they go down: the first lands on a hole with its star.
    ASSERT_EQ(g.Script("drag 0 2 0\n"), 0) << g.err.str();
    EXPECT_TRUE(Filled(2, 0));
    EXPECT_TRUE(board().GetElement(2, 0)->containStar());
    EXPECT_EQ(g.game().state(), GameState::Playing);
}

// Declined (true) or left to run out (false).
struct NoContinue : ContinueOffer, ::testing::WithParamInterface<bool> {};

TEST_P(NoContinue, LosesTheGameAndShowsTheGameOverScreen) {
    LeaveRoomForTheLastDomino();
    DropTheLastDomino();
    ASSERT_TRUE(offer().IsVisible());
    if (GetParam())
        ASSERT_EQ(g.Script("click NoThanksButton\nframes 1\n"), 0) << g.err.str();
    else
        g.Frames(8 * 60 + 1);
    const auto lost = State();
    EXPECT_EQ(lost["state"], "Lose");
    EXPECT_FALSE(lost["input"]["canTouch"]);
    EXPECT_TRUE(lost["input"]["eventSystem"]);
    EXPECT_FALSE(lost["screens"]["continue"]["visible"]);
    EXPECT_TRUE(State("seconds 12\n")["screens"]["gameOver"]["visible"]);
}

INSTANTIATE_TEST_SUITE_P(DeclinedOrRanOut, NoContinue, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Declined" : "RanOut"; });

struct ContinueOfferWithoutVideo : ContinueOffer {
    ContinueOfferWithoutVideo() : ContinueOffer(false) {}
};

TEST_F(ContinueOfferWithoutVideo, ADropThatLeavesNoRoomLosesAtOnce) {
    LeaveRoomForTheLastDomino();
    DropTheLastDomino();
    const auto lost = State();
    EXPECT_EQ(lost["state"], "Lose");
    EXPECT_FALSE(lost["screens"]["continue"]["visible"]);
    EXPECT_EQ(Count(lost["sounds"], "PlayTickTimer"), 0);
}

// A start on a saved game with no room, whether it was saved at the end of a drop or with the
// offer (or its video) on screen, takes the road the drop would have taken.
TEST_F(ContinueOffer, AGameResumedWithNoRoomOffersToContinueWhenAVideoIsReady) {
    ResumeWithNoRoom();
    const auto asked = State();
    EXPECT_EQ(asked["state"], "Playing");
    EXPECT_TRUE(asked["screens"]["continue"]["visible"]);
    EXPECT_FALSE(asked["input"]["canTouch"]);
    offer().HandleOnWatchVideoReward(true);
    const auto after = State("frames 2\n");
    EXPECT_TRUE(after["input"]["canTouch"]);
    EXPECT_EQ(after["tray"][0]["cells"], nlohmann::json::parse("[[0,0]]"));
}

TEST_F(ContinueOffer, AGameResumedWithNoRoomAndNoVideoIsLost) {
    SetVideoReady(false);
    ResumeWithNoRoom();
    EXPECT_FALSE(offer().IsVisible());
    EXPECT_EQ(g.game().state(), GameState::Lose);
    EXPECT_TRUE(State("seconds 12\n")["screens"]["gameOver"]["visible"]);
}

// With a video ready again on the next start (true) or not (false).
struct QuitDuringTheOffer : ContinueOffer, ::testing::WithParamInterface<bool> {};

TEST_P(QuitDuringTheOffer, ComesBackToTheOfferOrTheLossNeverToAStuckBoard) {
    LeaveRoomForTheLastDomino();
    DropTheLastDomino();
    ASSERT_TRUE(offer().IsVisible());
    const auto board = State()["board"];
    g.Frames(3 * 60);  // the player may have been watching the video
    SetVideoReady(GetParam());
    ASSERT_EQ(g.Script(std::string("focus lost\nrestart\nuntil-state ") +
                       (GetParam() ? "Playing" : "Lose") + "\nframes 1\n"),
              0)
        << g.err.str();
    const auto back = State();
    EXPECT_EQ(back["board"], board) << "the board as the drop left it";
    if (GetParam()) {
        EXPECT_TRUE(back["screens"]["continue"]["visible"]);
        EXPECT_EQ(back["screens"]["continue"]["timeText"], "8") << "a fresh countdown";
        EXPECT_EQ(back["state"], "Playing");
        EXPECT_FALSE(back["input"]["canTouch"]);
        // Once the start's fade has gone, the answer is the player's.
        ASSERT_EQ(g.Script("seconds 1\nclick NoThanksButton\nframes 1\n"), 0) << g.err.str();
        EXPECT_EQ(g.game().state(), GameState::Lose);
    } else {
        EXPECT_FALSE(back["screens"]["continue"]["visible"]);
        EXPECT_EQ(back["state"], "Lose");
    }
}

INSTANTIATE_TEST_SUITE_P(VideoReadyOrNot, QuitDuringTheOffer, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Ready" : "NotReady"; });

}  // namespace
