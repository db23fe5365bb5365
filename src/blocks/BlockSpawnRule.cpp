/*
 * Draws angles and looks up cells in the lists the rule refers to, keeping no copies.
 */
#include "blocks/BlockSpawnRule.h"

#include "engine/Random.h"

BlockAngle BlockSpawnRule::GetRandomAngle() const {
    return rules::DrawAngle(availableAngles, engine::Random::Shared());
}

const std::vector<GridCoordinate>& BlockSpawnRule::GetChildrenCoordinatesByAngle(
    BlockAngle angle) const {
    return CellsAt(angle);
}
