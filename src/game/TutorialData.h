#pragma once

#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "rules/GridCoordinate.h"

// One scripted board of the tutorial: the board and the tray to play it on, and the cells the
// middle piece must cover, in the file's order.
struct TutorialData {
    // Held apart, so that what includes this header need not read the whole JSON library.
    std::shared_ptr<const nlohmann::ordered_json> boardData;
    std::shared_ptr<const nlohmann::ordered_json> blockData;
    std::vector<GridCoordinate> targetPositions;
    // What the board teaches, in one line.
    std::string caption;
};
