#pragma once

#include "ads/AdNetwork.h"
#include "engine/Math.h"

// How the house network's ads look on screen; the scene builds it.
class AdPresenter {
public:
    virtual ~AdPresenter() = default;
    // A full-screen card for an interstitial, or for a rewarded video saying what it pays.
    virtual void ShowCard(AdKind kind, AdReward reward) = 0;
    // A rewarded video's seconds still to watch; 0 once it has been watched to its end.
    virtual void SetCountdown(double secondsLeft) = 0;
    virtual void HideCard() = 0;
    virtual void SetBannerVisible(bool visible) = 0;
    // Whether a finger lifted at this screen point lifts on the card's close button.
    virtual bool CloseButtonAt(engine::Vec2 screen) const = 0;
};
