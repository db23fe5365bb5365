/*
 * Answers the rating popup's buttons: both click and hide it, but Rate first opens the store page
 * and stores that it was pressed.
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
    SoundManager::Instance().PlayClick();
    Hide();
}

void GUIRating::Rate() {
    SoundManager::Instance().PlayClick();
    Links::Open(Links::StorePage());
    PrefsUtils::SetInt(Consts::PREFS_RATED_5_STARS, 1);
    Hide();
}
