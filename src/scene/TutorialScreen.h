#pragma once

namespace engine {
class Camera;
class Node;
}  // namespace engine
class TutorialController;

// The tutorial's look: a dark layer with a rounded window over the targets, the hand and the
// lesson's caption; and the boards, read by name from the game's data files.
TutorialController& BuildTutorial(engine::Node& root, engine::Camera& camera);
