/*
 * Adds the pause buttons to BasePopup's fade. Each handler plays the click, then acts on the
 * sound, the game or a link; the sound icon is redrawn from SoundManager's state on opening and
 * after a switch.
 */
#include "screens/GUIPausePopup.h"

#include "ads/AdsController.h"
#include "engine/Image.h"
#include "foundation/Links.h"
#include "game/GameManager.h"
#include "sound/SoundManager.h"

void GUIPausePopup::Show() {
    BasePopup::Show();
    RefreshSoundImage();
}

void GUIPausePopup::SwitchSound() {
    SoundManager& sound = SoundManager::Instance();
    // Clicks before switching, so the tap that turns sound off is played under the old setting.
    sound.PlayClick();
    sound.SwitchSound();
    RefreshSoundImage();
}

void GUIPausePopup::Replay() {
    SoundManager::Instance().PlayClick();
    Hide();
    GameManager::Instance().Replay();
    // The controller may not exist, and the new game starts either way.
    if (AdsController::instance) AdsController::instance->ShowInterstitial();
}

void GUIPausePopup::Resume() {
    SoundManager::Instance().PlayClick();
    Hide();
}

// No leaderboard service is connected: the button only answers the tap.
void GUIPausePopup::OpenLeaderboard() {
    SoundManager::Instance().PlayClick();
}

void GUIPausePopup::OpenRating() {
    SoundManager::Instance().PlayClick();
    GameManager::Instance().ShowRating();
}

void GUIPausePopup::OpenPolicy() {
    SoundManager::Instance().PlayClick();
    Links::Open(Links::PRIVACY_POLICY);
}

void GUIPausePopup::RefreshSoundImage() {
    if (!m_SoundImage) return;
    m_SoundImage->sprite =
        SoundManager::Instance().IsSoundOn() ? m_SoundOnSprite : m_SoundOffSprite;
}

bool GUIPausePopup::ShowsSoundOn() const {
    // Reads the icon rather than the setting, so it is false when no image is set.
    return m_SoundImage && m_SoundImage->sprite == m_SoundOnSprite;
}
