/*
 * Deals pieces into the tray's slots, shows them and returns them to the pool. Configure first
 * builds the rules from the catalogue; deals then draw shapes from those rules with the shared
 * random source, and each drawn piece passes through MakeDealtBlock, TakeFromPool and PutInSlot.
 * Pieces leave the pool at zero scale, so a deal stays invisible until ShowBlocks scales them up.
 */
#include "blocks/BlockSpawner.h"

#include <algorithm>

#include "blocks/Block.h"
#include "blocks/BlockConfigures.h"
#include "board/GridElementType.h"
#include "engine/Node.h"
#include "engine/Pool.h"
#include "engine/Random.h"
#include "engine/Tween.h"
#include "foundation/Consts.h"
#include "foundation/Logger.h"
#include "foundation/PrefsUtils.h"

using engine::Node;
using engine::Vec2;
using engine::Vec3;

void BlockSpawner::Configure(std::function<void()> onComplete) {
    StartSequence(DoConfigure(std::move(onComplete)));
}

engine::Sequence BlockSpawner::DoConfigure(std::function<void()> onComplete) {
    m_Transform = NodePtr();
    for (int i = 0; i < SLOT_COUNT; ++i)
        DespawnSlot(i);
    m_SpawnedCount = 0;
    // Runs after the spawn count is zeroed, because each rule's starting probability is worked out
    // from that count.
    ConfigureRules();
    m_EnabledRotate = false;
    ReturnRotateIndicators();
    m_OriginalAnglesBeforeRotating.reserve(SLOT_COUNT);
    if (!m_GridElementTypeConfigures)
        Logger::e("Block Spawner: no cell types set, pieces are dealt without sprites");
    co_await engine::NextFrame();
    if (onComplete) onComplete();
}

void BlockSpawner::ConfigureRules() {
    m_BlockRules.clear();
    if (!m_Configures) {
        Logger::e("Block Spawner: no shape catalogue set");
        return;
    }
    m_BlockRules.reserve(m_Configures->blocks.size());
    for (const BlockData& data : m_Configures->blocks) {
        BlockSpawnRule rule;
        rule.id = data.id;
        rule.blockAngle = BlockAngle::ANGLE_0;
        // These point into the catalogue instead of copying it, so its entries must stay in place
        // while the rules are in use; after a change to them, ConfigureRules has to run again.
        rule.availableAngles = &data.availableAngles;
        rule.childrenCoordinatesByAngleList = &data.childrenCoordinateByAngleList;
        rule.availableFromSpawnCount = data.availableFromSpawnCount;
        rule.limitCountOnARow = data.limitCountOnARow;
        rule.shapeTemplate = data.shapeTemplate;
        // At a spawn count of 0, an entry available from 6 starts at 0, while one available from 0
        // starts at 1.
        rule.probability = m_SpawnedCount < data.availableFromSpawnCount ? 0.f : 1.f;
        m_BlockRules.push_back(std::move(rule));
    }
}

// Null for an unknown id, unlike the catalogue's lookup, which falls back to its first entry. The
// pointer goes stale when ConfigureRules rebuilds the list.
const BlockSpawnRule* BlockSpawner::GetSpawnRuleById(std::string_view id) const {
    for (const auto& rule : m_BlockRules)
        if (rule.id == id) return &rule;
    return nullptr;
}

int32_t BlockSpawner::GetRandomTotalStarsForOneBlockSpawning() {
    return rules::DrawTrayStars(engine::Random::Shared());
}

// The piece belongs to no slot yet: the caller hands it to PutInSlot, or DespawnSlot will never
// find it to return it. Null when there are no rules or the template yields no piece.
Block* BlockSpawner::SpawnRandomBlock(int32_t starCount) {
    if (m_BlockRules.empty()) {
        Logger::e("Block Spawner: no shapes to deal");
        return nullptr;
    }
    return MakeDealtBlock(rules::DealPiece(m_BlockRules, m_SpawnedCount, GroupSize(), starCount,
                                           engine::Random::Shared()));
}

