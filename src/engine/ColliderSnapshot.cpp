/*
 * Freezes the enabled, active box colliders into flat records, so that point tests need not walk
 * the node tree. Capture has to run before any query and again once a collider changes.
 * OverlapPoint rejects a point by the bounds around all boxes, then by each box's own, and leaves
 * the exact answer to Contains, which tests in the box's own space.
 */
#include "engine/ColliderSnapshot.h"

#include <algorithm>
#include <cmath>

#include "engine/BoxCollider2D.h"
#include "engine/Node.h"

namespace engine {

namespace {
Vec2 Min(Vec2 a, Vec2 b) {
    return {std::min(a.x, b.x), std::min(a.y, b.y)};
}
Vec2 Max(Vec2 a, Vec2 b) {
    return {std::max(a.x, b.x), std::max(a.y, b.y)};
}
bool Inside(Vec2 p, Vec2 min, Vec2 max) {
    return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y;
}
}  // namespace

void ColliderSnapshot::Capture(const std::vector<BoxCollider2D*>& colliders) {
    m_Boxes.clear();
    // Inside out, so the first box replaces them; with no box captured they stay so and
    // OverlapPoint returns -1.
    m_WorldMin = {INFINITY, INFINITY};
    m_WorldMax = {-INFINITY, -INFINITY};
    for (const BoxCollider2D* c : colliders) {
        if (!c->enabled || !c->GetNode().ActiveInHierarchy()) continue;
        // Each node scales, then turns, then moves; the chain up to the root makes one map.
        Affine2D localToWorld;
        // Each parent's map goes on the left, so a point passes through the collider's own node
        // first and the root last.
        for (const Node* n = &c->GetNode(); n; n = n->Parent())
            localToWorld = Affine2D::Translate(n->localPosition.xy()) *
                           Affine2D::Rotate(n->localRotation) *
                           Affine2D::Scale(n->localScale.xy()) * localToWorld;
        Box box;
        // A box squashed to nothing covers no point.
        if (!localToWorld.Inverse(box.worldToLocal)) continue;
        const Vec2 half = c->size * 0.5f;
        box.min = c->offset - half;
        box.max = c->offset + half;
        box.order = c->order;
        box.worldMin = {INFINITY, INFINITY};
        box.worldMax = {-INFINITY, -INFINITY};
        // Once turned, any corner may be the outermost: a 2 by 2 box at 45 degrees reaches about
        // 1.41 each way.
        for (const Vec2 corner :
             {box.min, box.max, Vec2{box.min.x, box.max.y}, Vec2{box.max.x, box.min.y}}) {
            const Vec2 w = localToWorld.Apply(corner);
            box.worldMin = Min(box.worldMin, w);
            box.worldMax = Max(box.worldMax, w);
        }
        // A hair wider, so rounding in the quick test never turns away a point on the edge.
        const Vec2 extent = box.worldMax - box.worldMin;
        // For a 9 by 4 extent this is 1e-4 * (1 + 9) = 0.001; the 1 keeps a tiny box padded too.
        const float pad = 1e-4f * (1 + std::max(extent.x, extent.y));
        box.worldMin = box.worldMin - Vec2{pad, pad};
        box.worldMax = box.worldMax + Vec2{pad, pad};
        m_WorldMin = Min(m_WorldMin, box.worldMin);
        m_WorldMax = Max(m_WorldMax, box.worldMax);
        // Skipped colliders leave no gap, so an index counts captured boxes, not places in
        // `colliders`.
        m_Boxes.push_back(box);
    }
}

bool ColliderSnapshot::Contains(int index, Vec2 world) const {
    const Box& b = m_Boxes[static_cast<size_t>(index)];
    return Inside(b.worldToLocal.Apply(world), b.min, b.max);
}

int ColliderSnapshot::OverlapPoint(Vec2 world) const {
    // Most particles fly far from every box.
    if (!Inside(world, m_WorldMin, m_WorldMax)) return -1;
    int best = -1;
    for (int i = 0; i < static_cast<int>(m_Boxes.size()); ++i) {
        const Box& b = m_Boxes[static_cast<size_t>(i)];
        if (!Inside(world, b.worldMin, b.worldMax) || !Contains(i, world)) continue;
        // On equal orders the later box wins: orders 2, 5, 5 give index 2.
        if (best < 0 || b.order >= m_Boxes[static_cast<size_t>(best)].order) best = i;
    }
    return best;
}

}  // namespace engine
