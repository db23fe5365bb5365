/*
 * Keeps six ad objects requested from the network, shows one that is ready, and runs the caller's
 * completion action once a video is watched. Each object goes round a loop: a Request method
 * makes, subscribes and loads it, wrapped events reach the Handle methods, and those request the
 * next ad, at once after a close or after a growing delay when a load fails. Arrays indexed by
 * slot hold the retry delay, the pending retry and the waiting reward. A rewarded video can be
 * replaced while still on screen, so m_Showing and m_Retired keep it alive until its last event.
 */
#include "ads/AdsController.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "ads/AdUnitIds.h"
#include "foundation/Logger.h"

namespace {

#if defined(__APPLE__) && defined(TARGET_OS_IPHONE) && TARGET_OS_IPHONE
constexpr bool kIos = true;
#else
// Where the test above does not hold, a desktop build included, UnitId takes the Android
// identifiers.
constexpr bool kIos = false;
#endif

// Stands in when there is no network at all, so that the game plays on with no ads.
class NoAdNetwork final : public AdNetwork {
public:
    void Initialize(std::function<void()>) override {}
    void SetiOSAppPauseOnBackground(bool) override {}
    // The controller's own checks read an id of 0 as no ad, so showing and destroying pass it
    // over; and as this network raises no events, no retry ever starts.
    AdId CreateBanner(const std::string&, AdPosition) override { return 0; }
    AdId CreateInterstitial(const std::string&) override { return 0; }
    AdId CreateRewarded(const std::string&) override { return 0; }
    void Subscribe(AdId, AdEvents) override {}
    void Load(AdId, const AdRequest&) override {}
    bool IsLoaded(AdId) const override { return false; }
    void Show(AdId) override {}
    void Hide(AdId) override {}
    void Destroy(AdId) override {}
};

// Both arguments are taken by value so that the coroutine's frame owns them while it is suspended.
// References could point at temporaries that are gone when the wait ends.
engine::Sequence RequestAfter(double seconds, std::function<void()> request) {
    co_await engine::Seconds(seconds);
    request();
}

}  // namespace

AdNetwork& AdsController::Network() const {
    // Built on first use and shared by all controllers, which is harmless as it holds no state.
    // Handing back a reference in either case spares the callers a null check.
    static NoAdNetwork none;
    return m_Network ? *m_Network : none;
}

void AdsController::Start() {
    AdNetwork& network = Network();
    network.SetiOSAppPauseOnBackground(true);
    // Requests go out at once; the network holds them until it is ready.
    network.Initialize([] {});
    // Each request fills a slot of its own and waits for no other. From here on the ads renew
    // themselves through their closed and failure events.
    RequestBanner();
    RequestInterstitial();
    RequestInterstitial2();
    RequestRewardBasedVideo();
    RequestRewardBasedVideo2();
    RequestRewardBasedVideo3();
}

void AdsController::OnDestroy() {
    AdNetwork& network = Network();
    // A slot can be 0 here: there may be no network, or the banner may be waiting for a retry
    // after a failed load.
    for (AdId ad : {bannerView, interstitial, interstitial2, rewardBasedVideo, rewardBasedVideo2,
                    rewardBasedVideo3})
        if (ad) network.Destroy(ad);
    // Retired videos have left their slots, so the loop above does not reach them. None is 0,
    // since they come from m_Showing, which takes only loaded ads.
    for (AdId ad : m_Retired)
        network.Destroy(ad);
    bannerView = interstitial = interstitial2 = 0;
    rewardBasedVideo = rewardBasedVideo2 = rewardBasedVideo3 = 0;
    m_Retired.clear();
    m_Showing.clear();
}

std::string AdsController::UnitId(const std::string& android, const std::string& ios,
                                  const char* fallback) const {
    // Only the string for the platform being built counts: on Android an empty Android identifier
    // goes to the fallback even if the iOS one is set.
    const std::string& chosen = kIos ? ios : android;
    return chosen.empty() ? fallback : chosen;
}

