#include "engine/ColliderSnapshot.h"

#include <algorithm>
#include <cmath>

#include "engine/BoxCollider2D.h"
#include "engine/Node.h"

namespace engine {

namespace {
constexpr float kDegToRad = 3.14159265358979323846f / 180.f;
}

void ColliderSnapshot::Capture() {
    m_Boxes.clear();
    m_WorldMin = {INFINITY, INFINITY};
    m_WorldMax = {-INFINITY, -INFINITY};
    for (const BoxCollider2D* c : BoxCollider2D::All()) {
        if (!c->enabled || !c->GetNode().ActiveInHierarchy()) continue;
        // Compose the chain's scale-rotate-translate steps into one affine map, local to world.
        float m00 = 1, m01 = 0, m10 = 0, m11 = 1, tx = 0, ty = 0;
        for (const Node* n = &c->GetNode(); n; n = n->Parent()) {
            float cs = 1, sn = 0;
            if (n->localRotation != 0) {
                const float r = n->localRotation * kDegToRad;
                cs = std::cos(r), sn = std::sin(r);
            }
            const float a00 = cs * n->localScale.x, a01 = -sn * n->localScale.y;
            const float a10 = sn * n->localScale.x, a11 = cs * n->localScale.y;
            const float b00 = a00 * m00 + a01 * m10, b01 = a00 * m01 + a01 * m11;
            const float b10 = a10 * m00 + a11 * m10, b11 = a10 * m01 + a11 * m11;
            const float ux = a00 * tx + a01 * ty + n->localPosition.x;
            const float uy = a10 * tx + a11 * ty + n->localPosition.y;
            m00 = b00, m01 = b01, m10 = b10, m11 = b11, tx = ux, ty = uy;
        }
        const float det = m00 * m11 - m01 * m10;
        // A box squashed to nothing covers no point.
        if (det == 0 || !std::isfinite(det)) continue;
        Box box;
        box.i00 = m11 / det, box.i01 = -m01 / det, box.i10 = -m10 / det, box.i11 = m00 / det;
        box.origin = {tx, ty};
        const Vec2 half = c->size * 0.5f;
        box.min = c->offset - half;
        box.max = c->offset + half;
        box.order = c->order;
        box.worldMin = {INFINITY, INFINITY};
        box.worldMax = {-INFINITY, -INFINITY};
        for (const Vec2 corner :
             {box.min, box.max, Vec2{box.min.x, box.max.y}, Vec2{box.max.x, box.min.y}}) {
            const Vec2 w{m00 * corner.x + m01 * corner.y + tx,
                         m10 * corner.x + m11 * corner.y + ty};
            box.worldMin = {std::min(box.worldMin.x, w.x), std::min(box.worldMin.y, w.y)};
            box.worldMax = {std::max(box.worldMax.x, w.x), std::max(box.worldMax.y, w.y)};
        }
        // A hair wider, so rounding in the quick test never turns away a point on the edge.
        const float pad = 1e-4f * (1 + std::max(box.worldMax.x - box.worldMin.x,
                                                box.worldMax.y - box.worldMin.y));
        box.worldMin = box.worldMin - Vec2{pad, pad};
        box.worldMax = box.worldMax + Vec2{pad, pad};
        m_WorldMin = {std::min(m_WorldMin.x, box.worldMin.x),
                      std::min(m_WorldMin.y, box.worldMin.y)};
        m_WorldMax = {std::max(m_WorldMax.x, box.worldMax.x),
                      std::max(m_WorldMax.y, box.worldMax.y)};
        m_Boxes.push_back(box);
    }
}

bool ColliderSnapshot::Contains(int index, Vec2 world) const {
    const Box& b = m_Boxes[static_cast<size_t>(index)];
    const float dx = world.x - b.origin.x, dy = world.y - b.origin.y;
    const float x = b.i00 * dx + b.i01 * dy, y = b.i10 * dx + b.i11 * dy;
    return x >= b.min.x && x <= b.max.x && y >= b.min.y && y <= b.max.y;
}

int ColliderSnapshot::OverlapPoint(Vec2 world) const {
    // Most particles fly far from every box.
    if (world.x < m_WorldMin.x || world.x > m_WorldMax.x || world.y < m_WorldMin.y ||
        world.y > m_WorldMax.y)
        return -1;
    int best = -1;
    for (int i = 0; i < static_cast<int>(m_Boxes.size()); ++i) {
        const Box& b = m_Boxes[static_cast<size_t>(i)];
        if (world.x < b.worldMin.x || world.x > b.worldMax.x || world.y < b.worldMin.y ||
            world.y > b.worldMax.y)
            continue;
        if (Contains(i, world) && (best < 0 || m_Boxes[static_cast<size_t>(i)].order >=
                                                   m_Boxes[static_cast<size_t>(best)].order))
            best = i;
    }
    return best;
}

}  // namespace engine
