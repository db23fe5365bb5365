#pragma once

#include <string>

namespace engine {
class Scene;
}
class AdNetwork;

// Builds the "GamePlay" scene: every object, reference, position and colour of the game's layout.
// The ads come from `network`, which outlives the scene; none loads without one.
bool BuildGamePlayScene(engine::Scene& scene, std::string* error, AdNetwork* network);
// Builds the bootstrap scene, whose one component opens "GamePlay".
bool BuildBootstrapScene(engine::Scene& scene, std::string* error);
