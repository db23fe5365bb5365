#pragma once

#include <string>

namespace engine {
class Scene;
}

// Builds the "GamePlay" scene: every object, reference, position and colour of the game's layout.
bool BuildGamePlayScene(engine::Scene& scene, std::string* error);
// Builds the bootstrap scene, whose one component opens "GamePlay".
bool BuildBootstrapScene(engine::Scene& scene, std::string* error);
