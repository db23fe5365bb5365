/*
 * Drives the offer of a rewarded video through the running game: a press on a booster's buy
 * control opens it, its buttons start a video or close it, and only a video watched to the end
 * adds a booster. Scripts do the pressing and advance time, while the checks read both the JSON
 * snapshot and the live components. The fixture decides beforehand whether a video can be had.
 * Further groups check each booster's message and demonstration, and that presses on the controls
 * under the open offer do not reach them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>

#include "boosters/BoosterController.h"
#include "boosters/ButtonBooster.h"
#include "engine/Animator.h"
#include "engine/BoxCollider2D.h"
#include "engine/Camera.h"
#include "engine/CanvasGroup.h"
#include "engine/EventSystem.h"
#include "engine/Node.h"
#include "engine/TextRenderer.h"
#include "game/PlayerInput.h"
#include "screens/GUIRewardedVideoPopup.h"
#include "support/GameFixture.h"

namespace {

int Count(const nlohmann::json& sounds, const std::string& name) {
    return static_cast<int>(std::count(sounds.begin(), sounds.end(), name));
}

constexpr const char* kBombMessage = "Watch a video to get a Bomb Bonus!";

// The whole game in play, with the house ad network filling rewarded videos as told.
struct RewardedOffer : ::testing::Test {
    GameFixture g;

    // The word goes straight into the ads command, which runs first, so the network already
    // behaves that way when the game starts. The last second gives a video time to load.
    explicit RewardedOffer(const std::string& videos = "ready") {
        EXPECT_EQ(g.Script("ads rewarded " + videos +
                           "\nprefs-set prefs_shown_tutorial int 1\nuntil-state Playing\n"
                           "seconds 1\n"),
                  0)
            << g.err.str();
    }

    BoosterController& boosters() { return g.game().pBoosterController(); }
    GUIRewardedVideoPopup& popup() { return *boosters().rewardedVideoPopup(); }
    engine::Animator& demo() { return *popup()._animator; }
    ButtonBooster& bombButton() { return *boosters()._boosterBombButton; }
    // Looks at the whole chain of parents, so a demonstration under a hidden popup does not count
    // as shown. A name that is not found counts as not shown.
    bool DemoShown(const char* name) {
        const engine::Node* group = popup().GetNode().FindDeep(name);
        return group && group->ActiveInHierarchy();
    }
    nlohmann::json State(const std::string& script = "") {
        EXPECT_EQ(g.Script(script + "state\n"), 0) << g.err.str();
        return g.LastState();
    }
    nlohmann::json Offer(const std::string& script = "") {
        return State(script)["screens"]["rewardedOffer"];
    }
    // The offer of one more bomb, fully shown.
    void OpenBombOffer() {
        // Half a second lets the offer fade in, so a later click finds its buttons ready.
        const auto opened = State("press-tag \"Buy Bomb\"\nseconds 0.5\n");
        ASSERT_TRUE(opened["screens"]["rewardedOffer"]["visible"]);
        ASSERT_EQ(opened["screens"]["rewardedOffer"]["message"], kBombMessage);
    }
};

TEST_F(RewardedOffer, ABombVideoWatchedToItsEndGrantsOneStoredBombAndTheOfferFadesOut) {
    // The flash must be off beforehand, or finding it on after the reward would prove nothing.
    ASSERT_EQ(bombButton()._receivedEffect->ActiveSelf(), false);
    OpenBombOffer();
    EXPECT_EQ(demo().CurrentState(), "rewards_tutorial_bomb");
    const auto watching = State("click OfferWatchButton\nseconds 1\n");
    EXPECT_EQ(Count(watching["sounds"], "PlayClick"), 1);
    EXPECT_EQ(watching["ads"]["onScreen"], "rewarded");
    // The offer waits behind the video, and nothing is granted before its end.
    EXPECT_TRUE(watching["screens"]["rewardedOffer"]["visible"]);
    EXPECT_EQ(boosters().bombRemainingCount(), BoosterController::DEFAULT_BOMB_COUNT);

    // One frame after the video ends, the count is already in the preferences, in the controller
    // and on the button's label.
    const auto rewarded = State("ads watch\nframes 1\n");
    EXPECT_EQ(rewarded["prefs"]["prefs_bomb_count"], 2);
    EXPECT_EQ(boosters().bombRemainingCount(), 2);
    EXPECT_EQ(bombButton()._rotateCountText->text, "2");
    EXPECT_EQ(Count(rewarded["sounds"], "PlayGotSpin"), 1);
    EXPECT_TRUE(bombButton()._receivedEffect->ActiveSelf());

    // A fade, not a cut: halfway through it the offer is still there, and fainter.
    g.Frames(6);
    EXPECT_TRUE(popup().IsVisible());
    // The alpha lies strictly between the ends, which holds only in the middle of a fade.
    const float alpha = popup().m_ContainerCanvasGroup->alpha;
    EXPECT_GT(alpha, 0.f);
    EXPECT_LT(alpha, 1.f);
    EXPECT_FALSE(Offer("seconds 0.2\n")["visible"]);
    EXPECT_FALSE(demo().IsPlaying()) << "nothing keeps animating under a hidden offer";

    // The arrival's flash lasts a second and a half from the reward.
    g.Frames(60);
    // Frames since the reward: 1 + 6 + 12 + 60 = 79, or about 1.32 s, so the flash is still on.
    // The next 24 make it 103, or about 1.72 s, so its end at 1.5 s lies between the two checks.
    EXPECT_TRUE(bombButton()._receivedEffect->ActiveSelf());
    g.Frames(24);
    EXPECT_FALSE(bombButton()._receivedEffect->ActiveSelf());

    // Kept for the next start.
    ASSERT_EQ(g.Script("focus lost\nrestart\nuntil-state Playing\n"), 0) << g.err.str();
    // After the restart the count comes from the store and not from memory.
    EXPECT_EQ(boosters().bombRemainingCount(), 2);
}

TEST_F(RewardedOffer, AVideoClosedEarlyGrantsNothingAndTheOfferStaysForAnotherTry) {
    OpenBombOffer();
    ASSERT_EQ(State("click OfferWatchButton\nseconds 1\n")["ads"]["onScreen"], "rewarded");
    const auto closed = State("ads close\nseconds 1\n");
    EXPECT_EQ(closed["ads"]["onScreen"], nullptr);
    EXPECT_TRUE(closed["screens"]["rewardedOffer"]["visible"]);
    // The key is missing altogether, so closing the video early has not written even the old
    // count.
    EXPECT_FALSE(closed["prefs"].contains("prefs_bomb_count"));
    EXPECT_EQ(Count(closed["sounds"], "PlayGotSpin"), 0);
    EXPECT_FALSE(bombButton()._receivedEffect->ActiveSelf());
    // Declined at last: still nothing.
    const auto declined = State("click OfferCloseButton\nseconds 0.5\n");
    EXPECT_EQ(Count(declined["sounds"], "PlayClick"), 1);
    EXPECT_FALSE(declined["screens"]["rewardedOffer"]["visible"]);
    EXPECT_EQ(boosters().bombRemainingCount(), BoosterController::DEFAULT_BOMB_COUNT);
}

// No video to show: none loaded, or every load failing.
struct RewardedOfferWithoutVideo : RewardedOffer, ::testing::WithParamInterface<const char*> {
    // GetParam is static and its value is set before the fixture is made, so it can be passed to
    // the base constructor here.
    RewardedOfferWithoutVideo() : RewardedOffer(GetParam()) {}
};

TEST_P(RewardedOfferWithoutVideo, WatchOnlyClicksAndTheOfferStaysOpen) {
    OpenBombOffer();
    const auto after = State("click OfferWatchButton\nseconds 3\n");
    // The list is compared whole: a reward sound or a second click would fail it.
    EXPECT_EQ(after["sounds"], nlohmann::json::array({"PlayClick"}));
    EXPECT_EQ(after["ads"]["onScreen"], nullptr);
    EXPECT_TRUE(after["screens"]["rewardedOffer"]["visible"]);
    EXPECT_EQ(after["screens"]["rewardedOffer"]["message"], kBombMessage);
    EXPECT_FALSE(after["prefs"].contains("prefs_bomb_count"));
    EXPECT_EQ(boosters().bombRemainingCount(), BoosterController::DEFAULT_BOMB_COUNT);
    EXPECT_FALSE(bombButton()._receivedEffect->ActiveSelf());
}

INSTANTIATE_TEST_SUITE_P(EmptyOrFailing, RewardedOfferWithoutVideo,
                         ::testing::Values("empty", "fail"),
                         [](const auto& info) { return std::string(info.param); });

// What one buy control should bring up: the words, the animator state and the node of the
// demonstration. The node's name also serves as the test's name.
struct OfferLook {
    const char* buyTag;
    const char* message;
    const char* state;
    const char* demo;
};

constexpr OfferLook kLooks[] = {
    {"Buy Rotate", "Watch a video to get a Spin Bonus!", "rewards_tutorial_idle", "SpinDemo"},
    {"Buy Switch", "Watch a video to get a Switch Bonus!", "rewards_tutorial_switch", "SwitchDemo"},
    {"Buy Bomb", kBombMessage, "rewards_tutorial_bomb", "BombDemo"},
};

void PrintTo(const OfferLook& look, std::ostream* os) {
    *os << look.demo;
}

struct EachOffer : RewardedOffer, ::testing::WithParamInterface<OfferLook> {};

TEST_P(EachOffer, SaysWhatItGivesAndShowsItsOwnDemonstrationForAsLongAsItIsUp) {
    const OfferLook& look = GetParam();
    const auto offer = Offer(std::string("press-tag \"") + look.buyTag + "\"\nseconds 0.5\n");
    EXPECT_TRUE(offer["visible"]);
    EXPECT_EQ(offer["message"], look.message);
    EXPECT_EQ(demo().CurrentState(), look.state);
    // Goes through all three demonstrations and expects the one that belongs to this offer to be
    // shown and the other two hidden.
    for (const OfferLook& other : kLooks)
        EXPECT_EQ(DemoShown(other.demo), std::string(other.demo) == look.demo) << other.demo;
    // Well past the length of any one run of a demonstration.
    g.Frames(12 * 60);
    EXPECT_TRUE(demo().IsPlaying());
    // Still one play after more than 12 s, so the state loops by itself and is not started again
    // from outside.
    EXPECT_EQ(demo().PlayCount(look.state), 1);
    EXPECT_TRUE(DemoShown(look.demo));
}

INSTANTIATE_TEST_SUITE_P(Boosters, EachOffer, ::testing::ValuesIn(kLooks),
                         [](const auto& info) { return std::string(info.param.demo); });

TEST_F(RewardedOffer, ASwitchOfferAfterARotateOneChangesTheMessageAndTheDemonstration) {
    // The 1.3 s wait stops the demonstration partway through, with its piece turned.
    ASSERT_EQ(Offer("press-tag \"Buy Rotate\"\nseconds 1.3\n")["message"],
              "Watch a video to get a Spin Bonus!");
    ASSERT_TRUE(DemoShown("SpinDemo"));
    const auto closed = Offer("click OfferCloseButton\nseconds 0.5\n");
    ASSERT_FALSE(closed["visible"]);
    const engine::Node* piece = popup().GetNode().FindDeep("SpinDemo")->Find("Piece");
    ASSERT_NE(piece, nullptr);
    // A piece closed at rotation 0 would make the last check pass without any reset.
    ASSERT_NE(piece->localRotation, 0.f) << "closed with the piece turned";
    const auto next = Offer("press-tag \"Buy Switch\"\nseconds 0.5\n");
    EXPECT_TRUE(next["visible"]);
    EXPECT_EQ(next["message"], "Watch a video to get a Switch Bonus!");
    EXPECT_EQ(demo().CurrentState(), "rewards_tutorial_switch");
    EXPECT_TRUE(demo().IsPlaying());
    EXPECT_FALSE(DemoShown("SpinDemo"));
    EXPECT_TRUE(DemoShown("SwitchDemo"));
    // The rotate offer again shows its piece as it starts, not as it was left.
    ASSERT_EQ(g.Script("click OfferCloseButton\nseconds 0.5\npress-tag \"Buy Rotate\"\n"), 0)
        << g.err.str();
    EXPECT_TRUE(DemoShown("SpinDemo"));
    EXPECT_FALSE(DemoShown("SwitchDemo"));
    // Read right after the press, with no time for the animation to bring the piece back. Opening
    // the offer has to set the rotation itself.
    EXPECT_EQ(piece->localRotation, 0.f);
}

// A press on each of the controls in play, which shows in the snapshot once the offer is gone.
struct UnderTheOffer : RewardedOffer, ::testing::WithParamInterface<const char*> {
    // A press on the control where only the offer's shade lies over it: its middle, or else a
    // point nearby, for a press on one of the offer's buttons is that button's.
    std::string PressOnTheShade(const engine::BoxCollider2D& control) {
        // Tries the middle of the control first and then points 0.3 world units away, and takes
        // the first that suits.
        const engine::Vec2 middle = control.WorldCenter();
        for (engine::Vec2 d : {engine::Vec2{0, 0},
                               {-0.3f, 0},
                               {0.3f, 0},
                               {0, -0.3f},
                               {0, 0.3f},
                               {-0.3f, -0.3f},
                               {0.3f, -0.3f}}) {
            const engine::Vec2 at = middle + d;
            // A point is passed over if another collider is hit there or if a button of the
            // interface covers its place on the screen. The first test uses world coordinates and
            // the second needs pixels, hence the conversion by the camera.
            if (engine::BoxCollider2D::OverlapPoint(engine::SceneManager::Active(), at) !=
                    &control ||
                engine::EventSystem::ButtonAt(*engine::SceneManager::Active(),
                                              engine::Camera::MainOf(engine::SceneManager::Active())
                                                  ->WorldToScreenPoint({at.x, at.y, 0})) != nullptr)
                continue;
            return "touch-down " + std::to_string(at.x) + " " + std::to_string(at.y) +
                   "\ntouch-up\nseconds 0.5\n";
        }
        // ADD_FAILURE does not leave the function. The empty string tells the caller, whose ASSERT
        // then ends the test.
        ADD_FAILURE() << "the offer's buttons cover " << GetParam();
        return "";
    }
};

TEST_P(UnderTheOffer, APressReachesNothingWhileTheOfferShowsAndLandsOnceItIsGone) {
    OpenBombOffer();
    const engine::BoxCollider2D* control =
        engine::BoxCollider2D::FindByTag(engine::SceneManager::Active(), GetParam());
    ASSERT_NE(control, nullptr);
    // Worked out while the offer is up, and used again unchanged once it is gone, so both presses
    // hit the same spot.
    const std::string press = PressOnTheShade(*control);
    ASSERT_FALSE(press.empty());
    // The snapshot without what changes with time alone.
    auto still = [](nlohmann::json state) {
        // These four differ between any two snapshots with time between them, so they are taken
        // out before comparing. Sounds are checked on their own.
        for (const char* moving : {"frame", "time", "sounds", "log"})
            state.erase(moving);
        return state;
    };
    const auto before = State();
    const auto after = State(press);
    EXPECT_TRUE(after["sounds"].empty()) << after["sounds"];
    // Apart from those fields, the whole snapshot must be the same, so any effect on board, tray
    // or boosters shows up here.
    EXPECT_EQ(still(after), still(before));
    EXPECT_EQ(demo().CurrentState(), "rewards_tutorial_bomb");
    // Also looks at the controller and the input directly, for a mode switched on or a piece
    // picked up.
    EXPECT_FALSE(boosters().enabledRotate());
    EXPECT_FALSE(boosters().enabledBomb());
    EXPECT_FALSE(g.game().input().hasSelected());

    // The offer's own buttons still answer, and then the same press lands: a sound, or a change.
    const auto gone = State("click OfferCloseButton\nseconds 0.5\n");
    const auto landed = State(press);
    // The controls answer in different ways, so either a sound or a changed snapshot counts. The
    // baseline is taken after the offer has closed, so its closing is not mistaken for an answer.
    EXPECT_TRUE(!landed["sounds"].empty() || still(landed) != still(gone));
}

INSTANTIATE_TEST_SUITE_P(PlayControls, UnderTheOffer,
                         ::testing::Values("Selection Area 1", "Selection Area 3", "Use Rotate",
                                           "Use Switch", "Buy Rotate", "Buy Switch", "Chest"),
                         [](const auto& info) {
                             std::string name = info.param;
                             // Spaces are not allowed in test names, so "Use Rotate" becomes
                             // UseRotate.
                             std::erase(name, ' ');
                             return name;
                         });

// The text is filled in while the bubble is still hidden. The press on the chest only has to make
// it visible.
TEST_F(RewardedOffer, TheChestsBubbleShowsWhatTheNextChestHolds) {
    const auto closed = State()["screens"]["chestPopup"];
    EXPECT_FALSE(closed["visible"]);
    EXPECT_EQ(closed["text"], "x1");
    EXPECT_TRUE(State("press-tag Chest\nseconds 0.5\n")["screens"]["chestPopup"]["visible"]);
}

}  // namespace
