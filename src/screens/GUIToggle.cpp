/*
 * Drives a two-state switch in two ways: Configure puts the knob, pictures and label in place at
 * once, while Animate tweens them there. Both take the knob's end position from KnotX, which needs
 * the rectangle that Awake looks up.
 */
#include "screens/GUIToggle.h"

#include "engine/Image.h"
#include "engine/Node.h"
#include "engine/RectTransform.h"
#include "engine/Text.h"
#include "engine/Tween.h"
#include "engine/Tweening.h"

void GUIToggle::Awake() {
    if (!m_RectTrans) m_RectTrans = GetNode().GetComponent<engine::RectTransform>();
}

float GUIToggle::KnotX(bool on) const {
    const float w = m_RectTrans ? m_RectTrans->sizeDelta.x : 0;
    // Measured from the centre: a width of 100 gives 45 for on and -45 for off.
    return on ? w * 0.5f - 5 : w * -0.5f + 5;
}

void GUIToggle::Configure(bool isOn) {
    m_InfoText->text = isOn ? "On" : "OFF";
    m_InfoText->color = isOn ? m_OnColor : m_OffColor;
    m_OnKnotImage->color = engine::Color::White().WithAlpha(isOn ? 1.f : 0.f);
    m_OffKnotImage->color = engine::Color::White().WithAlpha(isOn ? 0.f : 1.f);
    m_KnotRectTrans->anchoredPosition = {KnotX(isOn), 0};
}

void GUIToggle::AnimateOn() {
    Animate(true);
}

void GUIToggle::AnimateOff() {
    Animate(false);
}

void GUIToggle::Animate(bool on) {
    // Starting from the opposite state's alphas makes the full crossfade run even if the toggle
    // already showed this state.
    m_OnKnotImage->color = engine::Color::White().WithAlpha(on ? 0.f : 1.f);
    m_OffKnotImage->color = engine::Color::White().WithAlpha(on ? 1.f : 0.f);
    engine::TweenAlpha(*m_OnKnotImage, on ? 1.f : 0.f, ANIMATION_DURATION);
    engine::TweenAlpha(*m_OffKnotImage, on ? 0.f : 1.f, ANIMATION_DURATION);
    engine::TweenColor(*m_InfoText, on ? m_OnColor : m_OffColor, ANIMATION_DURATION);
    const engine::Vec2 knot = m_KnotRectTrans->anchoredPosition;
    engine::TweenAnchorPosition(*m_KnotRectTrans, {KnotX(on), knot.y}, ANIMATION_DURATION);
    m_InfoText->text = on ? "ON" : "OFF";
}
