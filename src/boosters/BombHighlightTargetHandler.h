#pragma once

#include <vector>

#include "engine/Math.h"
#include "foundation/BaseBehaviour.h"

namespace engine {
class Node;
}
class Board;
class GridElement;
class GridElementTypeConfigures;
struct GridElementTypeData;

// The bomb's target while it is dragged over the board: four corner brackets round its 5 x 5
// area and the filled cells inside it lit.
class BombHighlightTargetHandler : public BaseBehaviour {
public:
    // Far off screen: where a bracket not in use waits.
    static constexpr engine::Vec3 ORIGINAL_POSITION{-1000, -1000, 0};

    // Set in the scene.
    engine::Node* _topLeftCorner = nullptr;
    engine::Node* _topRightCorner = nullptr;
    engine::Node* _bottomLeftCorner = nullptr;
    engine::Node* _bottomRightCorner = nullptr;
    Board* m_Board = nullptr;
    const GridElementTypeConfigures* m_GridElementTypeConfigures = nullptr;

    // After the board has built its cells.
    void Init();
    void Highlight(const std::vector<GridElement*>& affectedElements, engine::Rect affectedRect);
    void Hide();

    engine::Rect boardRect() const { return m_BoardRect; }

private:
    void Place(engine::Node* bracket, engine::Vec2 corner);

    const GridElementTypeData* m_GridElementData = nullptr;
    engine::Rect m_BoardRect;
};
