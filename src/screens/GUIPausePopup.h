#pragma once

#include <functional>

#include "screens/BasePopup.h"

namespace engine {
class Image;
class Sprite;
}  // namespace engine
class AdsController;
class SoundManager;

// The pause popup: the sound switch, a new game, back to play, the rating and the privacy page.
class GUIPausePopup : public BasePopup {
public:
    // Set in the scene.
    SoundManager* m_Sound = nullptr;
    AdsController* m_Ads = nullptr;
    // A new game and the store's rating page, which the game opens.
    std::function<void()> m_OnReplay;
    std::function<void()> m_OnOpenRating;
    engine::Image* m_SoundImage = nullptr;
    const engine::Sprite* m_SoundOnSprite = nullptr;
    const engine::Sprite* m_SoundOffSprite = nullptr;

    using BasePopup::Show;
    void Show() override;
    void SwitchSound();
    void Replay();
    void Resume();
    void Back() override { Resume(); }
    void OpenLeaderboard();
    void OpenRating();
    void OpenPolicy();

    // Whether the sound button shows sound on.
    bool ShowsSoundOn() const;

private:
    void RefreshSoundImage();
};
