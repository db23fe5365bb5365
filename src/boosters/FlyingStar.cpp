/*
 * Flies a star to a point over 1.3 seconds, fading and turning it on the way, then hides it and
 * calls back. Move resets the look and rotation first, so the same star can fly again.
 */
#include "boosters/FlyingStar.h"

#include <utility>

#include "engine/Node.h"
#include "engine/SpriteRenderer.h"
#include "engine/Tween.h"
#include "engine/Tweening.h"

engine::Node& FlyingStar::VTransform() {
    if (!m_Transform) m_Transform = &GetNode();
    return *m_Transform;
}

void FlyingStar::Move(engine::Vec2 targetPosition, std::function<void()> onCompleted) {
    if (!m_Renderer) m_Renderer = GetNode().GetComponent<engine::SpriteRenderer>();
    engine::Node& n = VTransform();
    if (m_Renderer) {
        m_Renderer->enabled = true;
        m_Renderer->color = engine::Color{1, 1, 0, 1};
    }
    n.localRotation = 0;
    engine::Timeline& move = engine::TweenManager::Of(GetNode()).CreateTimeline();
    move.SetTarget(n.GetLife());
    // The three tweens all start at 0 and run side by side. InQuint holds the fade back: halfway
    // through, 0.5 to the fifth power, about 3 percent, of the alpha is gone.
    if (m_Renderer)
        move.Insert(
            0, engine::TweenAlpha(*m_Renderer, 0, MOVE_DURATION).SetEase(engine::Ease::InQuint));
    move.Insert(0, engine::TweenRotation(n, 180, MOVE_DURATION));
    move.Insert(0, engine::TweenMove(n, {targetPosition.x, targetPosition.y, 0}, MOVE_DURATION)
                       .SetEase(engine::Ease::InBack));
    move.OnComplete([this, onCompleted = std::move(onCompleted)] {
        if (m_Renderer) m_Renderer->enabled = false;
        if (onCompleted) onCompleted();
    });
}
