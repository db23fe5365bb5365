/*
 * Answers the rating popup's two buttons: both click and hide, and Rate also opens the store page.
 */
#include "screens/GUIRating.h"

#include "foundation/Consts.h"
#include "foundation/Links.h"
#include "foundation/PrefsUtils.h"
#include "sound/SoundManager.h"

void GUIRating::Show() {
    BasePopup::Show();
}

void GUIRating::RemindLaterPressed() {
    if (m_Sound) m_Sound->PlayClick();
    Hide();
}

void GUIRating::Rate() {
    if (m_Sound) m_Sound->PlayClick();
    Links::Open(Links::StorePage());
    // Set on the tap itself, whether or not a rating follows.
    PrefsUtils::SetInt(Consts::PREFS_RATED_5_STARS, 1);
    Hide();
}
