#pragma once

#include <string>

#include "board/GridElementType.h"
#include "engine/Math.h"
#include "foundation/BaseBehaviour.h"
#include "rules/GridCoordinate.h"

namespace engine {
class SpriteRenderer;
class Node;
}  // namespace engine
class Board;

enum class GridElementState : int32_t {
    NORMAL = 0,
    EMPTY_HIGHLIGHT = 1,
    FILLED_HIGHLIGHT = 2,
    FILLED = 3
};

enum class BrokenElementState : int32_t {
    NONE = 0,
    MAIN_BROKEN_ELEMENT = 1,
    RELATIVE_BROKEN_ELEMENT = 2
};

// One board cell: its place, its content (filled exactly when it holds type data), its star,
// and how it is drawn.
class GridElement : public BaseBehaviour {
public:
    engine::Color m_WhiteColor{1, 1, 1, 1};
    engine::Color m_TransparentColor{1, 1, 1, 0};
    engine::Color m_HalfTransparentColor{1, 1, 1, 0.5f};

    // Set in the scene.
    engine::SpriteRenderer* m_ForegroundRenderer = nullptr;
    engine::SpriteRenderer* m_GrayRenderer = nullptr;
    std::string m_BreakEffectTemplate;

    void Configure(GridCoordinate coordinate);
    void Highlight(const GridElementTypeData& data);
    void Unhighlight();
    void FillWithData(const GridElementTypeData& data);
    void FillStar();
    void Break(const GridElementTypeData* typeData);
    // The content alone, for a move that is made at once and shown later: what the cell holds
    // is the game (saved, tested for room); its picture waits for ShowContent or ShowBreak.
    void SetContent(const GridElementTypeData* data, bool star);
    void ShowContent();
    // A cleared cell breaking: its debris, and the cell drawn empty.
    void ShowBreak();
    void BreakByBomb(engine::Vec3 explodingPoint);
    void HandleLose(const engine::Sprite* icon, const engine::Sprite* iconWithStar);
    void AnimateClean();
    void ResetRender();
    void ClearData();

    const GridElementTypeData* typeData() const { return m_Data; }
    GridCoordinate coordinate() const { return m_Coordinate; }
    GridElementState state() const { return m_State; }
    BrokenElementState brokenState() const { return m_BrokenState; }
    void setBrokenState(BrokenElementState s) { m_BrokenState = s; }
    bool containStar() const { return m_ContainStar; }
    // The lost game's grey overlay is on this cell (it stays until the cell is drawn afresh).
    bool grayed() const;
    engine::Vec3 WorldPosition() const;

    // The board keeps a bitboard of filled cells beside the grid; each cell reports its changes.
    void SetBoard(Board* board) { m_Board = board; }

private:
    void SetData(const GridElementTypeData* data);
    void SpawnBreakEffect(bool byBomb, engine::Vec3 explodingPoint);

    engine::Node* m_Transform = nullptr;
    engine::Node* m_ForegroundTransform = nullptr;
    const GridElementTypeData* m_Data = nullptr;
    GridCoordinate m_Coordinate;
    GridElementState m_State = GridElementState::NORMAL;
    BrokenElementState m_BrokenState = BrokenElementState::NONE;
    bool m_ContainStar = false;
    Board* m_Board = nullptr;
};
