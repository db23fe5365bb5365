#pragma once

#include "engine/Random.h"
#include "rules/BoosterType.h"

namespace rules {

inline constexpr int STAR_AMOUNT_PER_CHEST = 6;

// The chest beside the star bar: the stars counted into it and the booster it will give.
struct Chest {
    int stars = 0;
    BoosterType booster = BoosterType::UNKNOWN;
    bool operator==(const Chest&) const = default;
};

// The booster a chest gives, drawn evenly.
BoosterType DrawChestBooster(engine::RandomGenerator& random);

// One star counted in. At the sixth the chest opens: it empties, answers the booster it gave and
// draws the next chest's. UNKNOWN while it stays shut.
BoosterType CountStar(Chest& chest, engine::RandomGenerator& random);

}  // namespace rules
