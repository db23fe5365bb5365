#pragma once

namespace engine {
class Camera;
class Node;
}  // namespace engine
class GUIGameOver;
class GUIHighscore;
class GameAssets;

struct EndScreens {
    GUIGameOver* gameOver = nullptr;
    GUIHighscore* highscore = nullptr;
};

// The game-over screen and the new-best celebration, both hidden: world-space canvases over the
// board and the header, so that the celebration's particles can draw over its own canvas.
EndScreens BuildEndScreens(const GameAssets& assets, engine::Node& root, engine::Camera& camera);
