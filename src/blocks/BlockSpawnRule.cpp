#include "blocks/BlockSpawnRule.h"

#include "engine/Random.h"

BlockAngle BlockSpawnRule::GetRandomAngle() const {
    return rules::DrawAngle(availableAngles, engine::Random::Shared());
}

const std::vector<GridCoordinate>& BlockSpawnRule::GetChildrenCoordinatesByAngle(
    BlockAngle angle) const {
    static const std::vector<GridCoordinate> kNone;
    if (!childrenCoordinatesByAngleList || childrenCoordinatesByAngleList->empty()) return kNone;
    for (const auto& orientation : *childrenCoordinatesByAngleList)
        if (orientation.angle == angle) return orientation.childrenCoordinate;
    return childrenCoordinatesByAngleList->front().childrenCoordinate;
}
