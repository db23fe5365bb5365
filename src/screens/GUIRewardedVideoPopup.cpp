/*
 * Offers one booster for a rewarded video. InitBoosterType picks the booster and its card from
 * kOffers, WatchVideo asks the ads controller for a video, and the reward callback hides the popup
 * and pays through the booster controller. _boosterType links the three, so InitBoosterType has to
 * come first.
 */
#include "screens/GUIRewardedVideoPopup.h"

#include <algorithm>
#include <iterator>

#include "ads/AdsController.h"
#include "boosters/BoosterController.h"
#include "engine/Animator.h"
#include "engine/Text.h"
#include "sound/SoundManager.h"

namespace {

struct Offer {
    BoosterType type;
    const char* message;
    const char* state;
    AdReward reward;  // what the video's card says it pays
};

// A booster without a row here keeps the last message and animation, and its video is asked for as
// AdReward::Continue.
constexpr Offer kOffers[] = {
    {BoosterType::ROTATE, "Watch a video to get a Spin Bonus!", "rewards_tutorial_idle",
     AdReward::Rotate},
    {BoosterType::SWITCH, "Watch a video to get a Switch Bonus!", "rewards_tutorial_switch",
     AdReward::Switch},
    {BoosterType::BOMB, "Watch a video to get a Bomb Bonus!", "rewards_tutorial_bomb",
     AdReward::Bomb},
};

}  // namespace

void GUIRewardedVideoPopup::InitBoosterType(BoosterType type) {
    _boosterType = type;
    for (const Offer& offer : kOffers) {
        if (offer.type != type) continue;
        if (_animator) _animator->Play(offer.state);
        if (_messageText) _messageText->text = offer.message;
        return;
    }
}

void GUIRewardedVideoPopup::WatchVideo() {
    if (m_Sound) m_Sound->PlayClick();
    if (!m_Ads) return;
    const auto offer = std::find_if(std::begin(kOffers), std::end(kOffers),
                                    [this](const Offer& o) { return o.type == _boosterType; });
    // The video may end after this popup is gone.
    m_Ads->ShowRewardBasedVideo(
        [life = GetLife(), this] {
            // The life is tested before the popup is touched, since the captured pointer alone
            // cannot tell that it was destroyed.
            if (!life.expired()) HandleOnWatchVideoReward(true);
        },
        offer != std::end(kOffers) ? offer->reward : AdReward::Continue);
}

// Hides in either case; a failed video or a missing controller pays nothing. The booster paid is
// the one set when the reward arrives, not the one at the tap.
void GUIRewardedVideoPopup::HandleOnWatchVideoReward(bool succeed) {
    Hide();
    if (!succeed || !m_BoosterController) return;
    BoosterController& boosters = *m_BoosterController;
    switch (_boosterType) {
        case BoosterType::ROTATE:
            boosters.RewardRotateByWatchingVideo();
            break;
        case BoosterType::SWITCH:
            boosters.RewardSwitchByWatchingVideo();
            break;
        case BoosterType::BOMB:
            boosters.RewardBombByWatchingVideo();
            break;
        // UNKNOWN, or a type with no reward call of its own, pays nothing.
        default:
            break;
    }
}

// The demonstration loops for good: once the popup is gone it would keep the screen redrawing.
void GUIRewardedVideoPopup::OnHided() {
    BasePopup::OnHided();
    if (_animator) _animator->Stop();
}

void GUIRewardedVideoPopup::Close() {
    if (m_Sound) m_Sound->PlayClick();
    Hide();
}
