#pragma once

namespace engine {
class Node;
class Pool;
}  // namespace engine
class BombHighlightTargetHandler;
class GameManager;
class GameAssets;

// The bomb piece and its blast as pooled templates, and the target's four corner brackets.
void RegisterBombTemplates(const GameAssets& assets, engine::Pool& pool, GameManager& game);
BombHighlightTargetHandler& BuildBombTarget(const GameAssets& assets, engine::Node& root);
