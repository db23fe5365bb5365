#pragma once

#include <string>

namespace engine {
class Scene;
}
class AdNetwork;
class GameAssets;

// Builds the "GamePlay" scene: every object, reference, position and colour of the game's layout.
// Its sprites and shapes come from `assets`, and the ads from `network`; both outlive the scene.
// No ad loads without a network.
bool BuildGamePlayScene(engine::Scene& scene, std::string* error, const GameAssets& assets,
                        AdNetwork* network);
// Builds the bootstrap scene, whose one component opens "GamePlay".
bool BuildBootstrapScene(engine::Scene& scene, std::string* error);
