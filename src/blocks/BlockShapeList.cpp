/*
 * Reads the text list of shapes and builds the catalogue from it. In Parse a shape line opens a
 * shape with no cells, the drawing rows below it are buffered, and the next line that is not a
 * drawing, or the end of the text, closes it and turns the rows into cells. BuildCatalogue then
 * makes a temporary template piece per shape and lets BlockConfigures::GenerateBlockDatas derive
 * the orientations. It expects a successful Parse, because a failed one leaves the shapes read so
 * far in place.
 */
#include "blocks/BlockShapeList.h"

#include <climits>
#include <memory>
#include <sstream>

#include "blocks/Block.h"
#include "engine/Node.h"
#include "engine/SpriteRenderer.h"

namespace {

// An empty line is not a drawing row, so a blank line ends a drawing. A row of dots alone still
// counts and keeps its height.
bool IsArtLine(std::string_view line) {
    if (line.empty()) return false;
    for (char c : line)
        if (c != 'X' && c != '.') return false;
    return true;
}

// Dropping the carriage return lets files with Windows line ends read the same. The result is a
// view into the argument and lives only as long as that text.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    return s;
}

// The whole token must be a number: "12a" yields 12 with 2 of 3 characters used and is refused.
// Empty or huge tokens make stol throw, which also ends as false, and out is then unchanged.
bool ParseInt(const std::string& token, int32_t& out) {
    try {
        size_t used = 0;
        const long value = std::stol(token, &used);
        if (used != token.size() || value < INT32_MIN || value > INT32_MAX) return false;
        out = static_cast<int32_t>(value);
        return true;
    } catch (...) {
        return false;
    }
}

// Art rows come top first; cells are numbered bottom row first so the anchor sits low.
void TakeArt(const std::vector<std::string>& rows, std::vector<GridCoordinate>& cells) {
    // For the rows "X." above "XX", y = 0 reads the lower row and gives (0, 0) and (1, 0), then y
    // = 1 gives (0, 1). The first cell added becomes the anchor.
    const int32_t height = static_cast<int32_t>(rows.size());
    for (int32_t y = 0; y < height; ++y) {
        const std::string& row = rows[static_cast<size_t>(height - 1 - y)];
        for (size_t x = 0; x < row.size(); ++x)
            if (row[x] == 'X') cells.emplace_back(static_cast<int32_t>(x), y);
    }
}

}  // namespace

