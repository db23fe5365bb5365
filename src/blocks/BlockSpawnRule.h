#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "blocks/BlockAngle.h"
#include "blocks/BlockConfigures.h"
#include "board/GridElementType.h"
#include "rules/Deal.h"
#include "rules/GridCoordinate.h"

// The run-time form of one catalogue entry. The angle and cell lists are the catalogue's own.
// The deal's odds are the rules' own (rules/Deal.h).
struct BlockSpawnRule : rules::ShapeOdds {
    std::string id;
    BlockAngle blockAngle = BlockAngle::ANGLE_0;
    std::string shapeTemplate;
    GridElementType type = GridElementType::Wood;

    // One of the allowed angles, drawn uniformly from the shared random source.
    BlockAngle GetRandomAngle() const;
    // The catalogue's own list for that angle (the first orientation when none matches);
    // copy it before changing it.
    const std::vector<GridCoordinate>& GetChildrenCoordinatesByAngle(BlockAngle angle) const;
};
