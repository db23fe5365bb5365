#pragma once

namespace engine {
class Pool;
}
class SoundManager;
class GameAssets;

// The board's pooled effects: "BreakEffect", the wooden block a cleared cell throws off,
// with its burst of splinters.
void RegisterBoardEffectTemplates(const GameAssets& assets, engine::Pool& pool,
                                  SoundManager* sound);
