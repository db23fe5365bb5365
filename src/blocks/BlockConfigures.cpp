/*
 * Keeps the shape catalogue: turns cell lists, looks shapes up, derives orientations from template
 * pieces, and reads and writes the catalogue as JSON. FromJSON passes each entry through ReadEntry
 * into a local list and replaces the members only after the last check, so a refused text leaves
 * the catalogue as it was. ToJSON writes the keys that FromJSON reads; shapeTemplate is not among
 * them, because reading derives it from the id. GenerateBlockDatas produces its lists in the angle
 * order that ReadEntry insists on.
 */
#include "blocks/BlockConfigures.h"

#include <nlohmann/json.hpp>

#include "blocks/Block.h"
#include "engine/Node.h"

using nlohmann::json;

// Index i of the result is the same cell as index i of the input, so orientations can be matched
// by index. Negative results are kept: (2, 1) turned by 90 becomes (1, -2).
std::vector<GridCoordinate> BlockConfigures::GetBlockCoordinatesWithAngles(
    const std::vector<GridCoordinate>& coordinates, BlockAngle angle) {
    std::vector<GridCoordinate> turned;
    turned.reserve(coordinates.size());
    for (const auto& c : coordinates)
        turned.push_back(TurnCoordinate(c, static_cast<int32_t>(angle)));
    return turned;
}

// The reference points into blocks, so it must not be kept across a change to that vector. With no
// entries front() is undefined, so the catalogue has to be filled before the first lookup.
const BlockData& BlockConfigures::GetBlockById(std::string_view id) const {
    for (const auto& data : blocks)
        if (data.id == id) return data;
    // A saved tray naming a shape that is gone loads as the first shape.
    return blocks.front();
}

// The callback sees each entry before its id is overwritten with the template node's name. An
// entry without a piece ends up with an empty id and four empty cell lists, which ReadEntry would
// refuse when the written file is loaded.
void BlockConfigures::GenerateBlockDatas(
    const std::function<Block*(const BlockData&)>& templateOf) {
    for (auto& data : blocks) {
        Block* piece = templateOf ? templateOf(data) : nullptr;
        data.id = piece ? piece->GetNode().Name() : std::string();
        std::vector<GridCoordinate> unturned;
        if (piece) {
            // Configured unturned and without stars, so the piece's coordinates are the base from
            // which all four turns are computed.
            piece->Configure(BlockAngle::ANGLE_0, {});
            unturned = piece->relativeGridCoordinates();
        }
        // Cleared first so that generating again replaces the four lists instead of adding four
        // more.
        data.childrenCoordinateByAngleList.clear();
        for (BlockAngle angle : kAllBlockAngles)
            data.childrenCoordinateByAngleList.push_back(
                {angle, GetBlockCoordinatesWithAngles(unturned, angle)});
    }
}

namespace {

// Returns false so that a caller can report and give up in one statement; a null error pointer
// just drops the message.
bool Fail(std::string* error, const std::string& message) {
    if (error) *error = message;
    return false;
}

// A missing key succeeds with the fallback, but a key that is present with another type fails and
// leaves out untouched. JSON null and 3.0 both count as another type.
bool ReadInt(const json& object, const char* key, int32_t fallback, int32_t& out) {
    auto it = object.find(key);
    if (it == object.end()) {
        out = fallback;
        return true;
    }
    if (!it->is_number_integer()) return false;
    out = it->get<int32_t>();
    return true;
}

// An empty array passes here; ReadEntry refuses it afterwards, since each orientation needs its
// anchor. On failure out may hold the cells read so far.
bool ReadCells(const json& list, std::vector<GridCoordinate>& out) {
    if (!list.is_array()) return false;
    out.clear();
    for (const auto& cell : list) {
        if (!cell.is_object()) return false;
        auto x = cell.find("x"), y = cell.find("y");
        if (x == cell.end() || y == cell.end() || !x->is_number_integer() ||
            !y->is_number_integer())
            return false;
        out.emplace_back(x->get<int32_t>(), y->get<int32_t>());
    }
    return true;
}

// Angles and orientations are appended, so data must arrive fresh, as FromJSON provides for each
// entry.
bool ReadEntry(const json& entry, BlockData& data, std::string* error) {
    if (!entry.is_object()) return Fail(error, "an entry is not an object");
    auto id = entry.find("id");
    if (id == entry.end() || !id->is_string()) return Fail(error, "an entry has no string \"id\"");
    data.id = id->get<std::string>();
    data.shapeTemplate = data.id;
    const std::string where = "shape \"" + data.id + "\": ";
    // Both rules are optional: without them a shape is available from count 0 and has no limit on
    // a row.
    if (!ReadInt(entry, "availableFromSpawnCount", 0, data.availableFromSpawnCount) ||
        !ReadInt(entry, "limitCountOnARow", -1, data.limitCountOnARow))
        return Fail(error, where + "a rule is not a whole number");

    auto angles = entry.find("availableAngles");
    if (angles == entry.end() || !angles->is_array() || angles->empty())
        return Fail(error, where + "\"availableAngles\" must list at least one angle");
    for (const auto& a : *angles) {
        if (!a.is_number_integer() || !IsValidBlockAngle(a.get<int32_t>()))
            return Fail(error, where + "an angle is not 0, 90, 180 or 270");
        data.availableAngles.push_back(static_cast<BlockAngle>(a.get<int32_t>()));
    }

    auto lists = entry.find("childrenCoordinateByAngleList");
    if (lists == entry.end() || !lists->is_array() || lists->size() != 4)
        return Fail(error, where + "\"childrenCoordinateByAngleList\" must hold four orientations");
    for (size_t i = 0; i < 4; ++i) {
        const json& item = (*lists)[i];
        ChildrenCoordinateByAngle orientation;
        // -1 matches no orientation, so an item without an angle fails the same check as one out
        // of order.
        int32_t angle = -1;
        if (!item.is_object() || !ReadInt(item, "angle", -1, angle) ||
            angle != static_cast<int32_t>(kAllBlockAngles[i]))
            return Fail(error, where + "orientations must come in the order 0, 90, 180, 270");
        orientation.angle = kAllBlockAngles[i];
        auto cells = item.find("childrenCoordinate");
        if (cells == item.end() || !ReadCells(*cells, orientation.childrenCoordinate))
            return Fail(error, where + "a cell list is not a list of {\"x\", \"y\"}");
        if (orientation.childrenCoordinate.empty() ||
            !orientation.childrenCoordinate.front().Compare({0, 0}))
            return Fail(error, where + "every orientation starts with the anchor cell (0, 0)");
        // Cells are matched by index across orientations, so the counts must agree. The i > 0 test
        // has to come first: on the first pass the list is still empty and front() would be
        // undefined.
        if (i > 0 && orientation.childrenCoordinate.size() !=
                         data.childrenCoordinateByAngleList.front().childrenCoordinate.size())
            return Fail(error, where + "orientations differ in their number of cells");
        data.childrenCoordinateByAngleList.push_back(std::move(orientation));
    }
    return true;
}

}  // namespace

