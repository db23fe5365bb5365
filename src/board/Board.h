#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "board/GridElement.h"
#include "engine/Math.h"
#include "foundation/BaseBehaviour.h"
#include "rules/Grid.h"
#include "rules/GridCoordinate.h"

namespace engine {
class Node;
}
namespace rules {
struct SavedBoard;
}
class GridElementTypeConfigures;
class SoundManager;

// The 10 x 10 play field: the grid of cells, the world-to-cell mapping and the fit tests.
class Board : public BaseBehaviour {
public:
    static constexpr int GRID_SIZE = rules::GRID_SIZE;
    static constexpr int BLOCK_SIZE = 1;

    // Set in the scene: the parent of every cell, and the factory that makes one cell.
    engine::Node* m_Container = nullptr;
    std::function<GridElement&(engine::Node& parent)> m_CellTemplate;
    // Set in the scene: what plays the clean-up spin, and the cell sprites of a grey board and of
    // a loaded one. Left empty, the board greys blank and loads nothing.
    SoundManager* m_Sound = nullptr;
    const GridElementTypeConfigures* m_GridElementTypeConfigures = nullptr;

    // Builds the grid one column per frame; `onComplete` comes in the frame after the last.
    void Configure(std::function<void()> onComplete);
    GridElement* GetElement(int x, int y) const;
    engine::Vec2 GetLocalPositionByGridIndex(int x, int y) const;
    GridElement* GetElementByWorldPosition(engine::Vec3 worldPosition) const;
    bool CheckIfAvailableForBlock(const std::vector<GridCoordinate>& relativeGridCoordinates) const;
    bool CheckIfBlockFitSlots(const std::vector<GridCoordinate>& blockCoordinates,
                              const std::vector<GridCoordinate>& slots) const;
    void ResetAllElements();
    void UnhighlightAllElements();
    // The wipe of a restart: every cell shrinks, clears and regrows along the diagonals;
    // `onComplete` comes one frame later, while the cells still animate.
    void Replay(std::function<void()> onComplete);
    // Greys the filled cells one by one in a shuffled order and clears the saved board.
    void HandleLose(std::function<void()> onComplete);
    // Stores an empty board, as a lost or restarted game leaves it.
    void ClearSavedData();
    // The cells of every row and column that would be full if `checkingElements` were filled,
    // highlighted with `data`, each cell once. The list is the board's own and is valid only
    // until the next call.
    const std::vector<GridElement*>& HandleBreakingElements(
        const std::vector<GridElement*>& checkingElements, const GridElementTypeData& data,
        int& brokenLineCount);

    bool IsConfigured() const { return m_Configured; }
    engine::Rect boardBound() const { return m_BoardBound; }
    // The bitboard beside the cells: bit y * 10 + x is set when cell (x, y) holds data.
    using Bits = rules::Bits;
    Bits FilledBits() const { return m_Filled; }
    // The board as the rules see it: its filled cells and their stars.
    rules::Grid Model() const;
    // Bit x of row y is set when cell (x, y) holds data.
    uint16_t RowBits(int y) const { return rules::RowBits(m_Filled, y); }
    void OnCellFilledChanged(GridCoordinate c, bool filled);

    // The saved board: the filled cells as compact JSON, column by column.
    std::string GetBoardData() const;
    void SaveBoardData() const;
    // Both fill cells with the game controller's cell types; the overloads take them directly.
    void LoadBoardData();
    void LoadBoardData(const GridElementTypeConfigures& types);
    void LoadBoardDataByJsonNode(const nlohmann::ordered_json& rootNode);
    void LoadBoardDataByJsonNode(const nlohmann::ordered_json& rootNode,
                                 const GridElementTypeConfigures& types);

protected:
    std::array<std::array<GridElement*, GRID_SIZE>, GRID_SIZE> m_Grid{};  // [x][y]
    engine::Rect m_BoardBound;
    // Working lists of the line test, made once and reused.
    std::vector<GridElement*> m_CheckingBrokenElements;
    std::vector<GridCoordinate> m_CheckingCoordinates;

private:
    // Fills the cells with a board as read, and logs what was wrong with it.
    void Fill(const rules::SavedBoard& saved, const GridElementTypeConfigures& types);
    engine::Sequence DoConfigure(std::function<void()> onComplete);
    engine::Sequence DoReplay(std::function<void()> onComplete);
    engine::Sequence DoHandleLose(std::function<void()> onComplete);
    Bits m_Filled = 0;
    bool m_Configured = false;
};
