// The tray's saved form and the operations on the whole tray that the boosters use.
#include "blocks/BlockSpawner.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "blocks/Block.h"
#include "blocks/BlockBomb.h"
#include "blocks/BlockConfigures.h"
#include "engine/Node.h"
#include "engine/Pool.h"
#include "foundation/Consts.h"
#include "foundation/JsonFields.h"
#include "foundation/Logger.h"
#include "foundation/PrefsUtils.h"

using engine::Node;
using Json = nlohmann::ordered_json;

// The writer below only produces what a live tray holds. A stored text that could not have come
// from it is handled like this, each case logged:
// - not JSON, not an object, a "blocks" that is not a list or a "spawnedCount" that is not a
//   number: there is no saved tray, and a fresh one is dealt;
// - a record that is not an object, or whose "id" is not a string, whose "type" or
//   "blockAngle" is not a number, or whose "starCoords" is not a list: that slot is dealt a
//   fresh piece, as a missing record is;
// - a turn other than 0, 90, 180 or 270 restores at 0, since the pieces can show no other;
// - a star that is not one of the piece's cells, or repeats one, is dropped, so that no star
//   can land on a cell the piece does not cover;
// - a deal count outside 0..kMaxSpawnedCount is brought inside it, so counting on never
//   overflows;
// - a text longer than MAX_SAVED_JSON_SIZE is not parsed at all: a fresh tray is dealt;
// - an id that no shape has, however long, restores as the first shape under its own id, as
//   any shape that has left the catalogue does; should those ids make the saved tray longer
//   than the loader reads, they are saved as the first shape's id, which is what they are;
// - stars past the most cells any shape has are dropped unread, and the piece then keeps only
//   stars on its own cells, so it never holds more stars than cells;
// - anything that throws while the tray is read (the store, the parser, running out of
//   memory) counts as a bad text: a fresh tray is dealt.
// Real numbers are truncated toward zero; null reads as an absent member.

namespace {

constexpr int32_t kMaxSpawnedCount = 1'000'000'000;

// What a saved record may hold, from the catalogue: no more stars than its largest shape has
// cells.
struct RecordLimits {
    size_t stars = 0;
};

RecordLimits LimitsOf(const BlockConfigures* catalogue) {
    RecordLimits limits;
    if (!catalogue) return limits;
    for (const BlockData& shape : catalogue->blocks)
        for (const ChildrenCoordinateByAngle& turn : shape.childrenCoordinateByAngleList)
            limits.stars = std::max(limits.stars, turn.childrenCoordinate.size());
    return limits;
}

bool HasShape(const BlockConfigures* catalogue, const std::string& id) {
    return catalogue && !catalogue->blocks.empty() && catalogue->GetBlockById(id).id == id;
}

// An id for the log: a saved one may run to many kilobytes.
std::string Shown(const std::string& id) {
    constexpr size_t kShown = 40;
    if (id.size() <= kShown) return "\"" + id + "\"";
    return "\"" + id.substr(0, kShown) + "...\" (" + std::to_string(id.size()) + " characters)";
}

// One piece record as read; `valid` is false when the slot must be dealt afresh.
struct PieceRecord {
    bool valid = false;
    std::string id;
    int32_t type = 0;
    BlockAngle angle = BlockAngle::ANGLE_0;
    std::vector<GridCoordinate> stars;
};

PieceRecord ReadRecord(const Json& entry, int slot, const RecordLimits& limits) {
    PieceRecord record;
    const std::string where = "Block Spawner: saved piece " + std::to_string(slot);
    if (!entry.is_object()) {
        Logger::e(where + " is not an object; dealing a fresh one");
        return record;
    }
    const auto id = entry.find("id");
    int32_t angle = 0;
    const auto stars = entry.find("starCoords");
    const bool idOk = id == entry.end() || id->is_null() || id->is_string();
    const bool starsOk = stars == entry.end() || stars->is_null() || stars->is_array();
    if (!idOk || !starsOk || ReadJsonInt(entry, "type", record.type) == JsonMember::WrongType ||
        ReadJsonInt(entry, "blockAngle", angle) == JsonMember::WrongType) {
        Logger::e(where + " has a value of the wrong type; dealing a fresh one");
        return record;
    }
    if (id != entry.end() && id->is_string()) record.id = id->get_ref<const std::string&>();
    if (IsValidBlockAngle(angle)) {
        record.angle = static_cast<BlockAngle>(angle);
    } else {
        Logger::e(where + " has the turn " + std::to_string(angle) + "; restored at 0");
    }
    if (stars != entry.end() && stars->is_array()) {
        if (stars->size() > limits.stars)
            Logger::e(where + " has " + std::to_string(stars->size()) +
                      " stars, more than any piece has cells; the rest dropped");
        for (const Json& star : *stars) {
            if (record.stars.size() == limits.stars) break;
            GridCoordinate c;
            if (!star.is_object() || ReadJsonInt(star, "x", c.x) == JsonMember::WrongType ||
                ReadJsonInt(star, "y", c.y) == JsonMember::WrongType) {
                Logger::e(where + " has a star that is not a cell; dropped");
                continue;
            }
            record.stars.push_back(c);
        }
    }
    record.valid = true;
    return record;
}

// What is wrong with a stored tray as a whole, or empty when it can be restored.
std::string TrayProblem(const Json& root) {
    if (root.is_discarded()) return "is not JSON";
    if (!root.is_object()) return "is not a JSON object";
    const auto blocks = root.find("blocks");
    if (blocks != root.end() && !blocks->is_null() && !blocks->is_array())
        return "has a \"blocks\" that is not a list";
    int32_t count = 0;
    if (ReadJsonInt(root, "spawnedCount", count) == JsonMember::WrongType)
        return "has a \"spawnedCount\" that is not a number";
    return {};
}

}  // namespace

