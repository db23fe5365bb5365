#pragma once

#include "boosters/BoosterType.h"
#include "screens/BasePopup.h"

namespace engine {
class Animator;
class Text;
}  // namespace engine

// The offer behind a booster's "+": one more of it for a rewarded video.
class GUIRewardedVideoPopup : public BasePopup {
public:
    // Set in the scene.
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
