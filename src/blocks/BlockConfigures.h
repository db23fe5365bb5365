#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "blocks/BlockAngle.h"
#include "rules/Deal.h"
#include "rules/GridCoordinate.h"

class Block;

// One catalogue entry: a shape, when and how often it may be dealt, and its template.
struct BlockData {
    std::string id;
    int32_t availableFromSpawnCount = 0;
    int32_t limitCountOnARow = -1;  // negative: no limit
    std::vector<BlockAngle> availableAngles;
    // Always all four orientations, 0, 90, 180, 270, whatever availableAngles allows.
    std::vector<ChildrenCoordinateByAngle> childrenCoordinateByAngleList;
    // The pool template a piece of this shape is made from; the scene registers one per id.
    std::string shapeTemplate;
};

// The shape catalogue. The first entry is the one-cell shape: the fallback of every lookup and
// the shape of the reward pieces.
class BlockConfigures {
public:
    int32_t blockSpawnCountPerRow = 3;
    std::vector<BlockData> blocks;

    // The input cells turned by `angle`, in input order; the input is left alone.
    static std::vector<GridCoordinate> GetBlockCoordinatesWithAngles(
        const std::vector<GridCoordinate>& coordinates, BlockAngle angle);

    // The first entry with that id, else the first entry. The catalogue is never empty.
    const BlockData& GetBlockById(std::string_view id) const;

    // Authoring only: fills every entry's id and orientation lists from its template piece.
    // `templateOf` hands out the entry's template, or null when it has none.
    void GenerateBlockDatas(const std::function<Block*(const BlockData&)>& templateOf);

    // The catalogue file. Reading checks what the game relies on and says what is wrong.
    bool FromJSON(std::string_view text, std::string* error);
    std::string ToJSON() const;
};
