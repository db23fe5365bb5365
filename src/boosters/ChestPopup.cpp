/*
 * Shows and hides a popup by scaling its node between 0 and 1, with an icon and an amount filled
 * in separately by UpdateInfo. Init shrinks it to nothing, Show grows it, and Hide is reached from
 * a tap or from the three-second automatic sequence. The showing flag ties these together: it
 * rises when Show starts and falls when the shrinking ends.
 */
#include "boosters/ChestPopup.h"

#include <string>

#include "engine/Input.h"
#include "engine/Node.h"
#include "engine/SpriteRenderer.h"
#include "engine/TextRenderer.h"
#include "engine/Time.h"
#include "engine/Tween.h"
#include "engine/Tweening.h"

engine::Node& ChestPopup::VTransform() {
    if (!m_Transform) m_Transform = &GetNode();
    return *m_Transform;
}

void ChestPopup::Init() {
    VTransform().localScale = {0, 0, 0};
}

void ChestPopup::UpdateInfo(BoosterType type, int amount) {
    if (_amountText) _amountText->text = "x" + std::to_string(amount);
    const engine::Sprite* icon = nullptr;
    switch (type) {
        case BoosterType::ROTATE:
            icon = _iconRotateSprite;
            break;
        case BoosterType::SWITCH:
            icon = _iconSwitchSprite;
            break;
        case BoosterType::BOMB:
            icon = _iconBombSprite;
            break;
        // The amount is already written by now; a type without an icon here leaves the previous
        // icon in place.
        default:
            return;
    }
    if (_iconRenderer) _iconRenderer->sprite = icon;
}

void ChestPopup::Show() {
    if (_showing) return;
    _showing = true;
    m_ShownFrame = engine::Time::Of(GetNode()).FrameCount();
    engine::Node& n = VTransform();
    // Show and Hide drive the same scale, so each kills the other's tween before starting its own.
    engine::TweenManager::Of(GetNode()).Kill(&n);
    engine::TweenScale(n, 1, 0.5f).SetEase(engine::Ease::OutBack);
}

void ChestPopup::Hide() {
    engine::Node& n = VTransform();
    engine::TweenManager::Of(GetNode()).Kill(&n);
    engine::TweenScale(n, 0, 0.3f).SetEase(engine::Ease::InBack).OnComplete([this] {
        // Until the 0.3 seconds are over the popup still counts as showing, and a Show call in
        // that time returns at its guard.
        _showing = false;
    });
}

void ChestPopup::Update() {
    // The tap on the chest that opened the popup must not close it again in the same frame.
    const engine::Input& input = engine::Input::Of(GetNode());
    if (!_showing || input.TouchCount() == 0) return;
    if (m_ShownFrame == engine::Time::Of(GetNode()).FrameCount()) return;
    if (input.GetTouch(0).phase == engine::TouchPhase::Began) Hide();
}

void ChestPopup::ShowThenAutomaticHide() {
    StartSequence(YieldShowThenAutomaticHide());
}

engine::Sequence ChestPopup::YieldShowThenAutomaticHide() {
    Show();
    co_await engine::Seconds(3);
    Hide();
}