// The lambda holds a raw this beside the life token and tests the token first, so neither the
// object nor the handler is touched once the controller is gone. The handler's parameter types are
// deduced, which lets one template serve both plain and message events.
template <typename... Args>
std::function<void(Args...)> AdsController::Bind(void (AdsController::*handler)(Args...)) {
    return [this, handler, life = GetLife()](Args... args) {
        if (!life.expired()) (this->*handler)(args...);
    };
}

// The ad is captured by its id because its slot may already hold a replacement when the event
// comes. Ended runs before the handler, so that when the handler requests a new video, Replace no
// longer finds the old one in m_Showing and destroys it at once instead of retiring it.
template <typename... Args>
std::function<void(Args...)> AdsController::BindLast(AdId ad,
                                                     void (AdsController::*handler)(Args...)) {
    return [this, ad, handler, life = GetLife()](Args... args) {
        if (life.expired()) return;
        Ended(ad);
        (this->*handler)(args...);
    };
}

void AdsController::Ended(AdId ad) {
    std::erase(m_Showing, ad);
    // Only a retired video is destroyed here. One still in its slot is left for Replace, which the
    // handler reaches through its new request.
    if (std::erase(m_Retired, ad) > 0) Network().Destroy(ad);
}

void AdsController::RetryLater(Slot slot, Request request) {
    // The delay is read before it is doubled, so the first failure waits 1 second and stores 2;
    // later ones wait 2, 4, 8 and so on. At 64 the doubled 128 is cut back to 64, and the wait
    // stays there until a load succeeds.
    const double delay = m_RetryDelay[slot];
    m_RetryDelay[slot] = std::min(delay * 2, RETRY_MAX_DELAY);
    // At most one retry is pending for a slot; a second would replace the ad the first had just
    // requested.
    m_Retry[slot].Stop();
    m_Retry[slot] = StartSequence(RequestAfter(delay, [this, request] { (this->*request)(); }));
}

// A video that was never shown, or has said its last, is ended at once: whatever it might still
// say (a load ending late) would only be taken for its replacement's.
void AdsController::Replace(AdId& ad, AdId next) {
    if (ad) {
        // For example, video 7 earns its reward while its card is still up: it is in m_Showing, so
        // it moves to m_Retired and the slot takes video 8. When 7 closes, Ended destroys it. A
        // video that merely failed to load is not in m_Showing and goes at once.
        if (std::find(m_Showing.begin(), m_Showing.end(), ad) != m_Showing.end())
            m_Retired.push_back(ad);
        else
            Network().Destroy(ad);
    }
    ad = next;
}

void AdsController::RunReward(Slot slot) {
    // The action is taken out of the slot before it runs, so it runs at most once, and an action
    // that shows another video can store a new one in the same slot without losing it.
    if (auto reward = std::exchange(m_Reward[slot], nullptr)) reward();
}

// ---- Requests ----

void AdsController::RequestBanner() {
    const std::string id = UnitId(m_AndroidBannerId, m_IosBannerId, AdUnitIds::FALLBACK_BANNER);
    AdNetwork& network = Network();
    // The old banner may be the one whose closed event is being handled now; the network's
    // contract allows it to be destroyed from there.
    if (bannerView) network.Destroy(bannerView);
    bannerPosition = AdPosition::Bottom;
    bannerView = network.CreateBanner(id, bannerPosition);
    AdEvents events;
    events.loaded = Bind(&AdsController::HandleAdLoaded);
    events.failedToLoad = Bind(&AdsController::HandleAdFailedToLoad);
    events.opening = Bind(&AdsController::HandleAdOpened);
    events.closed = Bind(&AdsController::HandleAdClosed);
    // Subscribing comes before loading so that the handlers are in place for whatever the load
    // reports.
    network.Subscribe(bannerView, std::move(events));
    network.Load(bannerView, AdRequest{});
}

void AdsController::RequestInterstitial() {
    LoadInterstitial(
        interstitial, m_AndroidInterstitialId,
        {&AdsController::HandleInterstitialLoaded, &AdsController::HandleInterstitialFailedToLoad,
         &AdsController::HandleInterstitialOpened, &AdsController::HandleInterstitialClosed});
}

