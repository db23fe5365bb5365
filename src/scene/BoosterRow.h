#pragma once

namespace engine {
class Node;
class Pool;
}  // namespace engine
class BoosterController;
class GameAssets;

// The row under the board: the three booster buttons with their "+", the star bar and the
// chest with its bubble; and the pooled stars, icons and turn markers that the boosters send.
BoosterController& BuildBoosterRow(const GameAssets& assets, engine::Node& bonusGroup,
                                   engine::Pool& pool);
