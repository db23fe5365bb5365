#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "blocks/BlockConfigures.h"
#include "rules/GridCoordinate.h"

// The readable list the shape catalogue is authored from (tools/blocks/shapes.txt). The blocks
// tool turns it into the catalogue file; the game itself only ever reads that file.
struct BlockShape {
    BlockData rules;                    // id and spawn rules; no cell lists yet
    std::vector<GridCoordinate> cells;  // lattice places, bottom row first, left to right
};

struct BlockShapeList {
    int32_t blockSpawnCountPerRow = 0;
    std::vector<BlockShape> shapes;

    // False, with the line and what is wrong, for a list the game could not deal from.
    bool Parse(std::string_view text, std::string* error);
    // One template piece per shape, its four orientation lists generated from it.
    BlockConfigures BuildCatalogue() const;
};
