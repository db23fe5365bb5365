#pragma once

#include <cstdint>
#include <functional>
#include <string>

// The kinds of ad the game shows.
enum class AdKind { Banner, Interstitial, Rewarded };

// What a rewarded video pays when it is watched to its end: the continue's three pieces, or one
// more of a booster.
enum class AdReward { Continue, Rotate, Switch, Bomb };

// Where a banner sits; the game only ever puts it at the bottom, under the tray.
enum class AdPosition { Bottom, Top };

// A load request. The game asks for nothing in particular: every request is an empty one.
struct AdRequest {};

// What an ad object tells its owner. Any of them may be left empty.
struct AdEvents {
    std::function<void()> loaded;
    std::function<void(const std::string& message)> failedToLoad;
    std::function<void()> opening;
    std::function<void()> closed;
    std::function<void()> earnedReward;
    std::function<void(const std::string& message)> failedToShow;
};

// One ad object of a network; 0 is none.
using AdId = uint32_t;

// What the controller needs of an advertising SDK. Events come on the main thread, never from
// inside the call that causes them, so that a handler may create and load at once, and destroy
// the ad whose event it handles. An ad that was shown ends with closed (its reward, if any,
// before it) or with failedToShow: after either it raises nothing more.
class AdNetwork {
public:
    virtual ~AdNetwork() = default;

    virtual void Initialize(std::function<void()> done) = 0;
    // On iOS the SDK pauses the game itself while the app is in the background.
    virtual void SetiOSAppPauseOnBackground(bool pause) = 0;

    virtual AdId CreateBanner(const std::string& unitId, AdPosition position) = 0;
    virtual AdId CreateInterstitial(const std::string& unitId) = 0;
    virtual AdId CreateRewarded(const std::string& unitId) = 0;
    // Replaces the ad's subscriptions.
    virtual void Subscribe(AdId ad, AdEvents events) = 0;
    virtual void Load(AdId ad, const AdRequest& request) = 0;
    virtual bool IsLoaded(AdId ad) const = 0;
    // What the rewarded ad about to be shown pays, for a network that says so on its card. An
    // SDK's ads speak for their advertisers and need not hear it.
    virtual void SetReward(AdId /*ad*/, AdReward /*reward*/) {}
    virtual void Show(AdId ad) = 0;
    // Banners only.
    virtual void Hide(AdId ad) = 0;
    // Ends the ad: it raises no more events.
    virtual void Destroy(AdId ad) = 0;
};
