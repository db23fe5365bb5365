/*
 * Frames the bomb's area with four corner nodes and lights the cells in it. Init works out the
 * board's world rectangle, which Place tests each corner against, so it must run before Highlight.
 * Hide moves only the brackets; lit cells stay lit until they are unhighlighted or redrawn
 * themselves.
 */
#include "boosters/BombHighlightTargetHandler.h"

#include "board/Board.h"
#include "board/GridElement.h"
#include "board/GridElementType.h"
#include "engine/Node.h"
#include "foundation/Logger.h"

using engine::Vec2;
using engine::Vec3;

void BombHighlightTargetHandler::Init() {
    Hide();
    if (!m_GridElementTypeConfigures || !m_Board || !m_Board->m_Container) {
        Logger::e("BombHighlightTargetHandler: no board or cell types to aim the bomb on");
        return;
    }
    m_GridElementData = m_GridElementTypeConfigures->GetDataByType(GridElementType::Wood);
    // The centre of the bottom-left cell; the rectangle reaches a tenth past the right and top
    // edges, so that an area flush with them still counts as on the board.
    const Vec3 p = m_Board->m_Container->TransformPoint({-4.5f, -4.5f, 0});
    // With an unscaled container at the origin this spans -5 to 5.1 on both axes, so a corner at
    // exactly 5 is inside.
    m_BoardRect = {p.x - 0.5f, p.y - 0.5f, 10.1f, 10.1f};
}

void BombHighlightTargetHandler::Place(engine::Node* bracket, Vec2 corner) {
    if (!bracket) return;
    // Each corner is judged alone: an area from x = -6 to -1 loses its left brackets and can keep
    // its right ones.
    bracket->SetPosition(m_BoardRect.Contains(corner) ? Vec3{corner.x, corner.y, 0}
                                                      : ORIGINAL_POSITION);
}

void BombHighlightTargetHandler::Highlight(const std::vector<GridElement*>& affectedElements,
                                           engine::Rect affectedRect) {
    if (affectedElements.empty()) {
        Hide();
        return;
    }
    const float xMin = affectedRect.x, yMin = affectedRect.y;
    const float xMax = xMin + affectedRect.width, yMax = yMin + affectedRect.height;
    Place(_topLeftCorner, {xMin, yMax});
    Place(_topRightCorner, {xMax, yMax});
    Place(_bottomLeftCorner, {xMin, yMin});
    Place(_bottomRightCorner, {xMax, yMin});
    if (!m_GridElementData) return;
    for (GridElement* e : affectedElements)
        if (e) e->Highlight(*m_GridElementData);
}

void BombHighlightTargetHandler::Hide() {
    for (engine::Node* bracket :
         {_topLeftCorner, _topRightCorner, _bottomLeftCorner, _bottomRightCorner})
        if (bracket) bracket->SetPosition(ORIGINAL_POSITION);
}