void AdsController::RequestInterstitial2() {
    LoadInterstitial(
        interstitial2, m_AndroidInterstitial2Id,
        {&AdsController::HandleInterstitial2Loaded, &AdsController::HandleInterstitial2FailedToLoad,
         &AdsController::HandleInterstitial2Opened, &AdsController::HandleInterstitial2Closed});
}

// The slot is passed by reference, so the new id lands directly in the controller's member. The
// old ad can be destroyed without the care Replace takes, because the handlers ask for a new
// interstitial only after a close or a failed load.
void AdsController::LoadInterstitial(AdId& ad, const std::string& androidId,
                                     const InterstitialHandlers& handlers) {
    const std::string id = UnitId(androidId, m_IosInterstitialId, AdUnitIds::FALLBACK_INTERSTITIAL);
    AdNetwork& network = Network();
    if (ad) network.Destroy(ad);
    ad = network.CreateInterstitial(id);
    AdEvents events;
    events.loaded = Bind(handlers.loaded);
    events.failedToLoad = Bind(handlers.failedToLoad);
    events.opening = Bind(handlers.opening);
    events.closed = Bind(handlers.closed);
    network.Subscribe(ad, std::move(events));
    network.Load(ad, AdRequest{});
}

void AdsController::RequestRewardBasedVideo() {
    LoadRewarded(rewardBasedVideo, REWARDED, m_AndroidRewardedId,
                 {&AdsController::HandleRewardBasedVideoClosed,
                  &AdsController::HandleRewardBasedVideoRewarded,
                  &AdsController::HandleOnAdRewardFailedToLoad,
                  &AdsController::HandleOnRewardAdFailedToShow});
}

void AdsController::RequestRewardBasedVideo2() {
    LoadRewarded(rewardBasedVideo2, REWARDED2, m_AndroidRewarded2Id,
                 {&AdsController::HandleRewardBasedVideoClosed2,
                  &AdsController::HandleRewardBasedVideoRewarded2,
                  &AdsController::HandleOnAdRewardFailedToLoad2,
                  &AdsController::HandleOnRewardAdFailedToShow2});
}

void AdsController::RequestRewardBasedVideo3() {
    LoadRewarded(rewardBasedVideo3, REWARDED3, m_AndroidRewarded3Id,
                 {&AdsController::HandleRewardBasedVideoClosed3,
                  &AdsController::HandleRewardBasedVideoRewarded3,
                  &AdsController::HandleOnAdRewardFailedToLoad3,
                  &AdsController::HandleOnRewardAdFailedToShow3});
}

void AdsController::LoadRewarded(AdId& ad, Slot slot, const std::string& androidId,
                                 const RewardedHandlers& handlers) {
    const std::string id = UnitId(androidId, m_IosRewardedId, AdUnitIds::FALLBACK_REWARDED);
    AdNetwork& network = Network();
    // The new video is created before the old one is destroyed or retired, and the slot already
    // holds the new id when Replace returns.
    Replace(ad, network.CreateRewarded(id));
    // A copy is needed: ad refers to the slot, which will name another video later, while the
    // last-event wrappers must keep naming this one.
    const AdId made = ad;
    AdEvents events;
    // Heard only to start the retry delay afresh; it logs nothing.
    events.loaded = [this, slot, life = GetLife()] {
        if (!life.expired()) Loaded(slot);
    };
    events.closed = BindLast(made, handlers.closed);
    // The reward is not the last event, as closed still follows, so it takes the plain wrapper and
    // leaves the video in m_Showing.
    events.earnedReward = Bind(handlers.earnedReward);
    events.failedToLoad = Bind(handlers.failedToLoad);
    events.failedToShow = BindLast(made, handlers.failedToShow);
    network.Subscribe(ad, std::move(events));
    network.Load(ad, AdRequest{});
}

// ---- What the game asks ----

void AdsController::ShowInterstitial() {
    AdNetwork& network = Network();
    // The first interstitial is preferred; the second covers the time when the first is loading
    // again or waiting for a retry. If neither is ready the call does nothing but log.
    if (interstitial && network.IsLoaded(interstitial)) {
        network.Show(interstitial);
    } else if (interstitial2 && network.IsLoaded(interstitial2)) {
        network.Show(interstitial2);
    } else {
        Logger::d("Interstitial is not ready yet");
    }
}

