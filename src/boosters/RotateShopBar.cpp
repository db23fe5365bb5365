/*
 * Shows the stored rotate count and flashes an icon with a sound when a rotate is received. The
 * count is read from the preferences on request, so UpdateRotateCount has to be called after the
 * stored value changes; the flash does not refresh it.
 */
#include "boosters/RotateShopBar.h"

#include <string>

#include "boosters/BoosterController.h"
#include "engine/Node.h"
#include "engine/TextRenderer.h"
#include "foundation/PrefsUtils.h"
#include "sound/SoundManager.h"

void RotateShopBar::Init() {
    if (_receivedRotateIconObject) _receivedRotateIconObject->SetActive(false);
    UpdateRotateCount();
}

void RotateShopBar::UpdateRotateCount() {
    if (_rotateCountText)
        _rotateCountText->text = std::to_string(PrefsUtils::GetInt(
            BoosterController::PREFS_ROTATE_COUNT, BoosterController::DEFAULT_ROTATE_COUNT));
}

void RotateShopBar::AnimateReceivingRotateIcon() {
    StartSequence(YieldAnimateReceivingRotateIcon());
}

engine::Sequence RotateShopBar::YieldAnimateReceivingRotateIcon() {
    if (m_Sound) m_Sound->PlayGotSpin();
    if (_receivedRotateIconObject) _receivedRotateIconObject->SetActive(true);
    // The icon set active above stays up for this wait.
    co_await engine::Seconds(RECEIVED_DURATION);
    if (_receivedRotateIconObject) _receivedRotateIconObject->SetActive(false);
}
