#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "FakeAdNetwork.h"
#include "ads/AdUnitIds.h"
#include "ads/AdsController.h"
#include "ads/LocalAdNetwork.h"
#include "foundation/Logger.h"
#include "support/TestWorld.h"

namespace {

using Lines = std::vector<std::string>;

// Members are destroyed in reverse order, so the network would go before the world whose
// controller points at it; the destructor therefore resets the scene first.
struct AdsControllerTest : ::testing::Test {
    TestWorld world;
    FakeAdNetwork network;
    AdsController* ads = nullptr;

    AdsControllerTest() {
        Logger::SetCapture(true);
        ads = &world.Root().AddChild("AdsController").AddComponent<AdsController>();
        // Set before any frame runs, since the controller makes its first requests on the network
        // in that frame.
        ads->m_Network = &network;
    }
    ~AdsControllerTest() override {
        // The scene goes while capture is still on, so lines logged during teardown are caught and
        // then thrown away instead of reaching the next test.
        world.scene.reset();
        Logger::SetCapture(false);
        Logger::TakeCapturedLines();
    }
    // The first frame starts the controller, which asks for all six ads.
    void Start() {
        world.Frame();
        // Drops the lines of the start itself, so that tests see only what their own events log.
        Logger::TakeCapturedLines();
    }
    // Reads the field at each call, so it gives the current id even after a video was replaced.
    AdId Rewarded(int n) const {
        return n == 1   ? ads->rewardBasedVideo
               : n == 2 ? ads->rewardBasedVideo2
                        : ads->rewardBasedVideo3;
    }
    // Counts 60 frames to the second, so 0.9 s is 54 frames; rounding keeps a product just under a
    // whole number from losing a frame.
    void FramesFor(double seconds) { world.Frames(static_cast<int>(std::lround(seconds * 60))); }
};

TEST_F(AdsControllerTest, AsksForOneBannerTwoInterstitialsAndThreeRewardedVideosAtStart) {
    Start();
    EXPECT_TRUE(network.initialized);
    EXPECT_EQ(network.Count(AdKind::Banner), 1);
    EXPECT_EQ(network.Count(AdKind::Interstitial), 2);
    EXPECT_EQ(network.Count(AdKind::Rewarded), 3);
    for (const auto& ad : network.ads)
        EXPECT_EQ(ad.loads, 1);
}

TEST_F(AdsControllerTest, AnEmptyIdentifierTakesTheFallbackOfItsKind) {
    ads->m_AndroidBannerId = "";
    ads->m_AndroidInterstitialId = "pub/inter-1";
    ads->m_AndroidInterstitial2Id = "";
    ads->m_AndroidRewardedId = "";
    ads->m_AndroidRewarded2Id = "pub/reward-2";
    ads->m_AndroidRewarded3Id = "";
    Start();
    // The list is in request order: banner, two interstitials, three rewarded videos. Mixing empty
    // and filled identifiers shows that each falls back on its own.
    EXPECT_EQ(network.UnitIds(),
              (Lines{AdUnitIds::FALLBACK_BANNER, "pub/inter-1", AdUnitIds::FALLBACK_INTERSTITIAL,
                     AdUnitIds::FALLBACK_REWARDED, "pub/reward-2", AdUnitIds::FALLBACK_REWARDED}));
}

// Which of the three is shown, and what is logged, for each set of loaded videos.
TEST_F(AdsControllerTest, ShowsTheFirstLoadedRewardedVideo) {
    struct Case {
        std::vector<int> loaded;
        int shown;
        Lines log;
    };
    const Case cases[] = {
        {{1, 2, 3}, 1, {"Show rewardBasedVideo"}},
        {{2, 3}, 2, {"Show rewardBasedVideo2", "rewardBasedVideo is not ready yet"}},
        {{3}, 3, {"Show rewardBasedVideo3", "rewardBasedVideo2 is not ready yet"}},
    };
    // Start isn't called here; each case makes the three requests itself.
    for (const Case& c : cases) {
        FakeAdNetwork fresh;
        // Assigned in place because the controller keeps a pointer to this object. The ids are
        // then zeroed, as they belonged to the network just replaced.
        network = fresh;
        ads->rewardBasedVideo = ads->rewardBasedVideo2 = ads->rewardBasedVideo3 = 0;
        ads->RequestRewardBasedVideo();
        ads->RequestRewardBasedVideo2();
        ads->RequestRewardBasedVideo3();
        for (int n : c.loaded)
            network.Loaded(Rewarded(n));
        Logger::TakeCapturedLines();
        EXPECT_TRUE(ads->CheckRewardBasedVideo());
        ads->ShowRewardBasedVideo([] {});
        // At most one "not ready" line is expected, for the video just before the one shown: with
        // only the third loaded, the second is named and the first is not.
        EXPECT_EQ(Logger::TakeCapturedLines(), c.log) << "shown " << c.shown;
        EXPECT_EQ(network.shown, (std::vector<AdId>{Rewarded(c.shown)}));
    }
}

TEST_F(AdsControllerTest, TheRewardComesOnTheEarnedEventNotAtTheShow) {
    Start();
    const AdId third = ads->rewardBasedVideo3;
    // Only the third video is loaded, so the show has to pass over the first two.
    network.Loaded(third);
    int rewards = 0;
    ads->ShowRewardBasedVideo([&] { ++rewards; });
    EXPECT_EQ(rewards, 0);
    network.Earn(third);
    EXPECT_EQ(rewards, 1);
    network.Close(third);
    // Closing after the reward must not pay a second time.
    EXPECT_EQ(rewards, 1);
    EXPECT_EQ(Logger::TakeCapturedLines(),
              (Lines{"Show rewardBasedVideo3", "rewardBasedVideo2 is not ready yet",
                     "HandleRewardBasedVideoRewarded3", "HandleRewardBasedVideoClosed3"}));
    EXPECT_NE(ads->rewardBasedVideo3, third);  // replaced once closed
}

TEST_F(AdsControllerTest, TheRewardRunsBeforeTheFirstVideoIsAskedForAgain) {
    Start();
    const AdId first = ads->rewardBasedVideo;
    network.Loaded(first);
    AdId whenRewarded = 0;
    // The callback notes the id current at the moment of the reward; equal to the old one, it
    // proves the replacement came afterwards.
    ads->ShowRewardBasedVideo([&] { whenRewarded = ads->rewardBasedVideo; });
    network.Earn(first);
    EXPECT_EQ(whenRewarded, first);
    EXPECT_NE(ads->rewardBasedVideo, first);
}

TEST_F(AdsControllerTest, NoRewardWhenNoneIsLoadedOrTheVideoIsClosedEarly) {
    Start();
    int rewards = 0;
    EXPECT_FALSE(ads->CheckRewardBasedVideo());
    ads->ShowRewardBasedVideo([&] { ++rewards; });
    // Unlike ShowInterstitial, a rewarded show with nothing loaded logs no line.
    EXPECT_TRUE(Logger::TakeCapturedLines().empty());
    EXPECT_TRUE(network.shown.empty());

    const AdId second = ads->rewardBasedVideo2;
    network.Loaded(second);
    ads->ShowRewardBasedVideo([&] { ++rewards; });
    // Closed without an earned event, so the waiting reward has to be dropped here.
    network.Close(second);
    // A late reward event of the closed video, or of its replacement, pays nothing either.
    network.Earn(second);
    network.Earn(ads->rewardBasedVideo2);
    EXPECT_EQ(rewards, 0);
}

TEST_F(AdsControllerTest, ShowsTheFirstLoadedInterstitialOrSaysNoneIsReady) {
    Start();
    ads->ShowInterstitial();
    EXPECT_EQ(Logger::TakeCapturedLines(), (Lines{"Interstitial is not ready yet"}));
    EXPECT_TRUE(network.shown.empty());

    // Only the second is loaded at first, so it is shown; the first gets its turn once it has
    // loaded too.
    network.Loaded(ads->interstitial2);
    const AdId second = ads->interstitial2;
    ads->ShowInterstitial();
    network.Loaded(ads->interstitial);
    const AdId first = ads->interstitial;
    ads->ShowInterstitial();
    EXPECT_EQ(network.shown, (std::vector<AdId>{second, first}));

    // Closed, it is destroyed and replaced by a fresh request.
    Logger::TakeCapturedLines();
    network.Close(first);
    // Ids count from 1 and the fake's list from 0, so id 1 is at ads[0].
    EXPECT_TRUE(network.ads[first - 1].destroyed);
    EXPECT_NE(ads->interstitial, first);
    EXPECT_EQ(Logger::TakeCapturedLines(), (Lines{"HandleInterstitialClosed event received"}));
}

TEST_F(AdsControllerTest, ABannerThatFailsToLoadIsDestroyedAndAskedForAfterTheDelay) {
    Start();
    const AdId banner = ads->bannerView;
    network.FailLoad(banner, "no fill");
    EXPECT_TRUE(network.ads[banner - 1].destroyed);
    EXPECT_EQ(Logger::TakeCapturedLines(),
              (Lines{"HandleFailedToReceiveAd event received with message: no fill"}));
    EXPECT_EQ(network.Count(AdKind::Banner), 1);  // not at once
    // Stops 0.1 s short of the delay, then steps 0.2 s across it, which pins the retry to a narrow
    // window without depending on the exact frame.
    FramesFor(AdsController::RETRY_FIRST_DELAY - 0.1);
    EXPECT_EQ(network.Count(AdKind::Banner), 1);
    FramesFor(0.2);
    EXPECT_EQ(network.Count(AdKind::Banner), 2);
    EXPECT_NE(ads->bannerView, banner);
    EXPECT_EQ(network.ads[ads->bannerView - 1].loads, 1);
}

// Every ad object backs off on its own; a failure inside the failure handler's own call (a
// network that fails at once) must not recurse either.
TEST_F(AdsControllerTest, FailedLoadsBackOffToTheMostAndStartAgainAfterASuccess) {
    struct Case {
        const char* name;
        // A pointer to the member, not an id, so each check reads the ad that is current after the
        // retries.
        AdId AdsController::*field;
    };
    const Case cases[] = {
        {"banner", &AdsController::bannerView},
        {"interstitial", &AdsController::interstitial},
        {"interstitial2", &AdsController::interstitial2},
        {"rewarded", &AdsController::rewardBasedVideo},
        {"rewarded2", &AdsController::rewardBasedVideo2},
        {"rewarded3", &AdsController::rewardBasedVideo3},
    };
    Start();
    for (const Case& c : cases) {
        // Fails the current ad, then checks that no new request exists 0.1 s before the expected
        // delay and that one does 0.1 s after it.
        auto retryAfter = [&](double expected) {
            const AdId failed = ads->*c.field;
            network.FailLoad(failed, "offline");
            FramesFor(expected - 0.1);
            // Until the retry the field may hold either the failed id or 0; both mean that no new
            // ad was requested.
            EXPECT_EQ(ads->*c.field == failed || ads->*c.field == 0, true)
                << c.name << " asked again before " << expected << " s";
            FramesFor(0.2);
            EXPECT_TRUE(ads->*c.field != failed && ads->*c.field != 0)
                << c.name << " not asked again after " << expected << " s";
        };
        // The wait doubles from 1 s to 64 s, and the second 64 shows that it stops growing there.
        for (double delay : {1, 2, 4, 8, 16, 32, 64, 64})
            retryAfter(delay);
        // One successful load resets the wait, so the next failures are retried after 1 s and 2 s,
        // not 64 s.
        network.Loaded(ads->*c.field);
        retryAfter(1);
        retryAfter(2);
        network.Loaded(ads->*c.field);
    }
}

// The first video, watched, is asked for again at its reward and again at its close: its close
// comes to an object already replaced, and must still be heard; then it goes, and so does the
// one asked for at the reward, whose load ending late is taken for nobody's.
TEST_F(AdsControllerTest, AReplacedVideoGoesOnceItHasSaidItsLast) {
    Start();
    const AdId watched = ads->rewardBasedVideo;
    network.Loaded(watched);
    ads->ShowRewardBasedVideo([] {});
    network.Earn(watched);
    const AdId atReward = ads->rewardBasedVideo;
    ASSERT_NE(atReward, watched);
    EXPECT_FALSE(network.ads[watched - 1].destroyed) << "its close is still to come";
    network.Close(watched);
    EXPECT_TRUE(network.ads[watched - 1].destroyed);
    EXPECT_NE(ads->rewardBasedVideo, atReward) << "asked for again at the close";
    EXPECT_TRUE(network.ads[atReward - 1].destroyed);

    Logger::TakeCapturedLines();
    const int made = static_cast<int>(network.ads.size());
    network.FailLoad(atReward, "late");
    FramesFor(AdsController::RETRY_MAX_DELAY);
    EXPECT_TRUE(Logger::TakeCapturedLines().empty());
    EXPECT_EQ(static_cast<int>(network.ads.size()), made) << "nothing asked for in its name";
    EXPECT_EQ(network.Live(), 6);
}

// However many videos are watched, closed early, fail to show or fail to load, the network
// keeps the six ads and at most the one watched video whose close is still to come.
TEST_F(AdsControllerTest, TheVideosKeptStayFewOverManyLoadsWatchesAndFailures) {
    Start();
    int most = 0;
    auto track = [&] { most = std::max(most, network.Live()); };
    int rewards = 0, watched = 0;
    for (int round = 0; round < 60; ++round) {
        for (int n = 1; n <= 3; ++n) {
            network.FailLoad(Rewarded(n), "offline");
            track();
            FramesFor(AdsController::RETRY_FIRST_DELAY + 0.1);
            track();
            const AdId video = Rewarded(n);
            network.Loaded(video);
            ads->ShowRewardBasedVideo([&] { ++rewards; });
            switch ((round + n) % 3) {
                case 0:
                    network.Earn(video);
                    ++watched;
                    track();
                    network.Close(video);
                    break;
                case 1:
                    network.Close(video);
                    break;
                default:
                    network.FailShow(video, "busy");
                    break;
            }
            track();
        }
    }
    EXPECT_EQ(rewards, watched);
    EXPECT_LE(most, 7);
    EXPECT_EQ(network.Live(), 6);
}

TEST_F(AdsControllerTest, EventsAfterTheControllerIsGoneReachNothing) {
    Start();
    const AdId interstitial = ads->interstitial, rewarded = ads->rewardBasedVideo;
    network.Loaded(rewarded);
    ads->ShowRewardBasedVideo([] { FAIL() << "rewarded after the scene went"; });
    Logger::TakeCapturedLines();
    // A network might keep the handlers and call them late.
    const AdEvents late = network.ads[rewarded - 1].events;
    world.scene.reset();
    EXPECT_TRUE(network.ads[interstitial - 1].destroyed);
    late.earnedReward();
    late.failedToLoad("late");
    EXPECT_TRUE(Logger::TakeCapturedLines().empty());
}

// The controller on the house network, whose events come from its ticks in its own order: a
// reward while the card is still up and the close after it, a show refused while another card
// is up, loads that fail for a while.
struct AdsOnTheHouseNetwork : ::testing::Test {
    TestWorld world;
    LocalAdNetwork network;
    AdsController* ads = nullptr;
    size_t most = 0;

