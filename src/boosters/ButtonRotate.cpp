/*
 * Keeps a rotate button's face in step with the stored rotate count and turns its icon half round
 * when rotate mode changes. The mode flag flips at once, while the icon's sprite and the button's
 * face follow when the turn completes. Repeated calls for the mode already set do nothing.
 */
#include "boosters/ButtonRotate.h"

#include "boosters/BoosterController.h"
#include "engine/Node.h"
#include "engine/SpriteRenderer.h"
#include "engine/Tween.h"
#include "engine/Tweening.h"
#include "foundation/PrefsUtils.h"

namespace {

int StoredRotateCount() {
    return PrefsUtils::GetInt(BoosterController::PREFS_ROTATE_COUNT,
                              BoosterController::DEFAULT_ROTATE_COUNT);
}

}  // namespace

void ButtonRotate::UpdateButtonState() {
    if (_buttonRenderer)
        _buttonRenderer->sprite =
            StoredRotateCount() > 0 ? _normalButtonSprite : _disableButtonSprite;
}

void ButtonRotate::Init() {
    UpdateButtonState();
    if (_rotateIconRenderer) _rotateIconRenderer->sprite = _rotateOffSprite;
    if (_rotateIconTransform) _rotateIconTransform->localRotation = 0;
    _enabledRotate = false;
}

void ButtonRotate::EnableRotate() {
    if (_enabledRotate) return;
    _enabledRotate = true;
    if (!_rotateIconTransform) return;
    engine::Node& icon = *_rotateIconTransform;
    // A turn still running would fight the new one over the same rotation, so it is killed first.
    // The new turn starts from wherever the icon stands: after Init that is 0, so it runs to -180.
    engine::TweenManager::Of(GetNode()).Kill(&icon);
    engine::TweenRotation(icon, icon.localRotation - 180, TURN_DURATION).OnComplete([this, &icon] {
        if (_rotateIconRenderer) _rotateIconRenderer->sprite = _rotateOnSprite;
        icon.localRotation = -180;
        UpdateButtonState();
    });
}

void ButtonRotate::DisableRotate() {
    if (!_enabledRotate) return;
    _enabledRotate = false;
    // Without an icon the mode still changes; just the turn and what follows it are skipped.
    if (!_rotateIconTransform) return;
    engine::Node& icon = *_rotateIconTransform;
    engine::TweenManager::Of(GetNode()).Kill(&icon);
    engine::TweenRotation(icon, icon.localRotation + 180, TURN_DURATION).OnComplete([this, &icon] {
        if (_rotateIconRenderer) _rotateIconRenderer->sprite = _rotateOffSprite;
        icon.localRotation = 180;
        UpdateButtonState();
    });
}
