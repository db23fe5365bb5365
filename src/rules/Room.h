#pragma once

#include <array>
#include <span>

#include "rules/Grid.h"

namespace rules {

// The shapes a tray piece may take on the board: [0] as it stands, then its other turns. A slot
// with no piece has none.
struct PieceShapes {
    int count = 0;
    std::array<std::span<const GridCoordinate>, 4> turns{};
};

// What the tray can still do on the board.
struct Room {
    std::array<bool, 3> fits{};  // which pieces fit as they stand
    bool goesOn = false;
    // Every piece is stuck as it stands, yet a turn in stock lets one fit: the game goes on.
    bool onlyByATurn = false;
};

// The game goes on while a piece fits as it stands, or, with a turn in stock, at another turn.
Room RoomFor(Bits filled, const std::array<PieceShapes, 3>& tray, bool turnInStock);

// A tutorial board takes only a drop on exactly its target cells.
bool CoversExactly(std::span<const GridCoordinate> cells, std::span<const GridCoordinate> targets);
// Whether the shape (its cells' offsets), moved as one, can lie exactly on the targets.
bool CanCoverExactly(std::span<const GridCoordinate> shape,
                     std::span<const GridCoordinate> targets);

}  // namespace rules
