#pragma once

namespace engine {
class Node;
class Pool;
}  // namespace engine
class ScoreController;
class GameAssets;

// The hit areas of the tray: generous boxes over its slots.
void BuildSelectionAreas(engine::Node& blockGroup);
// The floating score and the praise picture of a line clear, and the new-best banner.
void BuildScoreFeedback(const GameAssets& assets, engine::Node& root, engine::Pool& pool,
                        ScoreController& score);