    AdsOnTheHouseNetwork() {
        Logger::SetCapture(true);
        ads = &world.Root().AddChild("AdsController").AddComponent<AdsController>();
        ads->m_Network = &network;
    }
    ~AdsOnTheHouseNetwork() override {
        world.scene.reset();
        Logger::SetCapture(false);
        Logger::TakeCapturedLines();
    }
    void Run(double seconds) {
        for (long i = std::lround(seconds * 60); i > 0; --i) {
            world.Frame();
            network.Tick(1.0 / 60, world.Input());
            most = std::max(most, network.AdCount());
        }
    }
};

TEST_F(AdsOnTheHouseNetwork, EndedVideosGoAndTheRewardsAreTheWatchedOnes) {
    int rewards = 0, watched = 0;
    auto show = [&] {
        ads->ShowRewardBasedVideo([&] { ++rewards; });
        return network.OnScreen().has_value();
    };
    Run(1);
    for (int round = 0; round < 30; ++round) {
        if (round % 5 == 4) {
            network.SetFill(AdKind::Rewarded, AdFill::Fail);
            Run(3);
            network.SetFill(AdKind::Rewarded, AdFill::Ready);
            Run(5);  // past the longest wait those failures reached
        }
        ASSERT_TRUE(show()) << round;
        switch (round % 3) {
            case 0:  // sat through, then closed
                Run(LocalAdNetwork::REWARDED_LENGTH + 0.1);
                network.CloseOnScreen();
                ++watched;
                break;
            case 1:
                network.WatchToEnd();
                ++watched;
                break;
            default:  // a second video asked for over the first is refused; the first closed early
                Run(1);
                show();
                network.CloseOnScreen();
                break;
        }
        Run(0.1);
        // The first video is loading again: the next of the three plays.
        ASSERT_TRUE(show()) << round;
        network.WatchToEnd();
        ++watched;
        Run(LocalAdNetwork::LOAD_DELAY + 0.1);
    }
    EXPECT_EQ(rewards, watched);
    EXPECT_LE(most, 7u) << "six ads and one watched video still to close";
    EXPECT_EQ(network.AdCount(), 6u);
}

}  // namespace
