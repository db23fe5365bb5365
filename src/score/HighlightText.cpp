/*
 * Shows a praise picture with the motion of the floating score. Show moves the node sideways into
 * the safe area first, then starts PopUp and the fade, and resets the picture before giving the
 * node back.
 */
#include "score/HighlightText.h"

#include <algorithm>
#include <cmath>

#include "engine/Camera.h"
#include "engine/Node.h"
#include "engine/Pool.h"
#include "engine/Screen.h"
#include "engine/SpriteRenderer.h"
#include "engine/Tween.h"
#include "engine/Tweening.h"
#include "score/FloatingScore.h"

void HighlightText::OnValidate() {
    if (!m_Renderer) m_Renderer = GetNode().GetComponent<engine::SpriteRenderer>();
}

void HighlightText::KeepInsideTheSafeArea() {
    const engine::Camera* camera = engine::Camera::MainOf(GetNode());
    if (!camera || !m_Renderer) return;
    // The picture at its full size and tilted as it hops, with room for the camera's shake.
    constexpr float kTilt = FloatingScore::TILT * 3.14159265f / 180;
    constexpr float kShake = 0.15f;
    const float w = m_Renderer->size.x * 0.5f, h = m_Renderer->size.y * 0.5f;
    // Half the width of the tilted picture's bounding box: for 4 by 1.21 it is 1.99 + 0.07 + 0.15,
    // about 2.21.
    const float half = w * std::cos(kTilt) + h * std::sin(kTilt) + kShake;
    const engine::Rect safe = engine::Screen::SafeArea();
    const float left = camera->ScreenToWorldPoint({safe.x, 0, 0}).x + half;
    const float right = camera->ScreenToWorldPoint({safe.x + safe.width, 0, 0}).x - half;
    engine::Vec3 at = GetNode().Position();
    // std::clamp needs its low bound no higher than its high one, so a picture too wide for the
    // area is centred in it instead. With edges at -3.6 and 3.6, the middle stays within about
    // 1.39 of 0.
    at.x = left <= right ? std::clamp(at.x, left, right) : (left + right) / 2;
    GetNode().SetPosition(at);
}

void HighlightText::Show(const engine::Sprite* sprite) {
    // Needs m_Renderer, so OnValidate must have found it before the first Show.
    m_Renderer->sprite = sprite;
    m_Renderer->color = engine::Color::White();
    KeepInsideTheSafeArea();
    engine::Node* node = NodePtr();
    engine::SpriteRenderer* picture = m_Renderer;
    FloatingScore::PopUp(*node)
        .Insert(FloatingScore::FADE_START,
                engine::TweenAlpha(*picture, 0, FloatingScore::FADE_DURATION))
        .OnComplete([node, picture] {
            picture->color = engine::Color::White();
            node->localScale = {0, 0, node->localScale.z};
            if (engine::Pool* pool = engine::Pool::Of(*node)) pool->Despawn(node);
        });
}

const engine::Sprite* HighlightText::sprite() const {
    return m_Renderer ? m_Renderer->sprite : nullptr;
}
