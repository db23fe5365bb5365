#pragma once

#include "foundation/BaseBehaviour.h"

namespace engine {
class Node;
}

// The booster icon that flies from the opened chest to its button; the inventory moves it.
class FlyingBoosterIcon : public BaseBehaviour {
public:
    // Set in the scene: the sparks that follow the icon.
    engine::Node* _trail = nullptr;

    void EnableTrail(bool enable);
    engine::Node& VTransform();

private:
    engine::Node* m_Transform = nullptr;
};
