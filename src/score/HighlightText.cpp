/*
 * Shows a praise picture with the motion and fade times of FloatingScore, so a change to PopUp
 * changes both.
 */
#include "score/HighlightText.h"

#include "engine/Node.h"
#include "engine/Pool.h"
#include "engine/SpriteRenderer.h"
#include "engine/Tween.h"
#include "engine/Tweening.h"
#include "score/FloatingScore.h"

void HighlightText::OnValidate() {
    if (!m_Renderer) m_Renderer = GetNode().GetComponent<engine::SpriteRenderer>();
}

void HighlightText::Show(const engine::Sprite* sprite) {
    m_Renderer->sprite = sprite;
    // White also brings alpha back to 1, without which a reused picture would stay faded out.
    m_Renderer->color = engine::Color::White();
    engine::Node* node = NodePtr();
    engine::SpriteRenderer* picture = m_Renderer;
    FloatingScore::PopUp(*node)
        .Insert(FloatingScore::FADE_START,
                engine::TweenAlpha(*picture, 0, FloatingScore::FADE_DURATION))
        .OnComplete([node, picture] {
            picture->color = engine::Color::White();
            node->localScale = {0, 0, node->localScale.z};
            if (engine::Pool* pool = engine::Pool::Current()) pool->Despawn(node);
        });
}

const engine::Sprite* HighlightText::sprite() const {
    // The picture isn't cleared when the show ends, so this still gives the last one shown.
    return m_Renderer ? m_Renderer->sprite : nullptr;
}
