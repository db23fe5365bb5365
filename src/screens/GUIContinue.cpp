/*
 * Runs a timed offer that is settled by a reward, a refusal or the end of the countdown. Show
 * stores the callback and starts the count; whichever outcome comes first takes the callback
 * through TakeAnswer. Hide only closes the screen and answers nobody.
 */
#include "screens/GUIContinue.h"

#include <string>
#include <utility>

#include "ads/AdsController.h"
#include "engine/Canvas.h"
#include "engine/Image.h"
#include "engine/Node.h"
#include "engine/Text.h"
#include "foundation/Logger.h"
#include "sound/SoundManager.h"

void GUIContinue::Configure() {
    if (!m_Canvas) m_Canvas = GetNode().GetComponent<engine::Canvas>();
    if (m_Canvas) m_Canvas->enabled = false;
}

void GUIContinue::Show(int currentScore, std::function<void(bool)> onGotRewarded) {
    m_OnGotRewarded = std::move(onGotRewarded);
    m_Open = true;
    // A video started in offer 1 finds 2 here after the next Show, and its reward is dropped.
    ++m_Offer;
    if (m_ScoreText) m_ScoreText->text = "Score " + std::to_string(currentScore);
    if (m_Canvas) m_Canvas->enabled = true;
    if (m_ShadowImage) {
        m_ShadowImage->color = engine::Color::Black(0.65f);
        m_ShadowImage->enabled = true;
    }
    if (!m_Canvas || !m_ScoreText || !m_TimeCountText)
        Logger::e("GUIContinue: canvas or texts not set in the scene");
    // An earlier countdown left running would write to the same text and could end the new offer
    // early.
    m_Countdown.Stop();
    m_Countdown = StartSequence(DoCountdown());
}

void GUIContinue::WatchVideo() {
    if (!m_Open || !m_Ads) return;
    // The video may end after this screen is gone, or after a later offer opened.
    m_Ads->ShowRewardBasedVideo([life = GetLife(), this, offer = m_Offer] {
        // The life is tested first because m_Offer belongs to this object and cannot be read once
        // it is gone.
        if (!life.expired() && offer == m_Offer) HandleOnWatchVideoReward(true);
    });
}

void GUIContinue::HandleOnWatchVideoReward(bool succeed) {
    if (!m_Open) return;
    // Hiding comes before the answer: an answer that calls Show would otherwise have its new offer
    // closed.
    Hide();
    if (auto answer = TakeAnswer()) answer(succeed);
}

void GUIContinue::NoThanks() {
    if (!m_Open) return;
    Hide();
    if (auto answer = TakeAnswer()) answer(false);
}

void GUIContinue::Hide() {
    if (m_Sound) m_Sound->StopTickTimer();
    m_Countdown.Stop();
    m_Countdown = {};
    m_Open = false;
    if (m_Canvas) m_Canvas->enabled = false;
}

bool GUIContinue::IsVisible() const {
    return m_Canvas && m_Canvas->enabled && m_Canvas->GetNode().ActiveInHierarchy();
}

std::function<void(bool)> GUIContinue::TakeAnswer() {
    m_Open = false;
    // The field is emptied before the callback runs, so an answer may store a new one through
    // Show.
    return std::exchange(m_OnGotRewarded, nullptr);
}

engine::Sequence GUIContinue::DoCountdown() {
    if (m_Sound) m_Sound->PlayTickTimer();
    int count = WAITING_DURATION;
    if (m_TimeCountText) m_TimeCountText->text = std::to_string(count);
    // The text reads 8 at once, 7 after a second and 0 after eight, when the offer is refused.
    while (count > 0) {
        co_await engine::Seconds(1);
        --count;
        if (m_TimeCountText) m_TimeCountText->text = std::to_string(count);
    }
    if (m_TimeCountText) m_TimeCountText->text = "0";
    // This sequence is ending on its own: Hide must not stop it from inside.
    m_Countdown = {};
    const unsigned offer = m_Offer;
    if (auto answer = TakeAnswer()) answer(false);
    // An answer that opened a new offer keeps it on screen.
    if (offer == m_Offer) Hide();
}