bool BlockShapeList::Parse(std::string_view text, std::string* error) {
    blockSpawnCountPerRow = 0;
    shapes.clear();
    int lineNumber = 0;
    int shapeLine = 0;
    std::vector<std::string> art;
    auto fail = [&](int line, const std::string& message) {
        if (error) *error = "line " + std::to_string(line) + ": " + message;
        return false;
    };
    // A last shape with empty cells is the one still open. With none open this does nothing, so it
    // can run on every line that is not a drawing. The error names the shape's own line, not the
    // line that closed it.
    auto closeShape = [&]() {
        if (shapes.empty() || !shapes.back().cells.empty()) return true;
        TakeArt(art, shapes.back().cells);
        art.clear();
        if (shapes.back().cells.empty()) return fail(shapeLine, "the shape has no cells");
        return true;
    };

    std::istringstream in{std::string(text)};
    std::string raw;
    while (std::getline(in, raw)) {
        ++lineNumber;
        const std::string_view line = Trim(raw);
        if (IsArtLine(line)) {
            if (shapes.empty() || !shapes.back().cells.empty())
                return fail(lineNumber, "a drawing belongs right under its shape line");
            art.emplace_back(line);
            continue;
        }
        // Has to run before a new shape is pushed, because the buffered rows belong to
        // shapes.back().
        if (!closeShape()) return false;
        if (line.empty() || line.front() == '#') continue;

        std::istringstream words{std::string(line)};
        std::string keyword;
        words >> keyword;
        // The group line may stand anywhere in the list, and a later one overrides an earlier one.
        // A missing value stays an empty string, which ParseInt refuses.
        if (keyword == "group") {
            std::string value;
            words >> value;
            if (!ParseInt(value, blockSpawnCountPerRow) || blockSpawnCountPerRow <= 0)
                return fail(lineNumber, "group wants a positive whole number");
        } else if (keyword == "shape") {
            BlockShape shape;
            if (!(words >> shape.rules.id)) return fail(lineNumber, "shape wants an id");
            // Ids must be unique because both GetBlockById and the template search stop at the
            // first match.
            for (const auto& other : shapes)
                if (other.rules.id == shape.rules.id)
                    return fail(lineNumber, "the id " + shape.rules.id + " is taken");
            std::string key, value;
            // Rules are pairs in free order: "from 5 limit 2 angles 0,90" sets 5, 2 and two
            // angles. The angle list must hold no spaces, since a space would end the value.
            while (words >> key) {
                if (!(words >> value)) return fail(lineNumber, key + " wants a value");
                if (key == "from") {
                    if (!ParseInt(value, shape.rules.availableFromSpawnCount) ||
                        shape.rules.availableFromSpawnCount < 0)
                        return fail(lineNumber, "from wants a whole number of deals");
                } else if (key == "limit") {
                    // Negative numbers are let through, as they mean no limit.
                    if (!ParseInt(value, shape.rules.limitCountOnARow))
                        return fail(lineNumber, "limit wants a whole number");
                } else if (key == "angles") {
                    std::istringstream list(value);
                    std::string angle;
                    while (std::getline(list, angle, ',')) {
                        int32_t degrees = 0;
                        if (!ParseInt(angle, degrees) || !IsValidBlockAngle(degrees))
                            return fail(lineNumber, "angles are 0, 90, 180 or 270");
                        shape.rules.availableAngles.push_back(static_cast<BlockAngle>(degrees));
                    }
                } else {
                    return fail(lineNumber, "unknown rule " + key);
                }
            }
            if (shape.rules.availableAngles.empty())
                return fail(lineNumber, "a shape needs at least one angle");
            shape.rules.shapeTemplate = shape.rules.id;
            shapes.push_back(std::move(shape));
            shapeLine = lineNumber;
        } else {
            return fail(lineNumber, "unknown line: " + std::string(line));
        }
    }
    // The last drawing has no line after it to close it. This must precede the checks below, which
    // count the first shape's cells.
    if (!closeShape()) return false;
    if (blockSpawnCountPerRow <= 0) return fail(lineNumber, "the list needs a group line");
    if (shapes.empty()) return fail(lineNumber, "the list has no shapes");
    if (shapes.front().cells.size() != 1)
        return fail(lineNumber, "the first shape must be the one-cell shape");
    return true;
}

// The template nodes live only until this returns; the catalogue takes copies of names and
// coordinates, not pointers to them.
BlockConfigures BlockShapeList::BuildCatalogue() const {
    // Template pieces made the way the scene makes them: one sprite child per cell on the unit
    // lattice, under a node named after the shape.
    std::vector<std::unique_ptr<engine::Node>> templates;
    BlockConfigures catalogue;
    catalogue.blockSpawnCountPerRow = blockSpawnCountPerRow;
    for (const auto& shape : shapes) {
        auto node = std::make_unique<engine::Node>(shape.rules.id);
        for (const auto& c : shape.cells) {
            // Children are added in cell order, so the anchor cell is the first child.
            engine::Node& cell = node->AddChild("Element");
            cell.localPosition = engine::Vec3(static_cast<float>(c.x), static_cast<float>(c.y), 0);
            cell.AddComponent<engine::SpriteRenderer>();
        }
        node->AddComponent<Block>();
        templates.push_back(std::move(node));
        catalogue.blocks.push_back(shape.rules);
    }
    // Matches on shapeTemplate, which Parse set to the id that also names the node.
    catalogue.GenerateBlockDatas([&templates](const BlockData& data) -> Block* {
        for (const auto& t : templates)
            if (t->Name() == data.shapeTemplate) return t->GetComponent<Block>();
        return nullptr;
    });
    return catalogue;
}