void BlockSpawner::SaveBlocks(const Block* landing, int landingSlot) {
    Json root = Json::object();
    Json& blocks = root["blocks"] = Json::array();
    bool any = false;
    for (int i = 0; i < SLOT_COUNT; ++i) {
        const Block* block = m_Blocks[static_cast<size_t>(i)];
        if (!block && i == landingSlot) block = landing;
        if (block) {
            blocks.push_back(block->ToJSON());
            any = true;
        } else {
            Json empty = Json::object();
            empty["id"] = "";
            empty["type"] = -1;
            empty["blockAngle"] = 0;
            blocks.push_back(std::move(empty));
        }
    }
    root["spawnedCount"] = m_SpawnedCount;
    std::string text = any ? root.dump() : std::string();
    if (text.size() > MAX_SAVED_JSON_SIZE) {
        // Only ids restored as read, that no shape has, can make it so long.
        for (Json& record : root["blocks"]) {
            const std::string& id = record["id"].get_ref<const std::string&>();
            if (!id.empty() && !HasShape(m_Configures, id))
                record["id"] = m_Configures->blocks.front().id;
        }
        Logger::e(
            "Block Spawner: the tray's ids that no shape has are saved as the first "
            "shape's, or the tray would be too long to read back");
        text = root.dump();
    }
    PrefsUtils::SetString(Consts::PREFS_BLOCK_SAVED_DATA, text);
    PrefsUtils::Save();
}

void BlockSpawner::LoadSavedBlocks() {
    const int32_t countBefore = m_SpawnedCount;
    try {
        const std::string text = PrefsUtils::GetString(Consts::PREFS_BLOCK_SAVED_DATA, "");
        if (!text.empty()) {
            Json root;
            std::string problem;
            if (text.size() > MAX_SAVED_JSON_SIZE) {
                problem = "is " + std::to_string(text.size()) + " bytes, more than any tray";
            } else {
                root = Json::parse(text, nullptr, false);
                problem = TrayProblem(root);
            }
            if (problem.empty()) {
                int32_t count = 0;
                ReadJsonInt(root, "spawnedCount", count);
                if (count < 0 || count > kMaxSpawnedCount)
                    Logger::e("Block Spawner: the saved deal count " + std::to_string(count) +
                              " is out of range");
                m_SpawnedCount = std::clamp(count, 0, kMaxSpawnedCount);
                LoadBlocksByJsonNode(root);
                return;
            }
            Logger::e("Block Spawner: the saved tray " + problem + "; dealing a fresh tray");
        }
    } catch (const std::exception& e) {
        Logger::e(std::string("Block Spawner: reading the saved tray failed (") + e.what() +
                  "); dealing a fresh tray");
        m_SpawnedCount = countBefore;
    }
    for (int i = 0; i < SLOT_COUNT; ++i) {
        DespawnSlot(i);
        PutInSlot(i, SpawnRandomBlock(0));
    }
}

