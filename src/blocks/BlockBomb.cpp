#include "blocks/BlockBomb.h"

#include <utility>

#include "blocks/FollowTarget.h"
#include "engine/Node.h"
#include "engine/Pool.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/Tween.h"
#include "engine/Tweening.h"
#include "foundation/Logger.h"

using engine::Node;
using engine::Vec3;

Node& BlockBomb::Transform() {
    if (!m_Transform) m_Transform = &GetNode();
    return *m_Transform;
}

void BlockBomb::ConfigureOriginalPosition(Vec3 localPos) {
    Transform().localPosition = localPos;
    m_OriginalPosition = Transform().Position();
}

void BlockBomb::HandleSelected(Vec3 worldPos, float lift) {
    m_Lift = lift;
    m_HandMoving = false;
    m_HandReleased = false;
    m_ShouldMoveBack = false;
    m_ShouldBePlaced = false;
    m_ShouldMove = true;
    m_TargetPosition = worldPos + Vec3(0, m_Lift, 0);
    m_LastTargetPosition = m_TargetPosition;
    Scale(1, 0.2f);
}

void BlockBomb::HandleMoving(Vec3 worldPos) {
    m_TargetPosition = worldPos + Vec3(0, m_Lift, 0);
    if ((m_TargetPosition - m_LastTargetPosition).Magnitude() >= MOVE_THRESHOLD && !m_HandMoving) {
        Scale(1, 0.05f);
        m_HandMoving = true;
    }
    m_ShouldMove = true;
}

void BlockBomb::HandleRelease() {
    m_HandReleased = true;
}

void BlockBomb::MoveBack() {
    m_ShouldMoveBack = true;
    m_TargetPosition = m_OriginalPosition;
    Scale(1, 0.2f);
}

void BlockBomb::Scale(float blockScale, float duration, std::function<void()> onComplete) {
    Node& n = Transform();
    engine::TweenManager::Of(GetNode()).Kill(&n);
    engine::Tween& t = engine::TweenScale(n, Vec3{blockScale, blockScale, 1}, duration);
    if (onComplete) t.OnComplete(std::move(onComplete));
}

void BlockBomb::Reset() {
    m_ShouldMove = false;
    m_ShouldMoveBack = false;
}

void BlockBomb::Explode() {
    engine::Pool* pool = engine::Pool::Of(GetNode());
    if (pool && !m_ExplosionTemplate.empty()) {
        // Unturned, with no parent, at the template's own scale.
        if (!pool->Spawn(m_ExplosionTemplate, Transform().Position()))
            Logger::e("BlockBomb: no explosion template named " + m_ExplosionTemplate);
    }
    m_ShouldMove = false;
    m_ShouldMoveBack = false;
    engine::TweenManager::Of(GetNode()).Kill(&Transform());
    if (pool) pool->Despawn(&Transform());
}

void BlockBomb::LateUpdate() {
    if (!m_ShouldMove) return;
    const float speed =
        FollowSpeed({m_HandReleased, m_HandMoving, m_ShouldBePlaced, m_ShouldMoveBack});
    Node& node = Transform();
    const Vec3 start = node.Position();
    const Vec3 toTarget = m_TargetPosition - start;
    node.SetPosition(
        FollowStep(start, m_TargetPosition, speed, engine::Time::Of(node).DeltaTime()));
    // The target is of where the bomb stands, so it moves on while the bomb catches up with a
    // finger at rest.
    if (!m_HandReleased && !m_ShouldMoveBack && node.Position() != start && m_OnTargetMoved)
        m_OnTargetMoved(*this);
    // Judged on where the bomb stood before this frame's step, as the block piece does.
    if (toTarget.SqrMagnitude() <= SNAP_BACK_SQR_DISTANCE && m_ShouldMoveBack) {
        node.SetPosition(m_TargetPosition);
        m_ShouldMove = false;
        m_ShouldMoveBack = false;
    }
    // Drawn on demand: a bomb on its way asks for the frames that bring it there.
    if (m_ShouldMove && node.Position() != m_TargetPosition)
        if (engine::Scene* scene = node.GetScene()) scene->RequestFrames();
}
