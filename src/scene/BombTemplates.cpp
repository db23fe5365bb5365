/*
 * Supplies the pool with factories for the bomb piece and its blast, and builds the four-cornered
 * frame that marks the bomb's target. The piece knows its blast by template name alone, and
 * reports each move of its target to the game manager through a callback. The factories run later,
 * whenever the pool needs a new node, so the assets and the game manager they refer to must
 * outlive that use.
 */
#include "scene/BombTemplates.h"

#include <string>

#include "blocks/Block.h"
#include "blocks/BlockBomb.h"
#include "blocks/BombExplosion.h"
#include "board/AutoDespawn.h"
#include "boosters/BombHighlightTargetHandler.h"
#include "engine/Node.h"
#include "engine/ParticleEmitter.h"
#include "engine/Pool.h"
#include "engine/SpriteRenderer.h"
#include "foundation/SceneNames.h"
#include "game/GameManager.h"
#include "scene/DrawOrder.h"
#include "scene/GameAssets.h"
#include "scene/Palette.h"
#include "scene/SceneKit.h"

using namespace engine;
using SceneKit::AddSprite;

namespace {

// Both the registered name and what the bomb asks for; the two must stay the same.
constexpr const char* kExplosion = "BombExplosion";
constexpr float kBombSize = 1.6f;

void ConfigureDebris(const GameAssets& assets, ParticleEmitter& e) {
    for (const char* name : {"splinter", "splinter_chip", "spark"})
        if (const Sprite* s = assets.Sprite(name)) e.sprites.push_back(s);
    e.colors = {Color::White(), Palette::GOLD, Color::Rgba8(236, 190, 130)};
    // Over the flash and ring at FEEDBACK - 2 and the smoke at FEEDBACK - 3.
    e.sortingOrder = DrawOrder::FEEDBACK - 1;
    e.burstOnEnable = 18;
    // Must not fall below the burst of 18, or part of it would be lost.
    e.maxParticles = 20;
    e.lifetime = {0.4f, 0.8f};
    e.speed = {4, 9};
    e.size = {0.2f, 0.45f};
    e.angularSpeed = {-720, 720};
    e.spawnExtents = {0.3f, 0.3f};
    e.gravity = 12;
    e.drag = 0.6f;
    e.fadeOut = true;
}

}  // namespace

void RegisterBombTemplates(const GameAssets& assets, Pool& pool, GameManager& game) {
    const std::string bomb(Templates::BLOCK_BOMB);
    // The name is captured by copy, since the local string is gone when the factory runs.
    pool.Register(bomb, [bomb, &game, &assets](Node& parent) -> Node& {
        Node& n = parent.AddChild(bomb);
        // The iron ball sits low and left in its picture: its middle is where the bomb aims.
        AddSprite(assets, n, "Sprite", "bomb_piece", {kBombSize, kBombSize}, Block::HELD_ORDER,
                  {kBombSize * 8 / 128, kBombSize * 10 / 128, 0});
        auto& piece = n.AddComponent<BlockBomb>();
        piece.m_ExplosionTemplate = kExplosion;
        piece.m_OnTargetMoved = [&game](const BlockBomb& held) { game.UpdateBombTarget(held); };
        return n;
    });
    pool.Register(kExplosion, [&assets](Node& parent) -> Node& {
        Node& n = parent.AddChild(kExplosion);
        auto& blast = n.AddComponent<BombExplosion>();
        blast.m_Smoke = &AddSprite(assets, n, "Smoke", "explosion_smoke", {2.6f, 2.6f},
                                   DrawOrder::FEEDBACK - 3);
        blast.m_Ring =
            &AddSprite(assets, n, "Ring", "explosion_ring", {3.2f, 3.2f}, DrawOrder::FEEDBACK - 2);
        blast.m_Flash = &AddSprite(assets, n, "Flash", "explosion_flash", {3.6f, 3.6f},
                                   DrawOrder::FEEDBACK - 2);
        ConfigureDebris(assets, n.AddChild("Debris").AddComponent<ParticleEmitter>());
        // Longer than the 0.8 s that the longest-lived debris lasts, so no splinter is cut off in
        // flight.
        n.AddComponent<AutoDespawn>().m_DelayTime = 1.2f;
        return n;
    });
}

BombHighlightTargetHandler& BuildBombTarget(const GameAssets& assets, Node& root) {
    Node& n = root.AddChild("BombTarget");
    auto& target = n.AddComponent<BombHighlightTargetHandler>();
    // One bracket picture, turned for each corner: its arms run into the area.
    struct Corner {
        const char* name;
        float angle;
        // A pointer to member, so one loop can fill four different fields of the handler.
        Node* BombHighlightTargetHandler::*field;
    };
    for (const Corner& c :
         {Corner{"TopLeft", 0, &BombHighlightTargetHandler::_topLeftCorner},
          Corner{"TopRight", -90, &BombHighlightTargetHandler::_topRightCorner},
          Corner{"BottomRight", 180, &BombHighlightTargetHandler::_bottomRightCorner},
          Corner{"BottomLeft", 90, &BombHighlightTargetHandler::_bottomLeftCorner}}) {
        Node& corner =
            AddSprite(assets, n, c.name, "bomb_bracket", {1.3f, 1.3f}, DrawOrder::GRAY + 1)
                .GetNode();
        // Quarter turns from the top left picture. The corners get no position here; they all
        // start at the target's own origin.
        corner.localRotation = c.angle;
        target.*(c.field) = &corner;
    }
    return target;
}
