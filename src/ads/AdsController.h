#pragma once

#include <functional>

#include "foundation/BaseBehaviour.h"

// The advertising controller. Placeholder until advertising is built: shows nothing, and no
// rewarded video is ever ready, so a game with no room left is lost.
class AdsController : public BaseBehaviour {
public:
    static AdsController* instance;
    void Awake() override { instance = this; }
    void OnDestroy() override {
        if (instance == this) instance = nullptr;
    }
    void ShowInterstitial() {}
    // Calls completeMethod once the video has been watched to its end; never when none shows.
    void ShowRewardBasedVideo(std::function<void()> completeMethod) { (void)completeMethod; }
    bool CheckRewardBasedVideo() const { return false; }
};
