#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "rules/BlockAngle.h"
#include "rules/GridCoordinate.h"

// The tray's saved form: three piece records and the deal count, as compact JSON.
namespace rules {

inline constexpr int TRAY_SLOTS = 3;
inline constexpr int32_t MAX_SPAWNED_COUNT = 1'000'000'000;

struct SavedPiece {
    std::string id;
    int32_t type = 0;
    BlockAngle angle = BlockAngle::ANGLE_0;
    std::vector<GridCoordinate> stars;
    bool operator==(const SavedPiece&) const = default;
};

// One slot as read: a piece, empty on purpose, or to be dealt afresh.
struct SavedSlot {
    enum class Kind { Fresh, Empty, Piece };
    Kind kind = Kind::Fresh;
    SavedPiece piece;
    std::vector<std::string> problems;
};

struct SavedTray {
    // False when there is no tray to restore: none saved, or one that cannot be trusted as a
    // whole (its problems say which); a fresh tray is dealt then.
    bool present = false;
    int32_t spawnedCount = 0;
    std::array<SavedSlot, TRAY_SLOTS> slots;
    std::vector<std::string> problems;
};

// The writer below only produces what a live tray holds. A stored text that could not have come
// from it is handled like this, each case said in `problems`:
// - not JSON, not an object, a "blocks" that is not a list or a "spawnedCount" that is not a
//   number: there is no saved tray, and a fresh one is dealt;
// - a record that is not an object, or whose "id" is not a string, whose "type" or
//   "blockAngle" is not a number, or whose "starCoords" is not a list: that slot is dealt a
//   fresh piece, as a missing record is; a record with an empty id is an empty slot;
// - a turn other than 0, 90, 180 or 270 restores at 0, since the pieces can show no other;
// - a deal count outside 0..MAX_SPAWNED_COUNT is brought inside it, so counting on never
//   overflows;
// - a text longer than MAX_SAVED_JSON_SIZE is not parsed at all: a fresh tray is dealt;
// - stars past `maxStars` (the most cells any shape has) are dropped unread.
// Whether an id names a shape, and whether a star lies on the piece's cells, the catalogue
// tells; the tray checks those as it makes the pieces. Parsing may throw (running out of
// memory); the caller then deals a fresh tray.
SavedTray ReadTray(const std::string& text, size_t maxStars);
// The slots of a node with a "blocks" list (a tutorial board's tray), with no deal count.
SavedTray ReadTraySlots(const nlohmann::ordered_json& node, size_t maxStars);

// A piece's record, as the save and the tutorial data write it.
nlohmann::ordered_json PieceRecord(const SavedPiece& piece);
// The saved text of three slots (an empty record where a slot has no piece) and the deal count;
// empty when no slot holds a piece. Only ids that no shape has (`known` says which) can make
// the text too long to read back: they are then saved as `firstId`, which is what they restore
// as, and `shortened` says so.
std::string WriteTray(const std::array<std::optional<SavedPiece>, TRAY_SLOTS>& slots,
                      int32_t spawnedCount, const std::function<bool(const std::string&)>& known,
                      const std::string& firstId, bool& shortened);

}  // namespace rules
