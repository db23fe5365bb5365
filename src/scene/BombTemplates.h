#pragma once

namespace engine {
class Node;
class Pool;
}  // namespace engine
class BombHighlightTargetHandler;
class GameManager;

// The bomb piece and its blast as pooled templates, and the target's four corner brackets.
void RegisterBombTemplates(engine::Pool& pool, GameManager& game);
BombHighlightTargetHandler& BuildBombTarget(engine::Node& root);