void BlockSpawner::LoadBlocksByJsonNode(const Json& dataNode) {
    const Json* blocks = nullptr;
    if (dataNode.is_object()) {
        const auto it = dataNode.find("blocks");
        if (it != dataNode.end() && it->is_array())
            blocks = &*it;
        else if (it != dataNode.end() && !it->is_null())
            Logger::e("Block Spawner: the tray's \"blocks\" is not a list; dealing fresh pieces");
    } else {
        Logger::e("Block Spawner: the tray is not a JSON object; dealing fresh pieces");
    }
    const RecordLimits limits = LimitsOf(m_Configures);
    for (int a = 0; a < SLOT_COUNT; ++a) {
        DespawnSlot(a);
        const size_t index = static_cast<size_t>(a);
        if (blocks && index < blocks->size()) {
            const PieceRecord record = ReadRecord((*blocks)[index], a, limits);
            if (record.valid) {
                if (!record.id.empty()) {
                    if (!HasShape(m_Configures, record.id))
                        Logger::e("Block Spawner: saved piece " + std::to_string(a) +
                                  " names no shape, " + Shown(record.id) +
                                  "; restored as the first shape");
                    PutInSlot(a, MakeBlock(record.id, record.angle, record.stars,
                                           static_cast<GridElementType>(record.type)));
                }
                continue;
            }
        }
        PutInSlot(a, SpawnRandomBlock(0));
    }
}

Block* BlockSpawner::MakeBlock(const std::string& id, BlockAngle angle,
                               const std::vector<GridCoordinate>& stars, GridElementType type) {
    if (!m_Configures || m_Configures->blocks.empty()) {
        Logger::e("Block Spawner: no shape catalogue set");
        return nullptr;
    }
    Block* block = TakeFromPool(m_Configures->GetBlockById(id).shapeTemplate);
    if (!block) return nullptr;
    block->Configure(angle, stars);
    // A star must ride on one of the piece's own cells, once.
    const auto& cells = block->relativeGridCoordinates();
    std::vector<GridCoordinate> kept;
    kept.reserve(stars.size());
    for (const GridCoordinate& s : stars)
        if (std::find(cells.begin(), cells.end(), s) != cells.end() &&
            std::find(kept.begin(), kept.end(), s) == kept.end())
            kept.push_back(s);
    if (kept.size() != stars.size()) {
        Logger::e("Block Spawner: stars off the cells of piece \"" + id + "\" dropped");
        block->Configure(angle, kept);  // the same turn: only the stars change
    }
    block->ConfigureType(TypeData(type));
    block->SetId(id);  // as saved, even where the catalogue no longer has it
    return block;
}

void BlockSpawner::SwitchBlocks(std::function<void()> onComplete) {
    m_Switch = StartSequence(DoSwitchBlocks(std::move(onComplete)));
}

engine::Sequence BlockSpawner::DoSwitchBlocks(std::function<void()> onComplete) {
    for (int i = 0; i < SLOT_COUNT; ++i) {
        if (Block* block = m_Blocks[static_cast<size_t>(i)]) {
            block->Break();
            DespawnSlot(i);
        }
    }
    co_await engine::NextFrame();
    SpawnBlocksWithStarBudget();
    co_await engine::NextFrame();
    ShowBlocks();
    if (m_EnabledRotate) EnableRotate();
    if (onComplete) onComplete();
}

void BlockSpawner::UseBoosterBomb() {
    engine::Pool* pool = engine::Pool::Of(GetNode());
    Node* node = pool ? pool->Spawn(m_BombTemplate, {}, m_BlockContainer) : nullptr;
    BlockBomb* bomb = node ? node->GetComponent<BlockBomb>() : nullptr;
    if (!bomb) {
        Logger::e({"Block Spawner: no bomb template named", m_BombTemplate});
        if (pool && node) pool->Despawn(node);
        return;
    }
    _blockBomb = bomb;
    node->localScale = {0, 0, 1};
    if (Node* middle = m_SpawningPositions[1])
        bomb->ConfigureOriginalPosition(middle->localPosition);
    bomb->Reset();
    bomb->Scale(1, 0.3f);
    for (Block* block : m_Blocks)
        if (block) block->ScaleWithChildren(0, 1, 0.1f);
}

