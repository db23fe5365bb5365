#include "score/FloatingScore.h"

#include <string>

#include "engine/Node.h"
#include "engine/Pool.h"
#include "engine/TextRenderer.h"
#include "engine/Tween.h"
#include "engine/Tweening.h"

void FloatingScore::Show(int score, GridElementType type) {
    (void)type;
    engine::Node& node = GetNode();
    m_Text->text = "+" + std::to_string(score);
    m_Text->color.a = 1;
    node.localScale = {0.6f, 0.6f, 1};
    const engine::Vec3 start = node.localPosition;
    engine::Timeline& t = engine::Tweens::CreateTimeline();
    t.Insert(0, engine::TweenScale(node, 1.f, 0.25f).SetEase(engine::Ease::OutBack));
    t.Insert(0, engine::TweenLocalMove(node, start + engine::Vec3{0, 1.2f, 0}, 0.9f));
    t.Insert(0.5f, engine::TweenAlpha(*m_Text, 0, 0.4f));
    t.AppendCallback([&node] {
        if (engine::Pool* pool = engine::Pool::Current()) pool->Despawn(&node);
    });
    t.SetTarget(node.GetLife());
}
