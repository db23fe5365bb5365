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
    void Capture();
    // The topmost box at a world point (higher order first, then the newest), or -1.
    int OverlapPoint(Vec2 world) const;
    bool Contains(int box, Vec2 world) const;
    size_t size() const { return m_Boxes.size(); }

private:
    struct Box {
        // local = inverse * (world - origin); the box spans min..max in local space.
        float i00 = 1, i01 = 0, i10 = 0, i11 = 1;
        Vec2 origin, min, max;
        Vec2 worldMin, worldMax;  // the box's bounds in the world, a quick first test
        int order = 0;
    };
    std::vector<Box> m_Boxes;
    Vec2 m_WorldMin, m_WorldMax;  // around every box  // kept between captures, so a warm capture
                                  // allocates nothing
};

}  // namespace engine
