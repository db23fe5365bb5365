/*
 * Drives a LocalAdNetwork by hand, in ticks of a sixtieth of a second, and checks which events an
 * ad raises and in what order. Make subscribes handlers that append each event's name to one list,
 * and Take empties that list for comparison. CardLog takes the place of the screen and records
 * what the network asks it to draw. Calls such as Show only queue their events, so a test has to
 * tick before it looks for them.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "ads/AdPresenter.h"
#include "ads/LocalAdNetwork.h"
#include "engine/Input.h"

namespace {

using Lines = std::vector<std::string>;

// Card calls go into one ordered list, while the banner keeps just its latest visibility.
// Countdown updates are dropped, so the list holds nothing but shows and hides.
struct CardLog : AdPresenter {
    Lines calls;
    bool banner = false;
    void ShowCard(AdKind kind, AdReward) override {
        calls.push_back(kind == AdKind::Rewarded ? "card rewarded" : "card interstitial");
    }
    void SetCountdown(double) override {}
    void HideCard() override { calls.push_back("hide"); }
    void SetBannerVisible(bool visible) override { banner = visible; }
    // The close button is the left half of the screen.
    bool CloseButtonAt(engine::Vec2 screen) const override { return screen.x < 100; }
};

struct LocalAdNetworkTest : ::testing::Test {
    LocalAdNetwork network;
    engine::Input input;
    CardLog card;
    Lines events;

    LocalAdNetworkTest() { network.SetPresenter(&card); }
    // The ad comes back subscribed but not loaded; a test that wants it ready uses Loaded instead.
    AdId Make(AdKind kind) {
        const AdId ad = kind == AdKind::Banner ? network.CreateBanner("t/b", AdPosition::Bottom)
                        : kind == AdKind::Interstitial ? network.CreateInterstitial("t/i")
                                                       : network.CreateRewarded("t/r");
        AdEvents e;
        e.loaded = [this] { events.push_back("loaded"); };
        e.failedToLoad = [this](const std::string&) { events.push_back("failedToLoad"); };
        e.opening = [this] { events.push_back("opening"); };
        e.closed = [this] { events.push_back("closed"); };
        e.earnedReward = [this] { events.push_back("earnedReward"); };
        e.failedToShow = [this](const std::string&) { events.push_back("failedToShow"); };
        network.Subscribe(ad, std::move(e));
        return ad;
    }
    // Runs just past the load delay, then clears the events so that the next Take starts with
    // those of the show. It sets no fill and so relies on the one a new network starts with.
    AdId Loaded(AdKind kind) {
        const AdId ad = Make(kind);
        network.Load(ad, {});
        Run(LocalAdNetwork::LOAD_DELAY + 0.05);
        events.clear();
        return ad;
    }
    // Rounds up to whole ticks: 0.02 seconds takes two, about 0.033.
    void Run(double seconds) {
        for (double t = 0; t < seconds; t += 1.0 / 60)
            Tick();
    }
    // Input begins its frame before the network reads it, so a test puts its finger events in
    // before calling this.
    void Tick() {
        input.BeginFrame();
        network.Tick(1.0 / 60, input);
    }
    Lines Take() { return std::exchange(events, {}); }
};

TEST_F(LocalAdNetworkTest, ALoadEndsAfterTheDelayAsItsKindIsSet) {
    struct Case {
        AdFill fill;
        Lines after;
        bool loaded;
    };
    // An empty fill raises neither event, which sets it apart from a failed load.
    const Case cases[] = {
        {AdFill::Ready, {"loaded"}, true},
        {AdFill::Fail, {"failedToLoad"}, false},
        {AdFill::Empty, {}, false},
    };
    for (const Case& c : cases) {
        for (AdKind kind : {AdKind::Banner, AdKind::Interstitial, AdKind::Rewarded}) {
            network.SetFill(kind, c.fill);
            const AdId ad = Make(kind);
            network.Load(ad, {});
            // Stops three ticks short of the delay. Rounding up in Run adds less than one tick, so
            // the load is still pending here, and the next 0.1 seconds carry it past the end.
            Run(LocalAdNetwork::LOAD_DELAY - 0.05);
            EXPECT_TRUE(Take().empty());
            Run(0.1);
            EXPECT_EQ(Take(), c.after);
            EXPECT_EQ(network.IsLoaded(ad), c.loaded);
            // Keeps an ad of this round from adding events to the next.
            network.Destroy(ad);
        }
    }
}

TEST_F(LocalAdNetworkTest, AnEmptyLoadWaitsUntilTheNetworkHasAnAdAgain) {
    network.SetFill(AdKind::Rewarded, AdFill::Empty);
    const AdId ad = Make(AdKind::Rewarded);
    network.Load(ad, {});
    Run(3);
    EXPECT_FALSE(network.Busy());  // nothing to wait for: the window may sleep
    // The waiting load is answered on the very next tick, without a second delay or a new Load
    // call.
    network.SetFill(AdKind::Rewarded, AdFill::Ready);
    Tick();
    EXPECT_EQ(Take(), (Lines{"loaded"}));
}

TEST_F(LocalAdNetworkTest, ARewardedVideoPaysOnlyWhenWatchedToItsEnd) {
    const AdId early = Loaded(AdKind::Rewarded);
    network.Show(early);
    EXPECT_EQ(network.OnScreen(), AdKind::Rewarded);
    EXPECT_FALSE(network.IsLoaded(early));  // one show a load
    // Half a second short of the full length, so closing now must bring no earnedReward.
    Run(LocalAdNetwork::REWARDED_LENGTH - 0.5);
    EXPECT_TRUE(network.CloseOnScreen());
    Tick();
    EXPECT_EQ(Take(), (Lines{"opening", "closed"}));

    const AdId watched = Loaded(AdKind::Rewarded);
    network.Show(watched);
    // The reward comes as the video reaches its end, while the card is still up; closed follows
    // only after the close call below.
    Run(LocalAdNetwork::REWARDED_LENGTH + 0.1);
    EXPECT_EQ(Take(), (Lines{"opening", "earnedReward"}));
    EXPECT_TRUE(network.OnScreen());  // the card waits for its close button
    EXPECT_TRUE(network.CloseOnScreen());
    Tick();
    EXPECT_EQ(Take(), (Lines{"closed"}));

    const AdId skipped = Loaded(AdKind::Rewarded);
    network.Show(skipped);
    // Skips to the end and closes in one call, yet the reward must still come before closed.
    EXPECT_TRUE(network.WatchToEnd());
    Tick();
    EXPECT_EQ(Take(), (Lines{"opening", "earnedReward", "closed"}));
    EXPECT_FALSE(network.OnScreen());
    EXPECT_FALSE(network.WatchToEnd());
    EXPECT_EQ(card.calls,
              (Lines{"card rewarded", "hide", "card rewarded", "hide", "card rewarded", "hide"}));
}

TEST_F(LocalAdNetworkTest, AFingerLiftedOnTheCloseButtonClosesTheCard) {
    const AdId ad = Loaded(AdKind::Interstitial);
    network.Show(ad);
    // CardLog puts the close button at x below 100, so the touch at 300 misses it and the one at
    // 50 hits. Press and lift fall in separate ticks.
    for (float x : {300.f, 50.f}) {
        input.FingerDown(1, {x, 400});
        Tick();
        input.FingerUp(1, {x, 400});
        Tick();
    }
    EXPECT_EQ(Take(), (Lines{"opening", "closed"}));
    EXPECT_FALSE(network.OnScreen());
}

TEST_F(LocalAdNetworkTest, EventsComeFromTheTickNeverFromTheCall) {
    const AdId ad = Make(AdKind::Interstitial);
    network.Show(ad);  // not loaded
    EXPECT_TRUE(Take().empty());
    Tick();
    EXPECT_EQ(Take(), (Lines{"failedToShow"}));
    EXPECT_FALSE(network.OnScreen());

    // A destroyed ad says nothing more, even of what it raised before.
    const AdId gone = Loaded(AdKind::Interstitial);
    // The ad is destroyed before the tick that would have delivered its opening event, so that
    // event is dropped and the screen is free again.
    network.Show(gone);
    network.Destroy(gone);
    Tick();
    EXPECT_TRUE(Take().empty());
    EXPECT_FALSE(network.OnScreen());
}

TEST_F(LocalAdNetworkTest, TheBannerShowsOnceLoadedUntilHidden) {
    const AdId banner = Make(AdKind::Banner);
    network.Load(banner, {});
    EXPECT_FALSE(card.banner);
    // Loading alone brings the banner up, with no Show call. After that, Hide, Show and Destroy
    // reach the presenter at once, without a tick.
    Run(LocalAdNetwork::LOAD_DELAY + 0.05);
    EXPECT_TRUE(card.banner);
    network.Hide(banner);
    EXPECT_FALSE(card.banner);
    network.Show(banner);
    EXPECT_TRUE(card.banner);
    network.Destroy(banner);
    EXPECT_FALSE(card.banner);
}

}  // namespace
