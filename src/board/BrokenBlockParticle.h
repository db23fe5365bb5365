#pragma once

#include "engine/Math.h"
#include "engine/Random.h"
#include "foundation/BaseBehaviour.h"

class SoundManager;

// The sound of wood splinters landing: one hit in five knocks, so a burst patters rather than
// roars. Sits beside the splinters' emitter on the same object.
class BrokenBlockParticle : public BaseBehaviour {
public:
    // Set by the template that makes the splinters.
    SoundManager* m_Sound = nullptr;
    void Awake() override;
    // One particle hit a collider.
    void OnParticleCollision(engine::Vec3 where);

private:
    // Hits come from the particles' flight, so their draws stay off the shared source that deals
    // the pieces: a seeded game deals the same whatever the splinters did.
    static engine::RandomGenerator& Rng();
};
