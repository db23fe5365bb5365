#include "board/Board.h"

#include "engine/Node.h"

using engine::Vec2;
using engine::Vec3;

void Board::Configure(std::function<void()> onComplete) {
    StartSequence(DoConfigure(std::move(onComplete)));
}

engine::Sequence Board::DoConfigure(std::function<void()> onComplete) {
    m_BoardBound = {-5, -5, 10, 10};
    m_Grid = {};
    m_RowBits = {};
    m_CheckingBrokenElements.reserve(64);
    m_CheckingNeighbourElements.reserve(64);
    m_CheckingBrokenLines.reserve(10);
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
    m_Configured = true;
    if (onComplete) onComplete();
}

GridElement* Board::GetElement(int x, int y) const {
    if (x < 0 || x >= GRID_SIZE || y < 0 || y >= GRID_SIZE) return nullptr;
    return m_Grid[static_cast<size_t>(x)][static_cast<size_t>(y)];
}

Vec2 Board::GetLocalPositionByGridIndex(int x, int y) const {
    return {static_cast<float>(x) - 4.5f, static_cast<float>(y) - 4.5f};
}

GridElement* Board::GetElementByWorldPosition(Vec3 worldPosition) const {
    const Vec3 local = m_Container->InverseTransformPoint(worldPosition);
    if (!m_BoardBound.Contains(local.xy())) return nullptr;
    const int column = static_cast<int>(local.x + 5);
    const int row = static_cast<int>(local.y + 5);
    return GetElement(column, row);
}

void Board::OnCellFilledChanged(GridCoordinate c, bool filled) {
    if (c.x < 0 || c.x >= GRID_SIZE || c.y < 0 || c.y >= GRID_SIZE) return;
    const uint16_t bit = static_cast<uint16_t>(1u << c.x);
    auto& row = m_RowBits[static_cast<size_t>(c.y)];
    row = filled ? static_cast<uint16_t>(row | bit) : static_cast<uint16_t>(row & ~bit);
}

bool Board::CheckIfAvailableForBlock(const std::vector<GridCoordinate>& offsets) const {
    // The anchor must be empty too, so it joins the shape as offset (0, 0). The answer is the same
    // as trying every anchor cell by cell; the rows of the bitboard test a whole shape row at once.
    int minX = 0, maxX = 0, minY = 0, maxY = 0;
    for (const auto& o : offsets) {
        minX = std::min(minX, o.x);
        maxX = std::max(maxX, o.x);
        minY = std::min(minY, o.y);
        maxY = std::max(maxY, o.y);
    }
    if (maxX - minX >= GRID_SIZE || maxY - minY >= GRID_SIZE) return false;
    std::array<uint16_t, GRID_SIZE> mask{};
    mask[static_cast<size_t>(-minY)] |= static_cast<uint16_t>(1u << (-minX));
    for (const auto& o : offsets)
        mask[static_cast<size_t>(o.y - minY)] |= static_cast<uint16_t>(1u << (o.x - minX));
    const int height = maxY - minY + 1;
    // Anchor x runs from -minX to 9 - maxX; the shape's left edge from 0 to 9 - (maxX - minX).
    for (int left = 0; left + (maxX - minX) < GRID_SIZE; ++left) {
        for (int bottom = 0; bottom + (maxY - minY) < GRID_SIZE; ++bottom) {
            bool fits = true;
            for (int r = 0; r < height && fits; ++r)
                fits = (m_RowBits[static_cast<size_t>(bottom + r)] &
                        static_cast<uint16_t>(mask[static_cast<size_t>(r)] << left)) == 0;
            if (fits) return true;
        }
    }
    return false;
}

bool Board::CheckIfBlockFitSlots(const std::vector<GridCoordinate>& blockCoordinates,
                                 const std::vector<GridCoordinate>& slots) const {
    if (blockCoordinates.size() != slots.size() || slots.empty()) return false;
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
