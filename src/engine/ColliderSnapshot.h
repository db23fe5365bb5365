#pragma once

#include <vector>

#include "engine/Math.h"

namespace engine {

class BoxCollider2D;

// The active colliders as they stand at one moment, for many point tests in a row: each box's
// world-to-local map is worked out once, not once a test. Answers as BoxCollider2D's own tests
// would, until something moves, shows, hides or switches a collider.
class ColliderSnapshot {
public:
    void Capture(const std::vector<BoxCollider2D*>& colliders);
    // The topmost box at a world point (higher order first, then the newest), or -1.
    int OverlapPoint(Vec2 world) const;
    bool Contains(int box, Vec2 world) const;
    size_t size() const { return m_Boxes.size(); }

private:
    struct Box {
        Affine2D worldToLocal;
        Vec2 min, max;            // the box in its node's space
        Vec2 worldMin, worldMax;  // its bounds in the world, a quick first test
        int order = 0;
    };
    std::vector<Box> m_Boxes;     // kept between captures, so a warm capture allocates nothing
    Vec2 m_WorldMin, m_WorldMax;  // around every box
};

}  // namespace engine
