/*
 * Replays the blast from its first frame on every enable: three sprites jump to a start size at
 * full opacity, then grow and fade together.
 */
#include "blocks/BombExplosion.h"

#include "engine/Node.h"
#include "engine/SpriteRenderer.h"
#include "engine/Tween.h"
#include "engine/Tweening.h"

using engine::Ease;
using engine::Vec3;

namespace {

// From `from` times its size to `to`, fading out over `duration`.
void Burst(engine::SpriteRenderer* sprite, float from, float to, float duration, Ease ease) {
    if (!sprite) return;
    engine::Node& n = sprite->GetNode();
    // Scale is tweened on the node and alpha on the sprite, so both are killed, or a leftover
    // tween would fight the new one.
    engine::TweenManager::Of(n).Kill(&n);
    engine::TweenManager::Of(n).Kill(sprite);
    n.localScale = {from, from, 1};
    sprite->color.a = 1;
    engine::TweenScale(n, Vec3{to, to, 1}, duration).SetEase(ease);
    engine::TweenAlpha(*sprite, 0, duration).SetEase(Ease::InQuad);
}

}  // namespace

void BombExplosion::OnEnable() {
    Burst(m_Flash, 0.4f, 1.3f, 0.35f, Ease::OutCubic);
    Burst(m_Ring, 0.2f, 1.9f, 0.5f, Ease::OutQuad);
    Burst(m_Smoke, 0.6f, 1.6f, DURATION, Ease::OutQuad);
}
