/*
 * Keeps each collider in its scene's list while it belongs there, and answers point and tag
 * queries by walking that list in join order. Attaching and detaching reuse the join and leave
 * hooks when the node has a scene.
 */
#include "engine/BoxCollider2D.h"

#include <algorithm>

#include "engine/Node.h"
#include "engine/Scene.h"

namespace engine {

void BoxCollider2D::OnAttach() {
    if (Scene* s = GetNode().GetScene()) OnJoinScene(*s);
}
void BoxCollider2D::OnDetach() {
    if (Scene* s = GetNode().GetScene()) OnLeaveScene(*s);
}
void BoxCollider2D::OnJoinScene(Scene& scene) {
    scene.m_Colliders.push_back(this);
}
void BoxCollider2D::OnLeaveScene(Scene& scene) {
    std::erase(scene.m_Colliders, this);
}

bool BoxCollider2D::Contains(Vec2 world) const {
    // Testing in local space lets the node's own transform shape the box. A width of 2 with an
    // offset of 1 covers local x from 0 to 2, edges included.
    const Vec3 local = GetNode().InverseTransformPoint(Vec3(world));
    const float hx = size.x * 0.5f, hy = size.y * 0.5f;
    return local.x >= offset.x - hx && local.x <= offset.x + hx && local.y >= offset.y - hy &&
           local.y <= offset.y + hy;
}

Vec2 BoxCollider2D::WorldCenter() const {
    return GetNode().TransformPoint(Vec3(offset)).xy();
}

BoxCollider2D* BoxCollider2D::OverlapPoint(const Scene* scene, Vec2 world) {
    BoxCollider2D* best = nullptr;
    if (!scene) return best;
    for (BoxCollider2D* c : scene->Colliders()) {
        if (!c->enabled || !c->GetNode().ActiveInHierarchy() || !c->Contains(world)) continue;
        // On equal order the later joiner wins: orders 1, 2, 2 pick the third.
        if (!best || c->order >= best->order) best = c;
    }
    return best;
}

BoxCollider2D* BoxCollider2D::FindByTag(const Scene* scene, std::string_view tag) {
    BoxCollider2D* best = nullptr;
    if (!scene) return best;
    for (BoxCollider2D* c : scene->Colliders())
        if (c->enabled && c->GetNode().ActiveInHierarchy() && c->GetNode().Tag() == tag) best = c;
    return best;
}

}  // namespace engine
