/*
 * Throws a spawned block through the air and hands it back to its pool. Break and BreakByBomb both
 * stop the node's running tweens, read its present scale and position, and lay overlapping tweens
 * on one timeline whose completion calls Finish. The node must stand in its place before either is
 * called, since the whole flight is measured from there.
 */
#include "board/BreakBlockAnimation.h"

#include "engine/Node.h"
#include "engine/Pool.h"
#include "engine/Random.h"
#include "engine/Tween.h"
#include "engine/Tweening.h"

using engine::Ease;
using engine::Node;
using engine::Tween;
using engine::Vec3;

namespace {

// One world axis of a node's position, so the rise, the fall and the drift can overlap.
Tween& TweenMoveAxis(Node& node, bool alongX, float to, float duration) {
    // The lambdas run long after this call returns, so they carry their own copy of the pointer.
    Node* n = &node;
    return engine::TweenManager::Of(node)
        .To<float>(
            [n, alongX] {
                const Vec3 p = n->Position();
                return alongX ? p.x : p.y;
            },
            [n, alongX](float v) {
                // Reads the position afresh and changes one coordinate, so a tween on the other
                // axis keeps what it wrote.
                Vec3 p = n->Position();
                (alongX ? p.x : p.y) = v;
                n->SetPosition(p);
            },
            to, duration)
        .SetTarget(node.GetLife());
}

}  // namespace

Node& BreakBlockAnimation::Transform() {
    if (!m_Transform) m_Transform = NodePtr();
    return *m_Transform;
}

void BreakBlockAnimation::Break() {
    Node& node = Transform();
    engine::TweenManager::Of(GetNode()).Kill(
        &node);  // a reused effect never fights its last flight
    node.localRotation = 0;
    const float s = node.localScale.x;
    const Vec3 start = node.Position();
    const int angle = engine::Random::Range(-270, 270);
    const float dx = engine::Random::Range(-4.f, 4.f);
    const float dy = engine::Random::Range(2.f, 3.f);

    engine::Timeline& t = engine::TweenManager::Of(GetNode()).CreateTimeline();
    t.Insert(0, engine::TweenScale(node, s * 1.1f, 0.2f));
    // A plain float tween of the angle: it turns the whole way, however far.
    t.Insert(0, engine::TweenRotation(node, static_cast<float>(angle), DURATION));
    t.Insert(0, TweenMoveAxis(node, false, start.y + dy, 0.4f).SetEase(Ease::OutCubic));
    // The fall starts as the rise ends and lands with the spin and drift: 0.4 + 0.8 = 1.2, which
    // is DURATION.
    t.Insert(0.4f, TweenMoveAxis(node, false, start.y - 15, 0.8f).SetEase(Ease::InQuad));
    t.Insert(0, TweenMoveAxis(node, true, start.x + dx, DURATION).SetEase(Ease::Linear));
    t.OnComplete([this] { Finish(); }).SetTarget(node.GetLife());
}

void BreakBlockAnimation::BreakByBomb(Vec3 explodingPoint) {
    Node& node = Transform();
    engine::TweenManager::Of(GetNode()).Kill(&node);
    node.localRotation = 0;
    const float s = node.localScale.x;
    const Vec3 start = node.Position();
    const Vec3 away = start - explodingPoint;
    const float length = away.Magnitude();
    // A block right at the blast has no direction, and dividing by its length would blow up, so it
    // gets only the random offsets. A block 3 right and 4 up has length 5 and direction (0.6,
    // 0.8), so it flies 9 right and 12 up, plus dx and dy.
    const Vec3 dir = length > 1e-5f ? away * (1 / length) : Vec3{};
    const int angle = engine::Random::Range(-270, 270);
    const float dx = engine::Random::Range(-1.f, 1.f);
    const float dy = engine::Random::Range(2.f, 3.f);

    engine::Timeline& t = engine::TweenManager::Of(GetNode()).CreateTimeline();
    t.Insert(0, engine::TweenScale(node, s * 1.1f, 0.2f));
    t.Insert(0, engine::TweenRotation(node, static_cast<float>(angle), DURATION));
    t.Insert(0,
             TweenMoveAxis(node, false, start.y + 15 * dir.y + dy, 0.8f).SetEase(Ease::OutCubic));
    t.Insert(0, TweenMoveAxis(node, true, start.x + 15 * dir.x + dx, 1.0f).SetEase(Ease::Linear));
    t.OnComplete([this] { Finish(); }).SetTarget(node.GetLife());
}

void BreakBlockAnimation::Finish() {
    Node& node = Transform();
    // Both flights grow from the present scale, so a node kept at 1.1 would start its next pop
    // from there.
    node.localScale = Vec3::One();
    if (engine::Pool* pool = engine::Pool::Of(GetNode()))
        pool->Despawn(&node);
    else
        node.SetActive(false);
}
