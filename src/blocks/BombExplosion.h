#pragma once

#include "foundation/BaseBehaviour.h"

namespace engine {
class SpriteRenderer;
}

// The bomb's blast where it lands: a flash, a shock ring and smoke, played each time the pooled
// effect comes out. Its debris is a particle burst on its own node.
class BombExplosion : public BaseBehaviour {
public:
    static constexpr float DURATION = 0.9f;

    // Set in the scene.
    engine::SpriteRenderer* m_Flash = nullptr;
    engine::SpriteRenderer* m_Ring = nullptr;
    engine::SpriteRenderer* m_Smoke = nullptr;

    void OnEnable() override;
};
