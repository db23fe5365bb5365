#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "blocks/BlockAngle.h"
#include "blocks/BlockSpawnRule.h"
#include "board/GridElementType.h"
#include "engine/Math.h"
#include "engine/Sequence.h"
#include "foundation/BaseBehaviour.h"

namespace engine {
class Node;
}
class Block;
class BlockBomb;
class BlockConfigures;
class GridElementTypeConfigures;
struct GridElementTypeData;
namespace rules {
struct DealtPiece;
struct SavedTray;
}  // namespace rules

// The tray: three slots, each empty or holding one piece. It deals pieces by a weighted draw
// under the catalogue's rules, hands out stars, and refills the tray once it is empty.
class BlockSpawner : public BaseBehaviour {
public:
    static constexpr int SLOT_COUNT = 3;

    // Set in the scene.
    engine::Node* m_BlockContainer = nullptr;
    // Slot anchors 0, 1, 2 from the left, in the container's space; 1 is the middle slot.
    std::array<engine::Node*, SLOT_COUNT> m_SpawningPositions{};
    std::string m_RotateIndicatorTemplate;
    std::string m_BombTemplate;
    const BlockConfigures* m_Configures = nullptr;
    // Where the Wood look of dealt pieces comes from.
    const GridElementTypeConfigures* m_GridElementTypeConfigures = nullptr;

    // Builds the rules; `onComplete` comes one frame later.
    void Configure(std::function<void()> onComplete);
    void ConfigureRules();
    const BlockSpawnRule* GetSpawnRuleById(std::string_view id) const;
    // Deals three pieces into the (empty) tray before it returns; shows them a frame later.
    void SpawnAndShowBlocks();
    // The same in two steps, for a drop that deals at once and shows the tray when it lands.
    void DealBlocks();
    void ShowDealtBlocks();
    // One deal; the caller puts the piece in a slot. Null only when the shape has no template.
    Block* SpawnRandomBlock(int32_t starCount);
    int32_t GetRandomTotalStarsForOneBlockSpawning();
    // The reward of a continue: three one-cell pieces, each with a star.
    void SpawnAndShow3SingleBlocksWithStar();
    bool CheckIfShouldBeSpawnMore() const;
    Block* GetBlock(int index) const;
    // Empties the slot; the caller owns the piece from then on.
    void RemoveBlock(int index);
    void DespawnBlock(int index);
    void ShowBlocks();
    void Show(float duration);
    void Hide(float duration);
    void Reset();
    void HandleLose();
    engine::Vec2 GetTutorialBlockWorldPosition() const;
    const std::array<engine::Node*, SLOT_COUNT>& spawningPositions() const {
        return m_SpawningPositions;
    }

    // The saved tray: three piece records and the deal count, as compact JSON.
    void SaveBlocks();
    // Restores the saved tray, or deals a fresh one when there is none; the caller shows it.
    void LoadSavedBlocks();
    // Fills the three slots from a node with a "blocks" list of piece records.
    void LoadBlocksByJsonNode(const nlohmann::ordered_json& dataNode);
    // The switch booster: the tray breaks, a fresh one is dealt a frame later and shown the next,
    // and then `onComplete` hears of it.
    void SwitchBlocks(std::function<void()> onComplete = nullptr);
    void EnableRotate();
    void DisableRotate();
    // The bomb booster: the bomb piece takes the middle slot while the pieces shrink aside, and
    // leaves again, the pieces growing back.
    void UseBoosterBomb();
    void CancelBoosterBomb();
    BlockBomb* GetBlockBomb() const { return _blockBomb; }
    void UpdateRotateStateOfAllBlocks();
    bool CheckIfUserRotatedBlocks() const;
    bool CheckIfUserRotatedBlock(int index, BlockAngle currentAngle) const;
    // Debugging aids: a chosen shape, turn and look in one slot or all three.
    void ChangeBlock(int blockIndex, std::string_view blockId, BlockAngle angle,
                     GridElementType blockType);
    void ChangeAllBlocks(std::string_view blockId, BlockAngle angle, GridElementType blockType);

    // The scene's check of its own wiring.
    void OnValidate() const;

    int32_t spawnedCount() const { return m_SpawnedCount; }
    const std::vector<BlockSpawnRule>& blockRules() const { return m_BlockRules; }
    bool enabledRotate() const { return m_EnabledRotate; }
    // One per slot while rotate mode is on; null where no indicator could be made.
    const std::vector<engine::Node*>& rotateAnimations() const { return m_RotateAnimations; }
    const std::vector<BlockAngle>& originalAnglesBeforeRotating() const {
        return m_OriginalAnglesBeforeRotating;
    }

private:
    engine::Sequence DoConfigure(std::function<void()> onComplete);
    engine::Sequence DoShowDealtBlocks();
    engine::Sequence DoSwitchBlocks(std::function<void()> onComplete);
    // Fills the three slots as read: a piece, an empty slot, or a fresh deal.
    void FillSlots(const rules::SavedTray& tray);
    // The star budget of a fresh tray, spread over slots 0, 1, 2.
    void SpawnBlocksWithStarBudget();
    int32_t GroupSize() const;
    // The piece the deal chose, taken from the pool; null when its template is missing.
    Block* MakeDealtBlock(const rules::DealtPiece& piece);
    Block* TakeFromPool(const BlockSpawnRule& rule);
    Block* TakeFromPool(const std::string& shapeTemplate);
    GridElementTypeData WoodType() const;
    GridElementTypeData TypeData(GridElementType type) const;
    // A piece of the catalogue shape `id` (the first shape for an unknown id) keeping `id`.
    Block* MakeBlock(const std::string& id, BlockAngle angle,
                     const std::vector<GridCoordinate>& stars, GridElementType type);
    void ReturnRotateIndicators();
    void PutInSlot(int index, Block* block);
    void DespawnSlot(int index);
    void MoveTo(float localY, float duration);

    engine::Node* m_Transform = nullptr;
    std::vector<BlockSpawnRule> m_BlockRules;
    std::array<Block*, SLOT_COUNT> m_Blocks{};
    int32_t m_SpawnedCount = 0;
    // A switch under way, which a reset ends: the new game's tray is dealt by its replay.
    engine::SequenceHandle m_Switch;
    std::vector<engine::Node*> m_RotateAnimations;
    bool m_EnabledRotate = false;
    std::vector<BlockAngle> m_OriginalAnglesBeforeRotating;
    BlockBomb* _blockBomb = nullptr;
};