// No catalogue, or a zero or negative setting, counts as a group of one.
int32_t BlockSpawner::GroupSize() const {
    return m_Configures && m_Configures->blockSpawnCountPerRow > 0
               ? m_Configures->blockSpawnCountPerRow
               : 1;
}

Block* BlockSpawner::MakeDealtBlock(const rules::DealtPiece& piece) {
    // The shape is an unchecked index, so the piece must have been dealt from the rules as they
    // stand now.
    const BlockSpawnRule& rule = m_BlockRules[piece.shape];
    Block* block = TakeFromPool(rule);
    if (!block) return nullptr;
    block->Configure(piece.angle, piece.stars);
    block->SetId(rule.id);
    block->ConfigureType(WoodType());
    return block;
}

Block* BlockSpawner::TakeFromPool(const BlockSpawnRule& rule) {
    return TakeFromPool(rule.shapeTemplate);
}

Block* BlockSpawner::TakeFromPool(const std::string& shapeTemplate) {
    engine::Pool* pool = engine::Pool::Of(GetNode());
    Node* node = pool ? pool->Spawn(shapeTemplate, {}, m_BlockContainer) : nullptr;
    Block* block = node ? node->GetComponent<Block>() : nullptr;
    if (!block) {
        Logger::e({"Block Spawner: no piece template named", shapeTemplate});
        // A node that spawned without a Block component goes straight back, so a wrong template
        // leaves nothing behind in the container.
        if (node) pool->Despawn(node);
        return nullptr;
    }
    node->localPosition = Vec3();
    node->localRotation = 0;
    node->localScale = Vec3(0, 0, 0);
    return block;
}

GridElementTypeData BlockSpawner::WoodType() const {
    return TypeData(GridElementType::Wood);
}

// With no configuration or no entry for the type, the result carries just the type, so the piece
// still knows what it is made of.
GridElementTypeData BlockSpawner::TypeData(GridElementType type) const {
    const GridElementTypeData* data =
        m_GridElementTypeConfigures ? m_GridElementTypeConfigures->GetDataByType(type) : nullptr;
    if (data) return *data;
    GridElementTypeData plain;
    plain.type = type;
    return plain;
}

// Overwrites the slot without returning its old piece, so callers run DespawnSlot first. A null
// block simply leaves the slot empty.
void BlockSpawner::PutInSlot(int index, Block* block) {
    m_Blocks[static_cast<size_t>(index)] = block;
    if (block && m_SpawningPositions[static_cast<size_t>(index)])
        block->ConfigureOriginalPosition(
            m_SpawningPositions[static_cast<size_t>(index)]->localPosition);
}

void BlockSpawner::DespawnSlot(int index) {
    // A reference to the slot itself, so the null written at the end empties the tray's entry and
    // a second call does nothing.
    Block*& block = m_Blocks[static_cast<size_t>(index)];
    if (!block) return;
    block->Reset();
    if (engine::Pool* pool = engine::Pool::Of(GetNode())) pool->Despawn(block->NodePtr());
    block = nullptr;
}

void BlockSpawner::SpawnBlocksWithStarBudget() {
    if (m_BlockRules.empty()) {
        Logger::e("Block Spawner: no shapes to deal");
        for (int i = 0; i < SLOT_COUNT; ++i)
            DespawnSlot(i);
        return;
    }
    const auto tray =
        rules::DealTray(m_BlockRules, m_SpawnedCount, GroupSize(), engine::Random::Shared());
    for (int i = 0; i < SLOT_COUNT; ++i) {
        // A piece left in the slot would stay on screen for good: it goes back first.
        DespawnSlot(i);
        PutInSlot(i, MakeDealtBlock(tray[static_cast<size_t>(i)]));
    }
}

void BlockSpawner::SpawnAndShowBlocks() {
    DealBlocks();
    ShowDealtBlocks();
}

// Fills the slots at once, so GetBlock and SaveBlocks see the new pieces before ShowDealtBlocks
// makes them visible.
void BlockSpawner::DealBlocks() {
    SpawnBlocksWithStarBudget();
}

void BlockSpawner::ShowDealtBlocks() {
    StartSequence(DoShowDealtBlocks());
}

