#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "ads/AdNetwork.h"
#include "foundation/BaseBehaviour.h"

// The game's one point of contact with the ad network: keeps a banner, two interstitials and
// three rewarded videos loaded, and shows them when the game asks. It never touches game state;
// rewards are the callers' completion actions.
class AdsController : public BaseBehaviour {
public:
    // A failed load is tried again after this long, doubling each time up to the most, so that
    // an offline phone does not spin; a load that succeeds starts the count again.
    static constexpr double RETRY_FIRST_DELAY = 1;
    static constexpr double RETRY_MAX_DELAY = 64;

    // Set in the scene; an empty one takes its kind's fallback (AdUnitIds.h).
    std::string m_AndroidBannerId;
    std::string m_AndroidInterstitialId;
    std::string m_AndroidInterstitial2Id;
    std::string m_AndroidRewardedId;
    std::string m_AndroidRewarded2Id;
    std::string m_AndroidRewarded3Id;
    // iOS has one of each kind, shared by the interstitials and by the rewarded videos.
    std::string m_IosBannerId;
    std::string m_IosInterstitialId;
    std::string m_IosRewardedId;

    // The network to use, set in the scene; left empty, none, and no ad ever loads.
    AdNetwork* m_Network = nullptr;

    AdId bannerView = 0;
    AdId interstitial = 0;
    AdId interstitial2 = 0;
    AdId rewardBasedVideo = 0;
    AdId rewardBasedVideo2 = 0;
    AdId rewardBasedVideo3 = 0;
    AdPosition bannerPosition = AdPosition::Bottom;

    void Start() override;
    void OnDestroy() override;

    void ShowInterstitial();
    // Shows the first loaded rewarded video; completeMethod runs when it is watched to its end,
    // never when it is closed early or when none is loaded. `reward` is what completeMethod
    // gives, for the card to say.
    void ShowRewardBasedVideo(std::function<void()> completeMethod,
                              AdReward reward = AdReward::Continue);
    bool CheckRewardBasedVideo() const;
    void VisbileBanner(bool visible);

    void RequestBanner();
    void RequestInterstitial();
    void RequestInterstitial2();
    void RequestRewardBasedVideo();
    void RequestRewardBasedVideo2();
    void RequestRewardBasedVideo3();

    void HandleAdLoaded();
    void HandleAdFailedToLoad(const std::string& message);
    void HandleAdOpened();
    void HandleAdClosed();
    void HandleInterstitialLoaded();
    void HandleInterstitialFailedToLoad(const std::string& message);
    void HandleInterstitialOpened();
    void HandleInterstitialClosed();
    void HandleInterstitial2Loaded();
    void HandleInterstitial2FailedToLoad(const std::string& message);
    void HandleInterstitial2Opened();
    void HandleInterstitial2Closed();
    void HandleRewardBasedVideoClosed();
    void HandleRewardBasedVideoRewarded();
    void HandleOnAdRewardFailedToLoad(const std::string& message);
    void HandleOnRewardAdFailedToShow(const std::string& message);
    void HandleRewardBasedVideoClosed2();
    void HandleRewardBasedVideoRewarded2();
    void HandleOnAdRewardFailedToLoad2(const std::string& message);
    void HandleOnRewardAdFailedToShow2(const std::string& message);
    void HandleRewardBasedVideoClosed3();
    void HandleRewardBasedVideoRewarded3();
    void HandleOnAdRewardFailedToLoad3(const std::string& message);
    void HandleOnRewardAdFailedToShow3(const std::string& message);

    // The wait before the next retry of that ad object, for the tests and the log.
    enum Slot { BANNER, INTERSTITIAL, INTERSTITIAL2, REWARDED, REWARDED2, REWARDED3, SLOT_COUNT };
    double RetryDelay(Slot slot) const { return m_RetryDelay[slot]; }

private:
    using Request = void (AdsController::*)();
    using Handler = void (AdsController::*)();
    using FailureHandler = void (AdsController::*)(const std::string&);
    // One interstitial: the loaded, failed to load, opening and closed handlers.
    struct InterstitialHandlers {
        Handler loaded;
        FailureHandler failedToLoad;
        Handler opening;
        Handler closed;
    };
    // One rewarded video: the closed, earned reward, failed to load and failed to show handlers.
    struct RewardedHandlers {
        Handler closed;
        Handler earnedReward;
        FailureHandler failedToLoad;
        FailureHandler failedToShow;
    };
    void LoadInterstitial(AdId& ad, const std::string& androidId,
                          const InterstitialHandlers& handlers);
    void LoadRewarded(AdId& ad, Slot slot, const std::string& androidId,
                      const RewardedHandlers& handlers);
    AdNetwork& Network() const;
    std::string UnitId(const std::string& android, const std::string& ios,
                       const char* fallback) const;
    // Wraps a handler so that a network which outlives the scene cannot call into it.
    template <typename... Args>
    std::function<void(Args...)> Bind(void (AdsController::*handler)(Args...));
    // The same for the last event of a shown video, after which a retired one can go.
    template <typename... Args>
    std::function<void(Args...)> BindLast(AdId ad, void (AdsController::*handler)(Args...));
    void Ended(AdId ad);
    void Loaded(Slot slot) { m_RetryDelay[slot] = RETRY_FIRST_DELAY; }
    void RetryLater(Slot slot, Request request);
    void Replace(AdId& ad, AdId next);
    void RunReward(Slot slot);

    std::array<double, SLOT_COUNT> m_RetryDelay{RETRY_FIRST_DELAY, RETRY_FIRST_DELAY,
                                                RETRY_FIRST_DELAY, RETRY_FIRST_DELAY,
                                                RETRY_FIRST_DELAY, RETRY_FIRST_DELAY};
    std::array<engine::SequenceHandle, SLOT_COUNT> m_Retry;
    // The completion action of the rewarded video on screen, by its slot.
    std::array<std::function<void()>, SLOT_COUNT> m_Reward;
    // Rewarded videos handed to the network to show that have not yet closed or failed to show.
    std::vector<AdId> m_Showing;
    // Replaced rewarded videos of those, kept until that last event: a video watched to its end
    // is replaced at its reward, before its close.
    std::vector<AdId> m_Retired;
};
