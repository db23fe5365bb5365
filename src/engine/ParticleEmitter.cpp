#include "engine/ParticleEmitter.h"

#include <algorithm>
#include <cmath>

#include "engine/Node.h"
#include "engine/Scene.h"

namespace engine {

namespace {
// Slower impacts are a particle coming to rest, not a hit: no report, so a splinter lying on a
// box does not sound every frame.
constexpr float kMinHitSpeed = 0.5f;
}  // namespace

RandomGenerator& ParticleEmitter::Rng() {
    static RandomGenerator rng(0x9A57C1E5u);
    return rng;
}

void ParticleEmitter::EnsurePool() {
    const size_t wanted = static_cast<size_t>(std::max(0, maxParticles));
    if (m_Particles.size() != wanted) m_Particles.assign(wanted, Particle{});
}

void ParticleEmitter::Emit(int count) {
    if (count <= 0 || !NodePtr() || !GetNode().ActiveInHierarchy()) return;
    EnsurePool();
    RandomGenerator& rng = Rng();
    const Vec3 origin = GetNode().Position();
    for (Particle& p : m_Particles) {
        if (count == 0) break;
        if (p.alive) continue;
        --count;
        p.position = origin + Vec3(rng.Range(-spawnExtents.x, spawnExtents.x),
                                   rng.Range(-spawnExtents.y, spawnExtents.y), 0);
        const float angle = rng.Range(angleMin, angleMax) * kDegToRad;
        const float s = rng.Range(speed.x, speed.y);
        p.velocity = {std::cos(angle) * s, std::sin(angle) * s, 0};
        p.rotation = rng.Range(0.f, 360.f);
        p.angularVelocity = rng.Range(angularSpeed.x, angularSpeed.y);
        p.size = rng.Range(size.x, size.y);
        p.life = std::max(rng.Range(lifetime.x, lifetime.y), 1e-4f);
        p.age = 0;
        p.color =
            colors.empty()
                ? Color::White()
                : colors[static_cast<size_t>(rng.Range(0, static_cast<int32_t>(colors.size())))];
        p.sprite =
            sprites.empty()
                ? nullptr
                : sprites[static_cast<size_t>(rng.Range(0, static_cast<int32_t>(sprites.size())))];
        p.alive = true;
    }
}

void ParticleEmitter::Clear() {
    for (Particle& p : m_Particles)
        p.alive = false;
    m_RateCarry = 0;
}

int ParticleEmitter::AliveCount() const {
    return static_cast<int>(std::count_if(m_Particles.begin(), m_Particles.end(),
                                          [](const Particle& p) { return p.alive; }));
}

void ParticleEmitter::OnAttach() {
    Drawable::OnAttach();
    // Attached to a live node: the burst waits for the first step, once the node is placed.
    m_PendingBurst = GetNode().ActiveInHierarchy();
}

void ParticleEmitter::OnJoinScene(Scene& scene) {
    Drawable::OnJoinScene(scene);
    scene.m_Emitters.push_back(this);
}

void ParticleEmitter::OnLeaveScene(Scene& scene) {
    Drawable::OnLeaveScene(scene);
    std::erase(scene.m_Emitters, this);
}

void ParticleEmitter::OnActiveChanged(bool active) {
    m_PendingBurst = false;
    if (active)
        Emit(burstOnEnable);
    else
        Clear();  // a hidden effect leaves nothing behind for its next use
}

void ParticleEmitter::Step(float dt, const Scene& scene, ColliderSnapshot& colliders,
                           bool& captured) {
    if (m_PendingBurst) {
        m_PendingBurst = false;
        Emit(burstOnEnable);
    }
    if (rate > 0) {
        m_RateCarry += rate * dt;
        const int due = static_cast<int>(m_RateCarry);
        m_RateCarry -= static_cast<float>(due);
        Emit(due);
    }
    const float keep = drag > 0 ? std::max(0.f, 1 - drag * dt) : 1.f;
    // By index: a hit's callback may emit or clear.
    for (size_t i = 0; i < m_Particles.size(); ++i) {
        Particle& p = m_Particles[i];
        if (!p.alive) continue;
        p.age += dt;
        if (p.age >= p.life) {
            p.alive = false;
            continue;
        }
        const Vec3 from = p.position;
        p.velocity.y -= gravity * dt;
        p.velocity = p.velocity * keep;
        p.position = p.position + p.velocity * dt;
        p.rotation += p.angularVelocity * dt;

        float impact = 0;
        if (collideWithFloor && p.position.y < floorY && p.velocity.y < 0) {
            impact = -p.velocity.y;
            p.position.y = floorY;
            p.velocity.y = impact * bounce;
        }
        if (collideWithColliders) {
            // Colliders stand still while particles move, so one look at them serves the step.
            if (!captured) {
                colliders.Capture(scene.Colliders());
                captured = true;
            }
            const int box = colliders.OverlapPoint(p.position.xy());
            // Only entering counts: a particle born inside a box flies out freely.
            if (box >= 0 && !colliders.Contains(box, from.xy())) {
                if (colliders.Contains(box, {from.x, p.position.y})) {
                    // The vertical move alone brought it in: it struck the top or bottom.
                    impact = std::max(impact, std::fabs(p.velocity.y));
                    p.position.y = from.y;
                    p.velocity.y = -p.velocity.y * bounce;
                } else {
                    impact = std::max(impact, std::fabs(p.velocity.x));
                    p.position.x = from.x;
                    p.velocity.x = -p.velocity.x * bounce;
                }
            }
        }
        if (impact >= kMinHitSpeed && onCollision) onCollision(m_Particles[i].position);
    }
}

void ParticleEmitter::UpdateAll(Scene& scene, float dt) {
    bool captured = false;
    const auto& all = scene.m_Emitters;
    // By index: a callback may add or remove emitters.
    for (size_t i = 0; i < all.size(); ++i) {
        ParticleEmitter* e = all[i];
        if (!e->GetNode().ActiveInHierarchy()) continue;
        e->Step(dt, scene, scene.m_EmitterColliders, captured);
        if (e->rate > 0 || e->AliveCount() > 0) scene.RequestFrames();
    }
}

}  // namespace engine