engine::Sequence BlockSpawner::DoShowDealtBlocks() {
    co_await engine::NextFrame();
    ShowBlocks();
    // Run again for the new pieces: it puts them in rotate mode and records their angles afresh,
    // which the checks for a user's turn compare against.
    if (m_EnabledRotate) EnableRotate();
}

// Shows the pieces in the same call, without the frame's wait of ShowDealtBlocks. Without rules
// the tray is left as it was, where SpawnBlocksWithStarBudget would empty it.
void BlockSpawner::SpawnAndShow3SingleBlocksWithStar() {
    if (m_BlockRules.empty()) return;
    const auto tray = rules::DealContinue(m_BlockRules, m_SpawnedCount);
    for (int i = 0; i < SLOT_COUNT; ++i) {
        DespawnSlot(i);
        PutInSlot(i, MakeDealtBlock(tray[static_cast<size_t>(i)]));
    }
    ShowBlocks();
}

bool BlockSpawner::CheckIfShouldBeSpawnMore() const {
    return std::all_of(m_Blocks.begin(), m_Blocks.end(), [](Block* b) { return !b; });
}

Block* BlockSpawner::GetBlock(int index) const {
    if (index < 0 || index >= SLOT_COUNT) return nullptr;
    return m_Blocks[static_cast<size_t>(index)];
}

// Forgets the piece without resetting it or returning it to the pool, and deals nothing even when
// the tray is now empty. Whoever took the piece has to see to it.
void BlockSpawner::RemoveBlock(int index) {
    if (index < 0 || index >= SLOT_COUNT) return;
    m_Blocks[static_cast<size_t>(index)] = nullptr;
}

void BlockSpawner::DespawnBlock(int index) {
    if (index < 0 || index >= SLOT_COUNT) return;
    DespawnSlot(index);
    // With pieces in slots 0 and 1, despawning 0 leaves 1 waiting; despawning 1 next empties the
    // tray and deals a new one.
    if (CheckIfShouldBeSpawnMore()) SpawnAndShowBlocks();
}

void BlockSpawner::ShowBlocks() {
    for (Block* block : m_Blocks)
        if (block) block->ScaleWithChildren(Block::TRAY_SCALE, 1, 0.2f);
}

void BlockSpawner::MoveTo(float localY, float duration) {
    Node* node = NodePtr();
    engine::TweenManager::Of(GetNode())
        .To<float>([node] { return node->localPosition.y; },
                   [node](float y) { node->localPosition.y = y; }, localY, duration)
        .SetEase(engine::Ease::OutCubic)
        .SetTarget(node->GetLife());
}

void BlockSpawner::Show(float duration) {
    MoveTo(-6.13f, duration);
}

void BlockSpawner::Hide(float duration) {
    MoveTo(-15.f, duration);
}

void BlockSpawner::Reset() {
    // Stopped before the slots are cleared: a switch still waiting for its next frame would
    // otherwise deal new pieces into the emptied tray.
    m_Switch.Stop();
    m_SpawnedCount = 0;
    for (int i = 0; i < SLOT_COUNT; ++i)
        DespawnSlot(i);
    m_EnabledRotate = false;
    ReturnRotateIndicators();
    PrefsUtils::SetString(Consts::PREFS_BLOCK_SAVED_DATA, "");
    PrefsUtils::Save();
}

// Touches the stored tray alone; the pieces, the spawn count and rotate mode stay as they are,
// unlike in Reset.
void BlockSpawner::HandleLose() {
    PrefsUtils::SetString(Consts::PREFS_BLOCK_SAVED_DATA, "");
    PrefsUtils::Save();
}

Vec2 BlockSpawner::GetTutorialBlockWorldPosition() const {
    const Node* middle = m_SpawningPositions[1];
    return middle ? middle->Position().xy() : Vec2();
}

void BlockSpawner::OnValidate() const {
    const auto set = std::count_if(m_SpawningPositions.begin(), m_SpawningPositions.end(),
                                   [](const Node* n) { return n != nullptr; });
    if (set < SLOT_COUNT) Logger::e("Block Spawner: need 3 spawning positions");
}
