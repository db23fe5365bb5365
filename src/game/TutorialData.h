#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "board/GridCoordinate.h"

// One scripted board of the tutorial: the board and the tray to play it on, and the cells the
// middle piece must cover, in the file's order.
struct TutorialData {
    nlohmann::ordered_json boardData;
    nlohmann::ordered_json blockData;
    std::vector<GridCoordinate> targetPositions;
    // What the board teaches, in one line.
    std::string caption;
};
