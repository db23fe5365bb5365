/*
 * Builds the grid of cells and answers what lies under a point, whether a piece fits and which
 * lines a move completes. Occupancy is held twice, in the cells and in the m_Filled bits, and
 * OnCellFilledChanged updates the bits. The whole-board fit test and the line test read the bits,
 * while CheckIfBlockFitSlots asks the cells, so the two must agree. Cells exist only once
 * Configure has made them; until then GetElement can return null.
 */
#include "board/Board.h"

#include "engine/Node.h"
#include "rules/Grid.h"

using engine::Vec2;
using engine::Vec3;

void Board::Configure(std::function<void()> onComplete) {
    StartSequence(DoConfigure(std::move(onComplete)));
}

engine::Sequence Board::DoConfigure(std::function<void()> onComplete) {
    m_BoardBound = {-5, -5, 10, 10};
    // Cleared first because the build spans several frames, during which columns not yet made must
    // read as null.
    m_Grid = {};
    m_Filled = 0;
    m_CheckingBrokenElements.reserve(64);
    m_CheckingCoordinates.reserve(25);
    for (int x = 0; x < GRID_SIZE; ++x) {
        for (int y = 0; y < GRID_SIZE; ++y) {
            GridElement& cell = m_CellTemplate(*m_Container);
            const Vec2 p = GetLocalPositionByGridIndex(x, y);
            cell.GetNode().localPosition = Vec3(p.x, p.y, 0);
            cell.SetBoard(this);
            cell.Configure(GridCoordinate(x, y));
            m_Grid[static_cast<size_t>(x)][static_cast<size_t>(y)] = &cell;
        }
        co_await engine::NextFrame();
    }
    // Set before the callback, so that code run by it already sees IsConfigured() as true.
    m_Configured = true;
    if (onComplete) onComplete();
}

GridElement* Board::GetElement(int x, int y) const {
    if (x < 0 || x >= GRID_SIZE || y < 0 || y >= GRID_SIZE) return nullptr;
    return m_Grid[static_cast<size_t>(x)][static_cast<size_t>(y)];
}

Vec2 Board::GetLocalPositionByGridIndex(int x, int y) const {
    // Gives cell centres, with the board centred on the container: index 0 lies at -4.5 and index
    // 9 at 4.5.
    return {static_cast<float>(x) - 4.5f, static_cast<float>(y) - 4.5f};
}

GridElement* Board::GetElementByWorldPosition(Vec3 worldPosition) const {
    const Vec3 local = m_Container->InverseTransformPoint(worldPosition);
    // Must come before the casts, which cut towards zero: a local x of -5.5 would become -0.5 and
    // pass as column 0. Inside the bound, -4.2 gives 0.8, column 0, and 3.7 gives 8.7, column 8.
    if (!m_BoardBound.Contains(local.xy())) return nullptr;
    const int column = static_cast<int>(local.x + 5);
    const int row = static_cast<int>(local.y + 5);
    return GetElement(column, row);
}

void Board::OnCellFilledChanged(GridCoordinate c, bool filled) {
    if (!rules::OnBoard(c.x, c.y)) return;
    // Cell (3, 2), for instance, is bit 2 * 10 + 3 = 23.
    const Bits bit = rules::CellBit(c);
    m_Filled = filled ? (m_Filled | bit) : (m_Filled & ~bit);
}

rules::Grid Board::Model() const {
    rules::Grid grid{m_Filled, 0};
    for (int x = 0; x < GRID_SIZE; ++x)
        for (int y = 0; y < GRID_SIZE; ++y)
            if (const GridElement* e = GetElement(x, y); e && e->typeData() && e->containStar())
                grid.stars |= rules::CellBit(x, y);
    return grid;
}

bool Board::CheckIfAvailableForBlock(const std::vector<GridCoordinate>& offsets) const {
    return rules::FitsAnywhere(m_Filled, offsets);
}

bool Board::CheckIfBlockFitSlots(const std::vector<GridCoordinate>& blockCoordinates,
                                 const std::vector<GridCoordinate>& slots) const {
    if (blockCoordinates.size() != slots.size() || slots.empty()) return false;
    // Each slot is tried as the piece's origin, and the first that works ends the search. With
    // offsets (0,0) and (1,0), slot (4,4) needs cells (4,4) and (5,4) to be on the board and
    // empty.
    for (const auto& s : slots) {
        bool fits = true;
        for (const auto& o : blockCoordinates) {
            const GridElement* cell = GetElement(s.x + o.x, s.y + o.y);
            if (!cell || cell->typeData()) {
                fits = false;
                break;
            }
        }
        if (fits) return true;
    }
    return false;
}

void Board::ResetAllElements() {
    for (int x = 0; x < GRID_SIZE; ++x)
        for (int y = 0; y < GRID_SIZE; ++y)
            if (GridElement* e = GetElement(x, y)) {
                e->ClearData();
                e->ResetRender();
            }
}

void Board::UnhighlightAllElements() {
    for (int x = 0; x < GRID_SIZE; ++x)
        for (int y = 0; y < GRID_SIZE; ++y)
            if (GridElement* e = GetElement(x, y)) e->Unhighlight();
}

const std::vector<GridElement*>& Board::HandleBreakingElements(
    const std::vector<GridElement*>& checkingElements, const GridElementTypeData& data,
    int& brokenLineCount) {
    m_CheckingCoordinates.clear();
    // The entries must not be null.
    for (const GridElement* e : checkingElements)
        m_CheckingCoordinates.push_back(e->coordinate());
    const rules::Lines lines = rules::LinesCompletedBy(m_Filled, m_CheckingCoordinates);
    m_CheckingBrokenElements.clear();
    for (const GridCoordinate& c : lines.cells) {
        GridElement* cell = GetElement(c.x, c.y);
        cell->Highlight(data);
        m_CheckingBrokenElements.push_back(cell);
    }
    // Counts lines, not cells: a full row crossing a full column gives 2, with 10 + 10 - 1 = 19
    // cells in the list.
    brokenLineCount = lines.count;
    return m_CheckingBrokenElements;
}
