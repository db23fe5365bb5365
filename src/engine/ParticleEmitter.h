#pragma once

#include <functional>
#include <vector>

#include "engine/ColliderSnapshot.h"
#include "engine/Drawable.h"
#include "engine/Math.h"
#include "engine/Random.h"

namespace engine {

class Sprite;

struct Particle {
    Vec3 position;
    Vec3 velocity;
    float rotation = 0, angularVelocity = 0, size = 0.1f, life = 1, age = 0;
    Color color;
    const Sprite* sprite = nullptr;
    bool alive = false;
};

// Particles drawn in the world at their own positions, by the emitter's sorting order.
class ParticleEmitter : public Drawable {
public:
    std::vector<const Sprite*> sprites;         // one drawn per particle (none: solid squares)
    std::vector<Color> colors{Color::White()};  // one picked per particle
    float rate = 0;         // particles per second while the node is active in the hierarchy
    int burstOnEnable = 0;  // particles emitted each time the node becomes active
    Vec2 lifetime{0.6f, 1.0f}, speed{2, 4}, size{0.1f, 0.2f}, angularSpeed{-360, 360};
    float angleMin = 0, angleMax = 360;  // launch direction, degrees counter-clockwise from +x
    Vec2 spawnExtents{0, 0};             // half-size of the box around the node they start in
    float gravity = 9.8f;                // world units per s^2, downward
    float drag = 0;                      // velocity lost per second, as a fraction
    bool fadeOut = true, shrink = false;
    bool collideWithFloor = false;
    float floorY = -100;
    float bounce = 0.3f;
    bool collideWithColliders = false;  // enabled, active BoxCollider2D under the particle
    std::function<void(Vec3 where)> onCollision;  // each hit of a particle
    int maxParticles = 64;                        // a fixed pool, allocated once

    void Emit(int count);
    void Clear();
    int AliveCount() const;
    // The whole pool, dead slots included: the draw step reads it.
    const std::vector<Particle>& Particles() const { return m_Particles; }

    void OnAttach() override;
    void OnJoinScene(Scene& scene) override;
    void OnLeaveScene(Scene& scene) override;
    void OnActiveChanged(bool active) override;

    // The frame loop steps every emitter of its scene after the tweens.
    static void UpdateAll(Scene& scene, float dt);

private:
    void Step(float dt, const Scene& scene, ColliderSnapshot& colliders, bool& captured);
    void EnsurePool();

    std::vector<Particle> m_Particles;
    float m_RateCarry = 0;  // fraction of a particle owed by the rate
    bool m_PendingBurst = false;

    // Effects draw from their own source, so they never shift what a seeded game deals.
    static RandomGenerator& Rng();
};

}  // namespace engine
