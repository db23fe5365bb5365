#pragma once

namespace engine {
class Camera;
class Node;
}  // namespace engine
class TutorialController;
class GameAssets;

// The tutorial's look: a dark layer with a rounded window over the targets, the hand and the
// lesson's caption; and the boards, read by name from the game's data files.
TutorialController& BuildTutorial(const GameAssets& assets, engine::Node& root,
                                  engine::Camera& camera);