void AdsController::ShowRewardBasedVideo(std::function<void()> completeMethod, AdReward reward) {
    AdNetwork& network = Network();
    AdId chosen = 0;
    Slot slot = REWARDED;
    // The slots are tried in order, and slot is kept in step with chosen, because the reward is
    // stored and later run by slot and not by ad id.
    if (rewardBasedVideo && network.IsLoaded(rewardBasedVideo)) {
        Logger::d("Show rewardBasedVideo");
        chosen = rewardBasedVideo;
    } else if (rewardBasedVideo2 && network.IsLoaded(rewardBasedVideo2)) {
        Logger::d("Show rewardBasedVideo2");
        Logger::d("rewardBasedVideo is not ready yet");
        chosen = rewardBasedVideo2;
        slot = REWARDED2;
    } else if (rewardBasedVideo3 && network.IsLoaded(rewardBasedVideo3)) {
        Logger::d("Show rewardBasedVideo3");
        Logger::d("rewardBasedVideo2 is not ready yet");
        chosen = rewardBasedVideo3;
        slot = REWARDED3;
    } else {
        // The completion action is dropped here without being run or stored, so a later video
        // cannot pay it.
        return;
    }
    // The reward waits for the video's own word that it was watched to its end.
    m_Reward[slot] = std::move(completeMethod);
    // Recorded before Show, so that any replacement from now on retires the video instead of
    // destroying it on screen.
    m_Showing.push_back(chosen);
    // The network has to know the reward before Show, since the house network passes it to the
    // card while showing.
    network.SetReward(chosen, reward);
    network.Show(chosen);
}

bool AdsController::CheckRewardBasedVideo() const {
    // These are the same tests ShowRewardBasedVideo makes, so true means that a call made right
    // now would find a video to show.
    const AdNetwork& network = Network();
    return (rewardBasedVideo && network.IsLoaded(rewardBasedVideo)) ||
           (rewardBasedVideo2 && network.IsLoaded(rewardBasedVideo2)) ||
           (rewardBasedVideo3 && network.IsLoaded(rewardBasedVideo3));
}

void AdsController::VisbileBanner(bool visible) {
    // There is no banner between a failed load and its retry.
    if (!bannerView) return;
    if (visible)
        Network().Show(bannerView);
    else
        Network().Hide(bannerView);
}

// ---- Banner ----

void AdsController::HandleAdLoaded() {
    // Puts the delay back to its first value: after three failures it stands at 8, and the next
    // failure following this load waits 1 second again.
    Loaded(BANNER);
    Logger::d("HandleAdLoaded event received");
}

void AdsController::HandleAdFailedToLoad(const std::string& message) {
    // The failed banner is destroyed at once and its slot cleared, so VisbileBanner does nothing
    // until the retry makes a new one.
    if (bannerView) Network().Destroy(bannerView);
    bannerView = 0;
    RetryLater(BANNER, &AdsController::RequestBanner);
    Logger::d("HandleFailedToReceiveAd event received with message: " + message);
}

void AdsController::HandleAdOpened() {
    Logger::d("HandleAdOpened event received");
}

void AdsController::HandleAdClosed() {
    RequestBanner();
    Logger::d("HandleAdClosed event received");
}

// ---- Interstitials ----

void AdsController::HandleInterstitialLoaded() {
    Loaded(INTERSTITIAL);
    Logger::d("HandleInterstitialLoaded event received");
}

// Unlike the banner, the failed interstitial stays in its slot until the retry replaces it. It
// does not report itself loaded meanwhile, so ShowInterstitial passes on to the second.
void AdsController::HandleInterstitialFailedToLoad(const std::string& message) {
    RetryLater(INTERSTITIAL, &AdsController::RequestInterstitial);
    Logger::d("HandleInterstitialFailedToLoad event received with message: " + message);
}

void AdsController::HandleInterstitialOpened() {
    Logger::d("HandleInterstitialOpened event received");
}

