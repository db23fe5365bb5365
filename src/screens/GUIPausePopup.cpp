/*
 * Answers the pause popup's buttons with a click, then hides the popup, calls back into the game
 * or opens a page. The sound picture copies the manager's setting, so it is redrawn at Show and
 * after a switch.
 */
#include "screens/GUIPausePopup.h"

#include "ads/AdsController.h"
#include "engine/Image.h"
#include "foundation/Links.h"
#include "sound/SoundManager.h"

void GUIPausePopup::Show() {
    BasePopup::Show();
    RefreshSoundImage();
}

void GUIPausePopup::SwitchSound() {
    if (m_Sound) {
        // The click comes before the switch, so turning sound off is still heard and turning it on
        // is silent.
        m_Sound->PlayClick();
        m_Sound->SwitchSound();
    }
    RefreshSoundImage();
}

void GUIPausePopup::Replay() {
    if (m_Sound) m_Sound->PlayClick();
    Hide();
    if (m_OnReplay) m_OnReplay();
    // Read after the callback, so m_OnReplay must leave this popup alive.
    if (m_Ads) m_Ads->ShowInterstitial();
}

void GUIPausePopup::Resume() {
    if (m_Sound) m_Sound->PlayClick();
    Hide();
}

// No leaderboard service is connected: the button only answers the tap.
void GUIPausePopup::OpenLeaderboard() {
    if (m_Sound) m_Sound->PlayClick();
}

void GUIPausePopup::OpenRating() {
    if (m_Sound) m_Sound->PlayClick();
    if (m_OnOpenRating) m_OnOpenRating();
}

void GUIPausePopup::OpenPolicy() {
    if (m_Sound) m_Sound->PlayClick();
    Links::Open(Links::PRIVACY_POLICY);
}

void GUIPausePopup::RefreshSoundImage() {
    if (!m_SoundImage) return;
    m_SoundImage->sprite = m_Sound && m_Sound->IsSoundOn() ? m_SoundOnSprite : m_SoundOffSprite;
}

bool GUIPausePopup::ShowsSoundOn() const {
    return m_SoundImage && m_SoundImage->sprite == m_SoundOnSprite;
}