void BlockSpawner::CancelBoosterBomb() {
    if (_blockBomb) {
        if (engine::Pool* pool = engine::Pool::Of(GetNode())) pool->Despawn(_blockBomb->NodePtr());
        _blockBomb = nullptr;
    }
    for (Block* block : m_Blocks)
        if (block) block->ScaleWithChildren(0.5f, 1, 0.2f);
}

void BlockSpawner::EnableRotate() {
    m_EnabledRotate = true;
    engine::Pool* pool = engine::Pool::Of(GetNode());
    for (int i = 0; i < SLOT_COUNT; ++i) {
        const size_t slot = static_cast<size_t>(i);
        if (Block* block = m_Blocks[slot]) block->TurnRotateMode(true);
        if (m_RotateAnimations.size() < slot + 1) {
            // Under the container, so the marker slides with the tray.
            Node* indicator =
                pool ? pool->Spawn(m_RotateIndicatorTemplate, {}, m_BlockContainer) : nullptr;
            if (indicator) {
                indicator->localRotation = 0;
            } else {
                Logger::e({"Block Spawner: no rotate indicator template named",
                           m_RotateIndicatorTemplate});
            }
            m_RotateAnimations.push_back(indicator);
        }
        Node* indicator = m_RotateAnimations[slot];
        if (indicator && m_SpawningPositions[slot])
            indicator->SetPosition(m_SpawningPositions[slot]->Position());
    }
    UpdateRotateStateOfAllBlocks();
}

void BlockSpawner::ReturnRotateIndicators() {
    if (engine::Pool* pool = engine::Pool::Of(GetNode()))
        for (Node* indicator : m_RotateAnimations)
            if (indicator) pool->Despawn(indicator);
    m_RotateAnimations.clear();
}

void BlockSpawner::DisableRotate() {
    m_EnabledRotate = false;
    ReturnRotateIndicators();
    for (Block* block : m_Blocks)
        if (block) block->TurnRotateMode(false);
}

void BlockSpawner::UpdateRotateStateOfAllBlocks() {
    m_OriginalAnglesBeforeRotating.clear();
    for (Block* block : m_Blocks)
        m_OriginalAnglesBeforeRotating.push_back(block ? block->blockAngle() : BlockAngle::ANGLE_0);
}

bool BlockSpawner::CheckIfUserRotatedBlocks() const {
    const size_t count = std::min<size_t>(SLOT_COUNT, m_OriginalAnglesBeforeRotating.size());
    for (size_t i = 0; i < count; ++i) {
        const BlockAngle current = m_Blocks[i] ? m_Blocks[i]->blockAngle() : BlockAngle::ANGLE_0;
        if (current != m_OriginalAnglesBeforeRotating[i]) return true;
    }
    return false;
}

bool BlockSpawner::CheckIfUserRotatedBlock(int index, BlockAngle currentAngle) const {
    if (index < 0 || static_cast<size_t>(index) >= m_OriginalAnglesBeforeRotating.size())
        return false;
    return currentAngle != m_OriginalAnglesBeforeRotating[static_cast<size_t>(index)];
}

void BlockSpawner::ChangeBlock(int blockIndex, std::string_view blockId, BlockAngle angle,
                               GridElementType blockType) {
    if (blockIndex < 0 || blockIndex >= SLOT_COUNT) return;
    if (!IsValidBlockAngle(static_cast<int32_t>(angle))) angle = BlockAngle::ANGLE_0;
    DespawnSlot(blockIndex);
    Block* block = MakeBlock(std::string(blockId), angle, {}, blockType);
    PutInSlot(blockIndex, block);
    if (block) block->ScaleWithChildren(Block::TRAY_SCALE, 1, 0.2f);
}

void BlockSpawner::ChangeAllBlocks(std::string_view blockId, BlockAngle angle,
                                   GridElementType blockType) {
    for (int i = 0; i < SLOT_COUNT; ++i)
        ChangeBlock(i, blockId, angle, blockType);
}
