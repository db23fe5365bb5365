/*
 * Picks a turn for a piece and looks up the cells it covers at that turn, reading both from the
 * catalogue lists the rule points to.
 */
#include "blocks/BlockSpawnRule.h"

#include "engine/Random.h"

BlockAngle BlockSpawnRule::GetRandomAngle() const {
    if (!availableAngles || availableAngles->empty()) return BlockAngle::ANGLE_0;
    const int32_t count = static_cast<int32_t>(availableAngles->size());
    // Range leaves out its upper end, so count itself is not drawn.
    return (*availableAngles)[static_cast<size_t>(engine::Random::Range(0, count))];
}

const std::vector<GridCoordinate>& BlockSpawnRule::GetChildrenCoordinatesByAngle(
    BlockAngle angle) const {
    // Static, so the returned reference outlives the call.
    static const std::vector<GridCoordinate> kNone;
    if (!childrenCoordinatesByAngleList || childrenCoordinatesByAngleList->empty()) return kNone;
    for (const auto& orientation : *childrenCoordinatesByAngleList)
        if (orientation.angle == angle) return orientation.childrenCoordinate;
    return childrenCoordinatesByAngleList->front().childrenCoordinate;
}
