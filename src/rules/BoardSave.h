#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "rules/GridCoordinate.h"

// The board's saved form: its filled cells as one compact JSON text, column by column.
namespace rules {

struct SavedCell {
    GridCoordinate at;
    int32_t type = 0;  // the cell type's stored number
    bool star = false;
};

// A stored board as read: the cells that could be trusted, and what was wrong, in the words the
// log gives them.
struct SavedBoard {
    std::vector<SavedCell> cells;
    std::vector<std::string> problems;
};

// Our own writer only ever produces whole numbers inside the grid. Anything else in the stored
// text came from elsewhere (a damaged or hand-edited store), and is dealt with so that it never
// reaches outside the grid:
// - text that is not JSON, a root that is not an object, or a "grid" that is not an array:
//   the whole saved board is dropped (nothing loads), because nothing in it can be trusted;
// - an entry that is not an object, has a member of the wrong JSON type (a string or a
//   boolean where a number goes, a number where "containStar" goes), or has coordinates
//   outside 0..9: that entry alone is skipped, so one bad cell does not cost the whole board;
// - a text longer than MAX_SAVED_JSON_SIZE is not parsed: nothing loads.
// Real numbers are truncated toward zero; null reads as an absent member. An empty text is an
// empty board. Parsing may throw (running out of memory); the caller then loads nothing.
SavedBoard ReadBoard(const std::string& text);
SavedBoard ReadBoard(const nlohmann::ordered_json& root);

// The text of the cells, in their order (the board gives them column by column).
std::string WriteBoard(const std::vector<SavedCell>& cells);

}  // namespace rules
