#pragma once

namespace engine {
class Camera;
class Node;
}  // namespace engine
class GUIContinue;
class GameAssets;

// The continue offer, hidden: a world-space canvas over the board and the header, drawn where
// the game-over screen draws, as the two never show together.
GUIContinue& BuildContinueScreen(const GameAssets& assets, engine::Node& root,
                                 engine::Camera& camera);
