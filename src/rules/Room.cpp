/*
 * Answers whether a tray can still be played on a board, and whether a piece's cells match a set
 * of targets. RoomFor tests the pieces as they lie first and searches their other turns only when
 * none fits. The two cover checks differ in position: CoversExactly compares cells where they
 * stand, while CanCoverExactly lets the shape slide but not turn.
 */
#include "rules/Room.h"

#include <algorithm>
#include <vector>

namespace rules {

Room RoomFor(Bits filled, const std::array<PieceShapes, 3>& tray, bool turnInStock) {
    Room room;
    bool anyFits = false;
    for (size_t i = 0; i < tray.size(); ++i) {
        if (tray[i].count == 0) continue;
        room.fits[i] = FitsAnywhere(filled, tray[i].turns[0]);
        anyFits = anyFits || room.fits[i];
    }
    room.goesOn = anyFits;
    for (size_t i = 0; i < tray.size() && !room.goesOn && turnInStock; ++i)
        for (int t = 1; t < tray[i].count && !room.goesOn; ++t)
            room.goesOn = FitsAnywhere(filled, tray[i].turns[static_cast<size_t>(t)]);
    room.onlyByATurn = room.goesOn && !anyFits;
    return room;
}

bool CoversExactly(std::span<const GridCoordinate> cells, std::span<const GridCoordinate> targets) {
    // With equal sizes, searching one way is enough as long as the cells are distinct.
    if (cells.size() != targets.size()) return false;
    return std::all_of(cells.begin(), cells.end(), [&](const GridCoordinate& c) {
        return std::find(targets.begin(), targets.end(), c) != targets.end();
    });
}

bool CanCoverExactly(std::span<const GridCoordinate> shape,
                     std::span<const GridCoordinate> targets) {
    if (shape.empty() || shape.size() != targets.size()) return false;
    const auto byXThenY = [](GridCoordinate a, GridCoordinate b) {
        return a.x != b.x ? a.x < b.x : a.y < b.y;
    };
    std::vector<GridCoordinate> cells(shape.begin(), shape.end());
    std::vector<GridCoordinate> onto(targets.begin(), targets.end());
    std::sort(cells.begin(), cells.end(), byXThenY);
    std::sort(onto.begin(), onto.end(), byXThenY);
    // Once both lists are sorted, their first cells must pair up, which fixes the only possible
    // shift: (0, 0), (1, 0) onto (4, 5), (5, 5) gives (4, 5).
    const int dx = onto[0].x - cells[0].x, dy = onto[0].y - cells[0].y;
    for (size_t i = 0; i < cells.size(); ++i)
        if (cells[i].x + dx != onto[i].x || cells[i].y + dy != onto[i].y) return false;
    return true;
}

}  // namespace rules
