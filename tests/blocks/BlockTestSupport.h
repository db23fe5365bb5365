/*
 * Builders for block tests: a catalogue from short shape entries, a bare piece from a list of
 * cells, and a set of distinguishable sprites. Shapes are written at angle 0 and the catalogue
 * derives the turned coordinates from them.
 */
#pragma once

#include <string>
#include <vector>

#include "blocks/Block.h"
#include "blocks/BlockConfigures.h"
#include "board/GridElementType.h"
#include "engine/Node.h"
#include "engine/SpriteLibrary.h"
#include "engine/SpriteRenderer.h"

using Cells = std::vector<GridCoordinate>;

// A catalogue entry written the short way.
struct ShapeSpec {
    std::string id;
    Cells cells;
    int from = 0;
    int limit = -1;
    std::vector<BlockAngle> angles{BlockAngle::ANGLE_0};
};

inline BlockConfigures MakeCatalogue(int group, const std::vector<ShapeSpec>& shapes) {
    BlockConfigures catalogue;
    catalogue.blockSpawnCountPerRow = group;
    for (const auto& s : shapes) {
        BlockData d;
        d.id = d.shapeTemplate = s.id;
        d.availableFromSpawnCount = s.from;
        d.limitCountOnARow = s.limit;
        d.availableAngles = s.angles;
        // Coordinates are stored for every angle in kAllBlockAngles, even those the shape does not
        // list as available.
        for (BlockAngle a : kAllBlockAngles)
            d.childrenCoordinateByAngleList.push_back(
                {a, BlockConfigures::GetBlockCoordinatesWithAngles(s.cells, a)});
        catalogue.blocks.push_back(d);
    }
    return catalogue;
}

// A piece as a template makes it: one sprite child per cell on the unit lattice.
inline Block& MakePiece(engine::Node& parent, const std::string& name, const Cells& cells) {
    engine::Node& piece = parent.AddChild(name);
    for (const auto& c : cells) {
        engine::Node& cell = piece.AddChild("Element");
        cell.localPosition = {static_cast<float>(c.x), static_cast<float>(c.y), 0};
        cell.AddComponent<engine::SpriteRenderer>();
    }
    return piece.AddComponent<Block>();
}

// A Wood type whose four looks can be told apart.
struct WoodLooks {
    engine::Sprite icon{"icon", "", {}}, iconStar{"iconStar", "", {}}, bright{"bright", "", {}},
        brightStar{"brightStar", "", {}};
    // Holds the addresses of the sprites above, so the struct must outlive the pieces' use of
    // them, and a copy would still point into the original.
    GridElementTypeData wood{GridElementType::Wood, &icon, &iconStar, &bright, &brightStar};
};
