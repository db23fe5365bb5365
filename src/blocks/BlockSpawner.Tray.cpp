// The tray's saved form and the operations on the whole tray that the boosters use.
#include "blocks/BlockSpawner.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "blocks/Block.h"
#include "blocks/BlockBomb.h"
#include "blocks/BlockConfigures.h"
#include "engine/Node.h"
#include "engine/Pool.h"
#include "foundation/Consts.h"
#include "foundation/Logger.h"
#include "foundation/PrefsUtils.h"
#include "rules/TraySave.h"

using engine::Node;
using Json = nlohmann::ordered_json;

// The checks of a stored text are the rules' own (rules/TraySave.h). Here the tray also makes
// sure of what only the catalogue knows:
// - an id that no shape has, however long, restores as the first shape under its own id, as
//   any shape that has left the catalogue does; should those ids make the saved tray longer
//   than the loader reads, they are saved as the first shape's id, which is what they are;
// - a star that is not one of the piece's cells, or repeats one, is dropped, so that no star
//   can land on a cell the piece does not cover;
// - stars past the most cells any shape has are dropped unread, and the piece then keeps only
//   stars on its own cells, so it never holds more stars than cells;
// - anything that throws while the tray is read (the store, the parser, running out of
//   memory) counts as a bad text: a fresh tray is dealt.

namespace {

// The most stars a saved record may hold: as many as the catalogue's largest shape has cells.
size_t MaxStars(const BlockConfigures* catalogue) {
    size_t stars = 0;
    if (!catalogue) return stars;
    for (const BlockData& shape : catalogue->blocks)
        for (const ChildrenCoordinateByAngle& turn : shape.childrenCoordinateByAngleList)
            stars = std::max(stars, turn.childrenCoordinate.size());
    return stars;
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

void LogAll(const std::vector<std::string>& problems) {
    for (const std::string& problem : problems)
        Logger::e(problem);
}

}  // namespace

void BlockSpawner::SaveBlocks() {
    std::array<std::optional<rules::SavedPiece>, SLOT_COUNT> slots;
    for (int i = 0; i < SLOT_COUNT; ++i)
        if (const Block* block = m_Blocks[static_cast<size_t>(i)])
            slots[static_cast<size_t>(i)] = block->Saved();
    bool shortened = false;
    const std::string text = rules::WriteTray(
        slots, m_SpawnedCount, [this](const std::string& id) { return HasShape(m_Configures, id); },
        m_Configures && !m_Configures->blocks.empty() ? m_Configures->blocks.front().id : "",
        shortened);
    if (shortened)
        Logger::e(
            "Block Spawner: the tray's ids that no shape has are saved as the first "
            "shape's, or the tray would be too long to read back");
    PrefsUtils::SetString(Consts::PREFS_BLOCK_SAVED_DATA, text);
    PrefsUtils::Save();
}

void BlockSpawner::LoadSavedBlocks() {
    rules::SavedTray tray;
    try {
        tray = rules::ReadTray(PrefsUtils::GetString(Consts::PREFS_BLOCK_SAVED_DATA, ""),
                               MaxStars(m_Configures));
    } catch (const std::exception& e) {
        Logger::e(std::string("Block Spawner: reading the saved tray failed (") + e.what() +
                  "); dealing a fresh tray");
        tray = {};
    }
    LogAll(tray.problems);
    if (tray.present) {
        m_SpawnedCount = tray.spawnedCount;
        FillSlots(tray);
        return;
    }
    for (int i = 0; i < SLOT_COUNT; ++i) {
        DespawnSlot(i);
        PutInSlot(i, SpawnRandomBlock(0));
    }
}

void BlockSpawner::LoadBlocksByJsonNode(const Json& dataNode) {
    const rules::SavedTray tray = rules::ReadTraySlots(dataNode, MaxStars(m_Configures));
    LogAll(tray.problems);
    FillSlots(tray);
}

void BlockSpawner::FillSlots(const rules::SavedTray& tray) {
    for (int a = 0; a < SLOT_COUNT; ++a) {
        DespawnSlot(a);
        const rules::SavedSlot& slot = tray.slots[static_cast<size_t>(a)];
        LogAll(slot.problems);
        if (slot.kind == rules::SavedSlot::Kind::Fresh) {
            PutInSlot(a, SpawnRandomBlock(0));
        } else if (slot.kind == rules::SavedSlot::Kind::Piece) {
            const rules::SavedPiece& piece = slot.piece;
            if (!HasShape(m_Configures, piece.id))
                Logger::e("Block Spawner: saved piece " + std::to_string(a) + " names no shape, " +
                          Shown(piece.id) + "; restored as the first shape");
            PutInSlot(a, MakeBlock(piece.id, piece.angle, piece.stars,
                                   static_cast<GridElementType>(piece.type)));
        }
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
