#pragma once

#include <string>

namespace engine {
class Scene;
}
class AdNetwork;
class GameAssets;
class SoundLibrary;
class SoundRecord;

// Builds the "GamePlay" scene: every object, reference, position and colour of the game's layout.
// Its sprites and shapes come from `assets`, its clips from `sounds` and the ads from `network`;
// the sounds it plays are listed in `soundRecord` when there is one. All of them outlive the
// scene. No ad loads without a network.
bool BuildGamePlayScene(engine::Scene& scene, std::string* error, const GameAssets& assets,
                        const SoundLibrary& sounds, SoundRecord* soundRecord, AdNetwork* network);
// Builds the bootstrap scene, whose one component opens "GamePlay".
bool BuildBootstrapScene(engine::Scene& scene, std::string* error);
