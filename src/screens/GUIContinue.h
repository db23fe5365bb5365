#pragma once

#include <functional>

#include "engine/Sequence.h"
#include "foundation/BaseBehaviour.h"

namespace engine {
class Canvas;
class Image;
class Text;
}  // namespace engine
class AdsController;
class SoundManager;

// The continue offer: a countdown in which a rewarded video buys three one-cell pieces.
class GUIContinue : public BaseBehaviour {
public:
    static constexpr int WAITING_DURATION = 8;

    // Set in the scene.
    SoundManager* m_Sound = nullptr;
    AdsController* m_Ads = nullptr;
    engine::Image* m_ShadowImage = nullptr;
    engine::Text* m_ScoreText = nullptr;
    engine::Text* m_TimeCountText = nullptr;
    engine::Canvas* m_Canvas = nullptr;

    void Configure();
    // onGotRewarded hears once per offer: true when the player continues.
    void Show(int currentScore, std::function<void(bool)> onGotRewarded);
    void WatchVideo();
    void HandleOnWatchVideoReward(bool succeed);
    void NoThanks();
    void Hide();

    bool IsVisible() const;
    bool IsCounting() const { return m_Countdown.IsRunning(); }

private:
    engine::Sequence DoCountdown();
    // The offer's one answer: it takes the callback, so whatever comes after finds none.
    std::function<void(bool)> TakeAnswer();

    std::function<void(bool)> m_OnGotRewarded;
    bool m_Open = false;
    // Which offer a video was started for, so that its reward cannot settle a later one.
    unsigned m_Offer = 0;
    engine::SequenceHandle m_Countdown;
};
