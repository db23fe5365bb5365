/*
 * Plays the points of a clear on a pooled node. Show sets the text, takes the shared motion from
 * PopUp, adds its own fade and, at the end, puts back what the fade changed before the node
 * returns to its pool.
 */
#include "score/FloatingScore.h"

#include <string>

#include "engine/Node.h"
#include "engine/Pool.h"
#include "engine/TextRenderer.h"
#include "engine/Tween.h"
#include "engine/Tweening.h"

engine::Timeline& FloatingScore::PopUp(engine::Node& node) {
    node.localScale = {0, 0, node.localScale.z};
    // Read once, so both moves count from the start height: from 2 the hop reaches 3.5 and the
    // fall ends at -8.
    const float y0 = node.Position().y;
    engine::Node* n = &node;
    engine::Timeline& t = engine::TweenManager::Of(node).CreateTimeline();
    t.Append(engine::TweenScale(node, engine::Vec3{1, 1, node.localScale.z}, 0.7f)
                 .SetEase(engine::Ease::OutElastic));
    // The pop's 0.7 and this 0.5 put the tilt at 1.2, which is FADE_START; the hop and fall end at
    // 1.9.
    t.AppendInterval(0.5f);
    t.AppendCallback([n] { n->localRotation = TILT; });
    t.Append(engine::TweenMoveY(node, y0 + 1.5f, 0.2f));
    t.Append(engine::TweenMoveY(node, y0 - 10, 0.5f));
    t.SetTarget(node.GetLife());
    return t;
}

void FloatingScore::Awake() {
    if (m_ShadowText) m_ShadowAlpha = m_ShadowText->color.a;
}

void FloatingScore::Show(int score, GridElementType type) {
    (void)type;
    m_ScoreText->text = "+" + std::to_string(score);
    m_ScoreText->color = engine::Color::White();
    engine::Node* node = NodePtr();
    engine::TextRenderer* text = m_ScoreText;
    engine::TextRenderer* shadow = m_ShadowText;
    engine::Timeline& t = PopUp(*node);
    t.Insert(FADE_START, engine::TweenAlpha(*text, 0, FADE_DURATION));
    if (shadow) {
        shadow->text = text->text;
        shadow->color.a = m_ShadowAlpha;
        t.Insert(FADE_START, engine::TweenAlpha(*shadow, 0, FADE_DURATION));
    }
    t.OnComplete([node, text, shadow, alpha = m_ShadowAlpha] {
        text->text.clear();
        text->color.a = 1;
        if (shadow) {
            shadow->text.clear();
            shadow->color.a = alpha;
        }
        node->localScale = {0, 0, node->localScale.z};
        // Despawning comes last, once the node is reset for its next use.
        if (engine::Pool* pool = engine::Pool::Of(*node)) pool->Despawn(node);
    });
}
