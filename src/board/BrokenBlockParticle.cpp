/*
 * Turns particle hits into occasional knocks: Awake hooks the emitter's collision callback, and
 * each hit draws a number to decide whether it sounds.
 */
#include "board/BrokenBlockParticle.h"

#include "engine/Node.h"
#include "engine/ParticleEmitter.h"
#include "sound/SoundManager.h"

void BrokenBlockParticle::Awake() {
    if (auto* emitter = GetNode().GetComponent<engine::ParticleEmitter>())
        emitter->onCollision = [this](engine::Vec3 where) { OnParticleCollision(where); };
}

void BrokenBlockParticle::OnParticleCollision(engine::Vec3) {
    // Draws before testing m_Sound, so silent hits advance the sequence too.
    if (Rng().Value() >= 0.8f && m_Sound) m_Sound->PlayParticleCollision();
}

engine::RandomGenerator& BrokenBlockParticle::Rng() {
    static engine::RandomGenerator rng(0xB10C5u);
    return rng;
}
