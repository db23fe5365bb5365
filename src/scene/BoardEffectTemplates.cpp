#include "scene/BoardEffectTemplates.h"

#include <string>
#include <vector>

#include "board/AutoDespawn.h"
#include "board/BreakBlockAnimation.h"
#include "board/BrokenBlockParticle.h"
#include "engine/Node.h"
#include "engine/ParticleEmitter.h"
#include "engine/Pool.h"
#include "engine/SpriteRenderer.h"
#include "foundation/SceneNames.h"
#include "scene/DrawOrder.h"
#include "scene/GameAssets.h"
#include "scene/SceneKit.h"

using namespace engine;

namespace {

void AppendSprite(const GameAssets& assets, std::vector<const Sprite*>& list, const char* name) {
    if (const Sprite* s = assets.Sprite(name)) list.push_back(s);
}

void ConfigureSplinters(const GameAssets& assets, ParticleEmitter& e) {
    AppendSprite(assets, e.sprites, "splinter");
    AppendSprite(assets, e.sprites, "splinter_chip");
    // Light and dark wood, so a burst never looks like one stamped shape.
    e.colors = {Color::White(), Color::Rgba8(255, 236, 200), Color::Rgba8(236, 190, 130)};
    e.sortingOrder = DrawOrder::SPLINTER;
    e.burstOnEnable = 6;
    e.maxParticles = 8;
    e.lifetime = {0.5f, 0.9f};
    e.speed = {2.5f, 5.5f};
    e.size = {0.26f, 0.46f};
    e.angularSpeed = {-720, 720};
    // Mostly up and out: the splinters arc over before they fall.
    e.angleMin = 15;
    e.angleMax = 165;
    e.spawnExtents = {0.35f, 0.35f};
    e.gravity = 16;
    e.drag = 0.4f;
    e.fadeOut = true;
    // They land on the tray and the controls, which is where the knocks come from.
    e.collideWithColliders = true;
    e.bounce = 0.35f;
}

}  // namespace

void RegisterBoardEffectTemplates(const GameAssets& assets, Pool& pool, SoundManager* sound) {
    const std::string name(Templates::BREAK_EFFECT);
    pool.Register(name, [name, sound, &assets](Node& parent) -> Node& {
        Node& n = parent.AddChild(name);
        auto& block = n.AddComponent<SpriteRenderer>();
        block.sprite = assets.Sprite("cell_wood");
        block.size = {1, 1};
        block.sortingOrder = DrawOrder::FLYING_BLOCK;
        n.AddComponent<BreakBlockAnimation>();
        // The flight returns the effect after 1.2 s; this only catches one never started.
        n.AddComponent<AutoDespawn>().m_DelayTime = 4;

        Node& debris = n.AddChild("Splinters");
        ConfigureSplinters(assets, debris.AddComponent<ParticleEmitter>());
        debris.AddComponent<BrokenBlockParticle>().m_Sound = sound;
        return n;
    });
}
