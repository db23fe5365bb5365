#pragma once

#include "engine/Math.h"
#include "foundation/BaseBehaviour.h"

namespace engine {
class Node;
}

// The wooden block a cleared cell leaves behind: it pops, spins and falls away (or is blown
// away by a bomb), then goes back to the pool at scale 1.
class BreakBlockAnimation : public BaseBehaviour {
public:
    static constexpr float DURATION = 1.2f;

    void Break();
    void BreakByBomb(engine::Vec3 explodingPoint);

private:
    engine::Node& Transform();
    // Ends the flight: scale back to 1 and return to the pool.
    void Finish();

    engine::Node* m_Transform = nullptr;
};
