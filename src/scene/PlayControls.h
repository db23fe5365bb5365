#pragma once

namespace engine {
class Node;
class Pool;
}  // namespace engine
class ScoreController;

// The hit areas of play: generous boxes over the tray slots, and the in-play controls.
void BuildSelectionAreas(engine::Node& blockGroup);
void BuildControlColliders(engine::Node& bonusGroup);
// The floating score of a line clear and the new-best banner.
void BuildScoreFeedback(engine::Node& root, engine::Pool& pool, ScoreController& score);
