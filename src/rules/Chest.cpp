/*
 * Counts stars into a chest and, once it is full, hands out the booster drawn beforehand and draws
 * the next.
 */
#include "rules/Chest.h"

namespace rules {

BoosterType DrawChestBooster(engine::RandomGenerator& random) {
    return static_cast<BoosterType>(random.Range(0, 3));
}

BoosterType CountStar(Chest& chest, engine::RandomGenerator& random) {
    if (++chest.stars < STAR_AMOUNT_PER_CHEST) return BoosterType::UNKNOWN;
    // Kept before the next draw overwrites it.
    const BoosterType given = chest.booster;
    chest.stars = 0;
    chest.booster = DrawChestBooster(random);
    return given;
}

}  // namespace rules
