/*
 * Supplies the single draws that DealPiece and DealTray string together: a tray's star budget, a
 * slot's share of it, a piece's angle and the cells that carry its stars. They share one random
 * source, so changing their number or order changes what a seed deals.
 */
#include "rules/Deal.h"

#include <algorithm>

namespace rules {

const std::vector<GridCoordinate>& ShapeOdds::CellsAt(BlockAngle angle) const {
    // Static because the function returns a reference, which must outlive the call.
    static const std::vector<GridCoordinate> kNone;
    if (!childrenCoordinatesByAngleList || childrenCoordinatesByAngleList->empty()) return kNone;
    for (const auto& orientation : *childrenCoordinatesByAngleList)
        if (orientation.angle == angle) return orientation.childrenCoordinate;
    return childrenCoordinatesByAngleList->front().childrenCoordinate;
}

BlockAngle DrawAngle(const std::vector<BlockAngle>* angles, engine::RandomGenerator& random) {
    if (!angles || angles->empty()) return BlockAngle::ANGLE_0;
    const int32_t count = static_cast<int32_t>(angles->size());
    return (*angles)[static_cast<size_t>(random.Range(0, count))];
}

int32_t DrawTrayStars(engine::RandomGenerator& random) {
    static constexpr std::array<int32_t, 6> kStars{0, 0, 0, 1, 1, 2};
    return kStars[static_cast<size_t>(random.Range(0, static_cast<int32_t>(kStars.size())))];
}

int32_t DrawSlotStars(int32_t budget, engine::RandomGenerator& random) {
    return random.Range(0, budget + 1);
}

std::vector<GridCoordinate> DrawStarCells(std::vector<GridCoordinate> cells, int32_t count,
                                          engine::RandomGenerator& random) {
    Shuffle(cells, random);
    // The clamp lets a count above the piece's size keep every cell: 2 stars on a one-cell piece
    // leave 1.
    cells.resize(
        static_cast<size_t>(std::clamp<int32_t>(count, 0, static_cast<int32_t>(cells.size()))));
    return cells;
}

}  // namespace rules
