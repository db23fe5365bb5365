/*
 * Turns a board's cells into JSON text and back. The text overload deals with size and syntax,
 * then hands the parsed root to the other overload, which checks the document's shape and then
 * each entry. A bad entry does not end the loop: it is described in the problems list, and the
 * cells that pass keep the order of the text.
 */
#include "rules/BoardSave.h"

#include <nlohmann/json.hpp>

#include "rules/Grid.h"
#include "rules/JsonFields.h"

namespace rules {

using Json = nlohmann::ordered_json;

SavedBoard ReadBoard(const std::string& text) {
    SavedBoard board;
    if (text.empty()) return board;
    if (text.size() > MAX_SAVED_JSON_SIZE) {
        board.problems.push_back("Board: the saved board is " + std::to_string(text.size()) +
                                 " bytes, more than any board; starting with an empty board");
        return board;
    }
    // With exceptions turned off, a syntax error yields a discarded value instead of a throw, so
    // the check below must come before root is used.
    const Json root = Json::parse(text, nullptr, false);
    if (root.is_discarded()) {
        board.problems.push_back(
            "Board: the saved board is not JSON; starting with an empty board");
        return board;
    }
    return ReadBoard(root);
}

SavedBoard ReadBoard(const Json& root) {
    SavedBoard board;
    if (!root.is_object()) {
        board.problems.push_back("Board: the saved board is not a JSON object; nothing loaded");
        return board;
    }
    const auto grid = root.find("grid");
    // A missing grid is no problem to report: WriteBoard creates the member with its first cell,
    // so an empty board is saved as {}.
    if (grid == root.end() || grid->is_null()) return board;
    if (!grid->is_array()) {
        board.problems.push_back(
            "Board: the saved board's \"grid\" is not an array; nothing loaded");
        return board;
    }
    int index = -1;
    for (const Json& entry : *grid) {
        // Counted before any skip, so the number in a message is the entry's position in the
        // array.
        ++index;
        const std::string where = "Board: saved cell " + std::to_string(index);
        if (!entry.is_object()) {
            board.problems.push_back(where + " is not an object; skipped");
            continue;
        }
        SavedCell cell;
        // An absent member keeps the SavedCell default, so an entry {} reads as type 0 at (0, 0)
        // without a star.
        if (ReadJsonInt(entry, "type", cell.type) == JsonMember::WrongType ||
            ReadJsonInt(entry, "coordX", cell.at.x) == JsonMember::WrongType ||
            ReadJsonInt(entry, "coordY", cell.at.y) == JsonMember::WrongType ||
            ReadJsonBool(entry, "containStar", cell.star) == JsonMember::WrongType) {
            board.problems.push_back(where + " has a value of the wrong type; skipped");
            continue;
        }
        if (!OnBoard(cell.at.x, cell.at.y)) {
            board.problems.push_back(where + " at (" + std::to_string(cell.at.x) + ", " +
                                     std::to_string(cell.at.y) +
                                     ") lies outside the grid; skipped");
            continue;
        }
        board.cells.push_back(cell);
    }
    return board;
}

std::string WriteBoard(const std::vector<SavedCell>& cells) {
    Json root = Json::object();
    for (const SavedCell& cell : cells) {
        Json entry = Json::object();
        entry["coordX"] = cell.at.x;
        entry["coordY"] = cell.at.y;
        entry["type"] = cell.type;
        entry["containStar"] = cell.star;
        root["grid"].push_back(std::move(entry));
    }
    return root.dump();
}

}  // namespace rules
