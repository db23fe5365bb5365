/*
 * Switches a booster button between its states. Enabling and disabling move the flag, the disable
 * renderer, the collider and the plus badge together, so a change to one of them alone would leave
 * the button showing one state and acting in another. Using a booster starts an endless highlight
 * pulse and cancelling stops it; the bomb also trades its info group for the cancel renderer.
 * Scene references are checked before use, so an unset one just skips its step.
 */
#include "boosters/ButtonBooster.h"

#include <string>

#include "engine/BoxCollider2D.h"
#include "engine/Node.h"
#include "engine/SpriteRenderer.h"
#include "engine/TextRenderer.h"
#include "engine/Tween.h"
#include "engine/Tweening.h"
#include "sound/SoundManager.h"

namespace {

void SetActive(engine::Node* node, bool active) {
    if (node) node->SetActive(active);
}

void SetShown(engine::SpriteRenderer* renderer, bool shown) {
    if (renderer) renderer->enabled = shown;
}

}  // namespace

void ButtonBooster::Init() {
    SetActive(_receivedEffect, false);
}

void ButtonBooster::UpdateBoosterRemainingCount(int count) {
    if (_rotateCountText) _rotateCountText->text = std::to_string(count);
}

void ButtonBooster::Enable() {
    m_Enabled = true;
    SetShown(m_DisableRenderer, false);
    if (m_Collider) m_Collider->enabled = true;
    SetActive(m_PlusObject, true);
}

void ButtonBooster::Disable() {
    m_Enabled = false;
    SetShown(m_DisableRenderer, true);
    if (m_Collider) m_Collider->enabled = false;
    SetActive(m_PlusObject, false);
}

void ButtonBooster::TurnOnHighlight() {
    if (!m_HighlightRenderer) return;
    // Alpha starts at 0 so that each round, 0 to 1 and back to 0 in two seconds, joins the next
    // without a jump.
    m_HighlightRenderer->color = engine::Color{1, 1, 1, 0};
    m_HighlightRenderer->enabled = true;
    // One pulse for all the buttons: a new one stops the others where they stand.
    engine::TweenManager::Of(GetNode()).Kill(HIGHLIGHT_ID);
    engine::Timeline& pulse = engine::TweenManager::Of(GetNode()).CreateTimeline();
    pulse.Append(engine::TweenAlpha(*m_HighlightRenderer, 1, 1))
        .Append(engine::TweenAlpha(*m_HighlightRenderer, 0, 1))
        .SetId(HIGHLIGHT_ID)
        .SetLoops(-1)
        .SetTarget(GetNode().GetLife());
}

void ButtonBooster::TurnOffHighlight() {
    // The id is shared between buttons: this ends whichever pulse is running, though the renderer
    // hidden below is this button's own.
    engine::TweenManager::Of(GetNode()).Kill(HIGHLIGHT_ID);
    SetShown(m_HighlightRenderer, false);
}

void ButtonBooster::UseBomb() {
    SetActive(m_InfoGroupObject, false);
    SetShown(m_CancelButtonRenderer, true);
    TurnOnHighlight();
}

void ButtonBooster::CancelBomb() {
    SetActive(m_InfoGroupObject, true);
    SetShown(m_CancelButtonRenderer, false);
    TurnOffHighlight();
}

void ButtonBooster::UseRotate() {
    TurnOnHighlight();
}

void ButtonBooster::CancelRotate() {
    TurnOffHighlight();
}

void ButtonBooster::AnimateReceivingBoosterIcon() {
    StartSequence(YieldAnimateReceivingBoosterIcon());
}

engine::Sequence ButtonBooster::YieldAnimateReceivingBoosterIcon() {
    if (m_Sound) m_Sound->PlayGotSpin();
    // The effect stays up for 1.5 seconds, and the sequence waits without holding up the frame.
    SetActive(_receivedEffect, true);
    co_await engine::Seconds(1.5);
    SetActive(_receivedEffect, false);
}
