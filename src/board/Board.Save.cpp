// The board's saved form: its filled cells as one compact JSON text in the stored settings.
#include "board/Board.h"

#include <cmath>
#include <cstdint>
#include <exception>
#include <limits>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "board/GridElementType.h"
#include "foundation/Consts.h"
#include "foundation/JsonFields.h"
#include "foundation/Logger.h"
#include "foundation/PrefsUtils.h"

using Json = nlohmann::ordered_json;

// Our own writer only ever produces whole numbers inside the grid. Anything else in the stored
// text came from elsewhere (a damaged or hand-edited store), and is dealt with so that it never
// reaches outside the grid:
// - text that is not JSON, a root that is not an object, or a "grid" that is not an array:
//   the whole saved board is dropped (nothing loads), because nothing in it can be trusted;
// - an entry that is not an object, has a member of the wrong JSON type (a string or a
//   boolean where a number goes, a number where "containStar" goes), or has coordinates
//   outside 0..9: that entry alone is skipped, so one bad cell does not cost the whole board;
// - a text longer than MAX_SAVED_JSON_SIZE is not parsed: nothing loads;
// - anything that throws while the board is read (the store, the parser, running out of
//   memory) counts as a bad text: nothing loads, since the cells are filled only once every
//   entry has been read.
// Real numbers are truncated toward zero; null reads as an absent member. Each case is logged.

std::string Board::GetBoardData() const {
    Json root = Json::object();
    for (int x = 0; x < GRID_SIZE; ++x) {
        for (int y = 0; y < GRID_SIZE; ++y) {
            const GridElement* cell = GetElement(x, y);
            if (!cell || !cell->typeData()) continue;
            Json entry = Json::object();
            entry["coordX"] = x;
            entry["coordY"] = y;
            entry["type"] = static_cast<int32_t>(cell->typeData()->type);
            entry["containStar"] = cell->containStar();
            root["grid"].push_back(std::move(entry));
        }
    }
    return root.dump();
}

void Board::SaveBoardData() const {
    PrefsUtils::SetString(Consts::PREFS_BOARD_SAVED_DATA, GetBoardData());
    PrefsUtils::Save();
}

void Board::ClearSavedData() {
    PrefsUtils::SetString(Consts::PREFS_BOARD_SAVED_DATA, "");
}

void Board::LoadBoardData() {
    const GridElementTypeConfigures* types = m_GridElementTypeConfigures;
    if (!types) {
        Logger::e("Board: no cell types to load the saved board with");
        return;
    }
    LoadBoardData(*types);
}

void Board::LoadBoardData(const GridElementTypeConfigures& types) {
    try {
        const std::string text = PrefsUtils::GetString(Consts::PREFS_BOARD_SAVED_DATA, "");
        if (text.empty()) return;
        if (text.size() > MAX_SAVED_JSON_SIZE) {
            Logger::e("Board: the saved board is " + std::to_string(text.size()) +
                      " bytes, more than any board; starting with an empty board");
            return;
        }
        const Json root = Json::parse(text, nullptr, false);
        if (root.is_discarded()) {
            Logger::e("Board: the saved board is not JSON; starting with an empty board");
            return;
        }
        LoadBoardDataByJsonNode(root, types);
    } catch (const std::exception& e) {
        Logger::e(std::string("Board: reading the saved board failed (") + e.what() +
                  "); starting with an empty board");
    }
}

void Board::LoadBoardDataByJsonNode(const Json& rootNode) {
    const GridElementTypeConfigures* types = m_GridElementTypeConfigures;
    if (!types) {
        Logger::e("Board: no cell types to load the board with");
        return;
    }
    LoadBoardDataByJsonNode(rootNode, *types);
}

void Board::LoadBoardDataByJsonNode(const Json& rootNode, const GridElementTypeConfigures& types) {
    if (!rootNode.is_object()) {
        Logger::e("Board: the saved board is not a JSON object; nothing loaded");
        return;
    }
    const auto grid = rootNode.find("grid");
    if (grid == rootNode.end() || grid->is_null()) return;
    if (!grid->is_array()) {
        Logger::e("Board: the saved board's \"grid\" is not an array; nothing loaded");
        return;
    }
    struct Fill {
        GridElement* cell;
        const GridElementTypeData* data;
        bool star;
    };
    std::vector<Fill> fills;
    int index = -1;
    for (const Json& entry : *grid) {
        ++index;
        if (!entry.is_object()) {
            Logger::e("Board: saved cell " + std::to_string(index) + " is not an object; skipped");
            continue;
        }
        int32_t type = 0, x = 0, y = 0;
        bool star = false;
        if (ReadJsonInt(entry, "type", type) == JsonMember::WrongType ||
            ReadJsonInt(entry, "coordX", x) == JsonMember::WrongType ||
            ReadJsonInt(entry, "coordY", y) == JsonMember::WrongType ||
            ReadJsonBool(entry, "containStar", star) == JsonMember::WrongType) {
            Logger::e("Board: saved cell " + std::to_string(index) +
                      " has a value of the wrong type; skipped");
            continue;
        }
        GridElement* cell = GetElement(x, y);
        if (!cell) {
            Logger::e("Board: saved cell " + std::to_string(index) + " at (" + std::to_string(x) +
                      ", " + std::to_string(y) + ") lies outside the grid; skipped");
            continue;
        }
        const GridElementTypeData* data = types.GetDataByType(static_cast<GridElementType>(type));
        if (!data) {
            Logger::e("Board: the cell types list fewer than two entries; nothing loaded");
            return;
        }
        fills.push_back({cell, data, star});
    }
    for (const Fill& fill : fills) {
        fill.cell->FillWithData(*fill.data);
        if (fill.star) fill.cell->FillStar();
    }
}