// A closed interstitial is spent, so a fresh one is requested straight away, with no retry delay.
void AdsController::HandleInterstitialClosed() {
    RequestInterstitial();
    Logger::d("HandleInterstitialClosed event received");
}

void AdsController::HandleInterstitial2Loaded() {
    Loaded(INTERSTITIAL2);
    Logger::d("HandleInterstitial2Loaded event received");
}

void AdsController::HandleInterstitial2FailedToLoad(const std::string& message) {
    RetryLater(INTERSTITIAL2, &AdsController::RequestInterstitial2);
    Logger::d("HandleInterstitial2FailedToLoad event received with message: " + message);
}

void AdsController::HandleInterstitial2Opened() {
    Logger::d("HandleInterstitial2Opened event received");
}

void AdsController::HandleInterstitial2Closed() {
    RequestInterstitial2();
    Logger::d("HandleInterstitial2Closed event received");
}

// ---- Rewarded videos ----

void AdsController::HandleRewardBasedVideoClosed() {
    m_Reward[REWARDED] = nullptr;  // closed before its end: no reward
    RequestRewardBasedVideo();
}

// This slot asks for its next video already at the reward, while the watched one may still be on
// screen. Replace then retires the watched one, which keeps its closed event coming.
void AdsController::HandleRewardBasedVideoRewarded() {
    Logger::d("HandleRewardBasedVideoRewarded");
    RunReward(REWARDED);
    RequestRewardBasedVideo();
}

void AdsController::HandleOnAdRewardFailedToLoad(const std::string&) {
    RetryLater(REWARDED, &AdsController::RequestRewardBasedVideo);
    Logger::d("RequestRewardBasedVideo event received");
}

// The action is dropped, so a video that could not be shown pays nothing. The wrapper has already
// taken the ad out of m_Showing, so the request destroys it immediately.
void AdsController::HandleOnRewardAdFailedToShow(const std::string&) {
    m_Reward[REWARDED] = nullptr;
    RequestRewardBasedVideo();
    Logger::d("HandleOnRewardAdFailedToShow event received");
}

// After a full watch the action has already been taken by RunReward and clearing the slot changes
// nothing; after an early close this is what withholds the reward.
void AdsController::HandleRewardBasedVideoClosed2() {
    m_Reward[REWARDED2] = nullptr;
    Logger::d("HandleRewardBasedVideoClosed2");
    RequestRewardBasedVideo2();
}

// Unlike the first slot, this one requests nothing at the reward; its next video is asked for when
// this one closes.
void AdsController::HandleRewardBasedVideoRewarded2() {
    Logger::d("HandleRewardBasedVideoRewarded2");
    RunReward(REWARDED2);
}

void AdsController::HandleOnAdRewardFailedToLoad2(const std::string&) {
    RetryLater(REWARDED2, &AdsController::RequestRewardBasedVideo2);
    Logger::d("RequestRewardBasedVideo2 event received");
}

void AdsController::HandleOnRewardAdFailedToShow2(const std::string&) {
    m_Reward[REWARDED2] = nullptr;
    RequestRewardBasedVideo2();
    Logger::d("HandleOnRewardAdFailedToShow2 event received");
}

// The closed video is still in its slot, as nothing replaced it at the reward, so the request
// below destroys it.
void AdsController::HandleRewardBasedVideoClosed3() {
    m_Reward[REWARDED3] = nullptr;
    Logger::d("HandleRewardBasedVideoClosed3");
    RequestRewardBasedVideo3();
}

void AdsController::HandleRewardBasedVideoRewarded3() {
    Logger::d("HandleRewardBasedVideoRewarded3");
    RunReward(REWARDED3);
}

// The retry is tied to this slot alone, so the other two videos keep their own delays and stay
// available.
void AdsController::HandleOnAdRewardFailedToLoad3(const std::string&) {
    RetryLater(REWARDED3, &AdsController::RequestRewardBasedVideo3);
    Logger::d("RequestRewardBasedVideo3 event received");
}

void AdsController::HandleOnRewardAdFailedToShow3(const std::string&) {
    m_Reward[REWARDED3] = nullptr;
    RequestRewardBasedVideo3();
    Logger::d("HandleOnRewardAdFailedToShow3 event received");
}