bool BlockConfigures::FromJSON(std::string_view text, std::string* error) {
    // With exceptions switched off, malformed text comes back as a discarded value, which the next
    // line turns into an ordinary failure.
    const json root = json::parse(text, nullptr, false);
    if (root.is_discarded() || !root.is_object()) return Fail(error, "not a JSON object");
    // The fallback of 0 makes a missing key fail the positive test, so this number is required.
    int32_t groupSize = 0;
    if (!ReadInt(root, "blockSpawnCountPerRow", 0, groupSize) || groupSize <= 0)
        return Fail(error, "\"blockSpawnCountPerRow\" must be a positive whole number");
    auto list = root.find("blocks");
    if (list == root.end() || !list->is_array() || list->empty())
        return Fail(error, "\"blocks\" must list at least one shape");
    std::vector<BlockData> read;
    for (const auto& entry : *list) {
        BlockData data;
        if (!ReadEntry(entry, data, error)) return false;
        read.push_back(std::move(data));
    }
    // The first shape is dealt as the reward pieces and stands in for unknown ids.
    if (read.front().childrenCoordinateByAngleList.front().childrenCoordinate.size() != 1)
        return Fail(error, "the first shape must be the one-cell shape");
    // Nothing can be refused from here on, so both members change together.
    blockSpawnCountPerRow = groupSize;
    blocks = std::move(read);
    return true;
}

namespace {

// Two cells give [{"x": 0, "y": 0}, {"x": 1, "y": 0}]; no cells give [].
std::string CellList(const std::vector<GridCoordinate>& cells) {
    std::string out = "[";
    for (size_t i = 0; i < cells.size(); ++i) {
        if (i) out += ", ";
        out += "{\"x\": " + std::to_string(cells[i].x) + ", \"y\": " + std::to_string(cells[i].y) +
               "}";
    }
    return out + "]";
}

}  // namespace

std::string BlockConfigures::ToJSON() const {
    // Written by hand so that each orientation reads as one line.
    std::string out = "{\n  \"blockSpawnCountPerRow\": " + std::to_string(blockSpawnCountPerRow) +
                      ",\n  \"blocks\": [\n";
    for (size_t b = 0; b < blocks.size(); ++b) {
        const BlockData& data = blocks[b];
        // The id goes through the JSON library so that quotes and backslashes in it are escaped;
        // the other values are numbers and need none.
        out += "    {\n      \"id\": " + json(data.id).dump() + ",\n";
        out +=
            "      \"availableFromSpawnCount\": " + std::to_string(data.availableFromSpawnCount) +
            ",\n";
        out += "      \"limitCountOnARow\": " + std::to_string(data.limitCountOnARow) + ",\n";
        out += "      \"availableAngles\": [";
        for (size_t i = 0; i < data.availableAngles.size(); ++i)
            out += (i ? ", " : "") + std::to_string(static_cast<int32_t>(data.availableAngles[i]));
        out += "],\n      \"childrenCoordinateByAngleList\": [\n";
        for (size_t i = 0; i < data.childrenCoordinateByAngleList.size(); ++i) {
            const auto& o = data.childrenCoordinateByAngleList[i];
            out += "        {\"angle\": " + std::to_string(static_cast<int32_t>(o.angle)) +
                   ", \"childrenCoordinate\": " + CellList(o.childrenCoordinate) + "}" +
                   (i + 1 < data.childrenCoordinateByAngleList.size() ? ",\n" : "\n");
        }
        out += "      ]\n    }";
        // JSON allows no trailing comma, so the last shape ends with a bare newline.
        out += b + 1 < blocks.size() ? ",\n" : "\n";
    }
    return out + "  ]\n}\n";
}
