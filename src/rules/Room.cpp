#include "rules/Room.h"

#include <algorithm>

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
    if (cells.size() != targets.size()) return false;
    return std::all_of(cells.begin(), cells.end(), [&](const GridCoordinate& c) {
        return std::find(targets.begin(), targets.end(), c) != targets.end();
    });
}

}  // namespace rules
