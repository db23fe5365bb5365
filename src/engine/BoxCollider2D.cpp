/*
 * Keeps the attached colliders in one shared list, in attach order, and scans it for hit tests and
 * tag lookups. Both skip disabled or inactive colliders and rely on list order to settle ties.
 */
#include "engine/BoxCollider2D.h"

#include <algorithm>

#include "engine/Node.h"

namespace engine {

void BoxCollider2D::OnAttach() {
    s_All.push_back(this);
}
void BoxCollider2D::OnDetach() {
    std::erase(s_All, this);
}

bool BoxCollider2D::Contains(Vec2 world) const {
    // Moving the point into the node's space leaves a plain range test, even for a turned box;
    // edges count as inside.
    const Vec3 local = GetNode().InverseTransformPoint(Vec3(world));
    const float hx = size.x * 0.5f, hy = size.y * 0.5f;
    return local.x >= offset.x - hx && local.x <= offset.x + hx && local.y >= offset.y - hy &&
           local.y <= offset.y + hy;
}

Vec2 BoxCollider2D::WorldCenter() const {
    return GetNode().TransformPoint(Vec3(offset)).xy();
}

BoxCollider2D* BoxCollider2D::OverlapPoint(Vec2 world) {
    BoxCollider2D* best = nullptr;
    for (BoxCollider2D* c : s_All) {
        if (!c->enabled || !c->GetNode().ActiveInHierarchy() || !c->Contains(world)) continue;
        // With >=, a later collider of equal order wins: orders 1, 2, 2 pick the third.
        if (!best || c->order >= best->order) best = c;
    }
    return best;
}

BoxCollider2D* BoxCollider2D::FindByTag(std::string_view tag) {
    BoxCollider2D* best = nullptr;
    for (BoxCollider2D* c : s_All)
        if (c->enabled && c->GetNode().ActiveInHierarchy() && c->GetNode().Tag() == tag) best = c;
    return best;
}

}  // namespace engine
