#pragma once

#include <functional>

#include "engine/Math.h"
#include "foundation/BaseBehaviour.h"

namespace engine {
class Node;
class SpriteRenderer;
}  // namespace engine

// A star that flies itself to a point, fading and turning as it goes.
class FlyingStar : public BaseBehaviour {
public:
    static constexpr float MOVE_DURATION = 1.3f;

    // Set in the scene, or found on the star's own node.
    engine::SpriteRenderer* m_Renderer = nullptr;

    void Move(engine::Vec2 targetPosition, std::function<void()> onCompleted = nullptr);
    engine::Node& VTransform();

private:
    engine::Node* m_Transform = nullptr;
};
