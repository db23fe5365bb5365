// The board's saved form: its filled cells as one compact JSON text in the stored settings.
#include "board/Board.h"

#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "board/GridElementType.h"
#include "foundation/Consts.h"
#include "foundation/Logger.h"
#include "foundation/PrefsUtils.h"
#include "rules/BoardSave.h"

using Json = nlohmann::ordered_json;

// The checks of a stored text are the rules' own (rules/BoardSave.h); here the cells take what
// they read.

std::string Board::GetBoardData() const {
    std::vector<rules::SavedCell> cells;
    // Empty cells are left out. The type is stored as the enum's number and cast back in Fill, so
    // renumbering the enumerators would change what stored boards mean.
    for (int x = 0; x < GRID_SIZE; ++x)
        for (int y = 0; y < GRID_SIZE; ++y)
            if (const GridElement* cell = GetElement(x, y); cell && cell->typeData())
                cells.push_back(
                    {{x, y}, static_cast<int32_t>(cell->typeData()->type), cell->containStar()});
    return rules::WriteBoard(cells);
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
    // Without types the board stays as it is; the failure is only logged.
    if (!types) {
        Logger::e("Board: no cell types to load the saved board with");
        return;
    }
    LoadBoardData(*types);
}

void Board::LoadBoardData(const GridElementTypeConfigures& types) {
    try {
        // The stored text is read before Fill is entered, so an exception from reading leaves
        // every cell untouched.
        Fill(rules::ReadBoard(PrefsUtils::GetString(Consts::PREFS_BOARD_SAVED_DATA, "")), types);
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
    // Nothing is caught here, unlike with the stored text: an exception from reading reaches the
    // caller.
    Fill(rules::ReadBoard(rootNode), types);
}

void Board::Fill(const rules::SavedBoard& saved, const GridElementTypeConfigures& types) {
    // Problems are logged but don't stop the load; the cells that were read still go in. Fill only
    // adds, so cells the save doesn't list keep what they hold.
    for (const std::string& problem : saved.problems)
        Logger::e(problem);
    // The cells fill only once every entry has been read and has its type.
    std::vector<const GridElementTypeData*> data;
    data.reserve(saved.cells.size());
    for (const rules::SavedCell& cell : saved.cells) {
        data.push_back(types.GetDataByType(static_cast<GridElementType>(cell.type)));
        // One missing type drops the whole load, since a half-filled board would be a different
        // game.
        if (!data.back()) {
            Logger::e("Board: the cell types list fewer than two entries; nothing loaded");
            return;
        }
    }
    for (size_t i = 0; i < saved.cells.size(); ++i) {
        // The result is used unchecked: coordinates must lie within 0..9, and the grid must
        // already be built by Configure.
        GridElement* cell = GetElement(saved.cells[i].at.x, saved.cells[i].at.y);
        cell->FillWithData(*data[i]);
        // The star follows the data because Model and GetBoardData count a star only on a cell
        // that has type data.
        if (saved.cells[i].star) cell->FillStar();
    }
}
