/*
 * Turns a tray into compact JSON and reads it back, keeping as much of a damaged save as it can.
 * Reading narrows step by step: the text is checked as a whole, then its "blocks" list, then each
 * record, and a fault at one level costs no more than that level. Faults are collected as messages
 * beside the result, which the caller must read together with `present` and each slot's kind.
 * Writing mirrors this, so that an empty slot and a piece without stars come back as they were.
 */
#include "rules/TraySave.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "rules/JsonFields.h"

namespace rules {

using Json = nlohmann::ordered_json;

namespace {

// The kind stays Fresh until the last step, so an early return always asks for a fresh piece, even
// if some fields of `piece` have been filled by then.
SavedSlot ReadSlot(const Json& entry, int slot, size_t maxStars) {
    SavedSlot read;
    const std::string where = "Block Spawner: saved piece " + std::to_string(slot);
    if (!entry.is_object()) {
        read.problems.push_back(where + " is not an object; dealing a fresh one");
        return read;
    }
    const auto id = entry.find("id");
    int32_t angle = 0;
    const auto stars = entry.find("starCoords");
    // Null counts as absent: the id then stays empty and the slot ends as Empty, while an id such
    // as 7 makes the slot Fresh.
    const bool idOk = id == entry.end() || id->is_null() || id->is_string();
    const bool starsOk = stars == entry.end() || stars->is_null() || stars->is_array();
    SavedPiece& piece = read.piece;
    if (!idOk || !starsOk || ReadJsonInt(entry, "type", piece.type) == JsonMember::WrongType ||
        ReadJsonInt(entry, "blockAngle", angle) == JsonMember::WrongType) {
        read.problems.push_back(where + " has a value of the wrong type; dealing a fresh one");
        return read;
    }
    if (id != entry.end() && id->is_string()) piece.id = id->get_ref<const std::string&>();
    // The cast waits for this check, so `angle` can hold no value outside the enum's turns. A
    // stored 45 keeps the piece and leaves it at ANGLE_0.
    if (IsValidBlockAngle(angle)) {
        piece.angle = static_cast<BlockAngle>(angle);
    } else {
        read.problems.push_back(where + " has the turn " + std::to_string(angle) +
                                "; restored at 0");
    }
    if (stars != entry.end() && stars->is_array()) {
        if (stars->size() > maxStars)
            read.problems.push_back(where + " has " + std::to_string(stars->size()) +
                                    " stars, more than any piece has cells; the rest dropped");
        for (const Json& star : *stars) {
            // Counts the stars kept, not the entries read: with room for 5, a list of 7 whose
            // second entry is bad still yields five stars, from entries 1 and 3 to 6.
            if (piece.stars.size() == maxStars) break;
            GridCoordinate c;
            if (!star.is_object() || ReadJsonInt(star, "x", c.x) == JsonMember::WrongType ||
                ReadJsonInt(star, "y", c.y) == JsonMember::WrongType) {
                read.problems.push_back(where + " has a star that is not a cell; dropped");
                continue;
            }
            piece.stars.push_back(c);
        }
    }
    read.kind = piece.id.empty() ? SavedSlot::Kind::Empty : SavedSlot::Kind::Piece;
    return read;
}

// What is wrong with a stored tray as a whole, or empty when it can be restored.
std::string TrayProblem(const Json& root) {
    // Must come first: a failed parse yields a discarded value, which is no object either and
    // would get the wrong message.
    if (root.is_discarded()) return "is not JSON";
    if (!root.is_object()) return "is not a JSON object";
    const auto blocks = root.find("blocks");
    if (blocks != root.end() && !blocks->is_null() && !blocks->is_array())
        return "has a \"blocks\" that is not a list";
    int32_t count = 0;
    // Tests the type alone; ReadTray reads the number again and handles its range.
    if (ReadJsonInt(root, "spawnedCount", count) == JsonMember::WrongType)
        return "has a \"spawnedCount\" that is not a number";
    return {};
}

}  // namespace

SavedTray ReadTray(const std::string& text, size_t maxStars) {
    SavedTray tray;
    // Nothing saved is no fault: `present` stays false and no problem is reported.
    if (text.empty()) return tray;
    Json root;
    std::string problem;
    if (text.size() > MAX_SAVED_JSON_SIZE) {
        problem = "is " + std::to_string(text.size()) + " bytes, more than any tray";
    } else {
        // With false as the last argument a syntax error gives a discarded value, which
        // TrayProblem reports, instead of an exception.
        root = Json::parse(text, nullptr, false);
        problem = TrayProblem(root);
    }
    if (!problem.empty()) {
        tray.problems.push_back("Block Spawner: the saved tray " + problem +
                                "; dealing a fresh tray");
        return tray;
    }
    int32_t count = 0;
    ReadJsonInt(root, "spawnedCount", count);
    if (count < 0 || count > MAX_SPAWNED_COUNT)
        tray.problems.push_back("Block Spawner: the saved deal count " + std::to_string(count) +
                                " is out of range");
    SavedTray slots = ReadTraySlots(root, maxStars);
    // ReadTraySlots leaves the count at 0, so it is set here: -5 becomes 0, and 2,000,000,000
    // becomes 1,000,000,000.
    slots.spawnedCount = std::clamp(count, 0, MAX_SPAWNED_COUNT);
    slots.problems.insert(slots.problems.begin(), tray.problems.begin(), tray.problems.end());
    return slots;
}

// The tray counts as present even when the node is unusable; its slots then stay Fresh, each to be
// dealt anew.
SavedTray ReadTraySlots(const Json& node, size_t maxStars) {
    SavedTray tray;
    tray.present = true;
    const Json* blocks = nullptr;
    if (node.is_object()) {
        const auto it = node.find("blocks");
        if (it != node.end() && it->is_array())
            blocks = &*it;
        else if (it != node.end() && !it->is_null())
            tray.problems.push_back(
                "Block Spawner: the tray's \"blocks\" is not a list; dealing fresh pieces");
    } else {
        tray.problems.push_back(
            "Block Spawner: the tray is not a JSON object; dealing fresh pieces");
    }
    for (int a = 0; a < TRAY_SLOTS; ++a) {
        const size_t index = static_cast<size_t>(a);
        // A short list leaves the later slots Fresh, and records past the third are ignored.
        if (blocks && index < blocks->size())
            tray.slots[index] = ReadSlot((*blocks)[index], a, maxStars);
    }
    return tray;
}

Json PieceRecord(const SavedPiece& piece) {
    Json j;
    j["id"] = piece.id;
    j["type"] = piece.type;
    j["blockAngle"] = static_cast<int32_t>(piece.angle);
    // The list is left out when empty, which ReadSlot takes as no stars.
    if (!piece.stars.empty()) {
        Json stars = Json::array();
        for (const auto& s : piece.stars)
            stars.push_back({{"x", s.x}, {"y", s.y}});
        j["starCoords"] = std::move(stars);
    }
    return j;
}

std::string WriteTray(const std::array<std::optional<SavedPiece>, TRAY_SLOTS>& slots,
                      int32_t spawnedCount, const std::function<bool(const std::string&)>& known,
                      const std::string& firstId, bool& shortened) {
    shortened = false;
    Json root = Json::object();
    // This reference holds only until another key is added to root: ordered_json keeps its members
    // in a vector, which may move them. So "spawnedCount" is added after the last use of `blocks`,
    // and the loop further down looks the list up again.
    Json& blocks = root["blocks"] = Json::array();
    bool any = false;
    for (const auto& slot : slots) {
        if (slot) {
            blocks.push_back(PieceRecord(*slot));
            any = true;
        } else {
            Json empty = Json::object();
            empty["id"] = "";
            empty["type"] = -1;
            empty["blockAngle"] = 0;
            blocks.push_back(std::move(empty));
        }
    }
    root["spawnedCount"] = spawnedCount;
    // ReadTray takes the empty text as no saved tray, so the deal count is not kept either.
    if (!any) return {};
    std::string text = root.dump();
    if (text.size() <= MAX_SAVED_JSON_SIZE) return text;
    for (Json& record : root["blocks"]) {
        const std::string& id = record["id"].get_ref<const std::string&>();
        // Empty slots must keep their empty id, or they would come back as pieces.
        if (!id.empty() && !known(id)) record["id"] = firstId;
    }
    shortened = true;
    return root.dump();
}

}  // namespace rules
