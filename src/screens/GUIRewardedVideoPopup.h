#pragma once

#include "rules/BoosterType.h"
#include "screens/BasePopup.h"

namespace engine {
class Animator;
class Text;
}  // namespace engine
class AdsController;
class BoosterController;
class SoundManager;

// The offer behind a booster's "+": one more of it for a rewarded video.
class GUIRewardedVideoPopup : public BasePopup {
public:
    // Set in the scene.
    SoundManager* m_Sound = nullptr;
    AdsController* m_Ads = nullptr;
    // What a watched video pays into.
    BoosterController* m_BoosterController = nullptr;
    engine::Animator* _animator = nullptr;
    engine::Text* _messageText = nullptr;

    void InitBoosterType(BoosterType type);
    void WatchVideo();
    void Close();
    void Back() override { Close(); }
    void HandleOnWatchVideoReward(bool succeed);
    void OnHided() override;

    BoosterType boosterType() const { return _boosterType; }

private:
    BoosterType _boosterType = BoosterType::UNKNOWN;
};
