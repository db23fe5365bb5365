/*
 * Lays out the grid, maps positions to cells, and answers which shapes fit and which lines would
 * fill. The cells own their data and report each change through OnCellFilledChanged, which keeps
 * m_Filled as a bit copy of the grid. The search for room reads only those bits, while the slot
 * test and the line test read the cells themselves. Configure has to finish before the line test
 * runs, because that test uses the cells without checking for null.
 */
#include "board/Board.h"

#include "engine/Node.h"

using engine::Vec2;
using engine::Vec3;

void Board::Configure(std::function<void()> onComplete) {
    StartSequence(DoConfigure(std::move(onComplete)));
}

engine::Sequence Board::DoConfigure(std::function<void()> onComplete) {
    // Cell centres run from -4.5 to 4.5, so their unit squares cover -5 to 5 in the container's
    // space.
    m_BoardBound = {-5, -5, 10, 10};
    m_Grid = {};
    m_Filled = 0;
    m_CheckingBrokenElements.reserve(64);
    m_CheckingNeighbourElements.reserve(64);
    m_CheckingBrokenLines.reserve(10);
    for (int x = 0; x < GRID_SIZE; ++x) {
        for (int y = 0; y < GRID_SIZE; ++y) {
            GridElement& cell = m_CellTemplate(*m_Container);
            const Vec2 p = GetLocalPositionByGridIndex(x, y);
            cell.GetNode().localPosition = Vec3(p.x, p.y, 0);
            // The board is set before the cell's Configure, which already reports the cell as
            // empty through this pointer.
            cell.SetBoard(this);
            cell.Configure(GridCoordinate(x, y));
            m_Grid[static_cast<size_t>(x)][static_cast<size_t>(y)] = &cell;
        }
        // While the build is spread over frames, the columns still to come are null in m_Grid, so
        // GetElement can return null even for a valid coordinate.
        co_await engine::NextFrame();
    }
    m_Configured = true;
    if (onComplete) onComplete();
}

// Coordinates need no check beforehand: anything off the grid gives null, which the slot test and
// the loading of a saved board rely on.
GridElement* Board::GetElement(int x, int y) const {
    if (x < 0 || x >= GRID_SIZE || y < 0 || y >= GRID_SIZE) return nullptr;
    return m_Grid[static_cast<size_t>(x)][static_cast<size_t>(y)];
}

Vec2 Board::GetLocalPositionByGridIndex(int x, int y) const {
    return {static_cast<float>(x) - 4.5f, static_cast<float>(y) - 4.5f};
}

GridElement* Board::GetElementByWorldPosition(Vec3 worldPosition) const {
    const Vec3 local = m_Container->InverseTransformPoint(worldPosition);
    // The bound is tested before the casts because they truncate toward zero: a local x of -5.3
    // would become -0.3 and then column 0. Inside it, local (1.2, -3.7) gives column 6, row 1.
    if (!m_BoardBound.Contains(local.xy())) return nullptr;
    const int column = static_cast<int>(local.x + 5);
    const int row = static_cast<int>(local.y + 5);
    return GetElement(column, row);
}

void Board::OnCellFilledChanged(GridCoordinate c, bool filled) {
    if (c.x < 0 || c.x >= GRID_SIZE || c.y < 0 || c.y >= GRID_SIZE) return;
    // Cell (3, 2) is bit 23. The one must be widened to Bits before the shift, since positions go
    // up to 99.
    const Bits bit = Bits{1} << (c.y * GRID_SIZE + c.x);
    m_Filled = filled ? (m_Filled | bit) : (m_Filled & ~bit);
}

namespace {

using Bits = Board::Bits;
constexpr int N = Board::GRID_SIZE;

// Bit y * 10 + x set for every anchor (x, y) at which a shape of w x h cells stays on the board.
struct PlacementMasks {
    Bits mask[N + 1][N + 1] = {};
    PlacementMasks() {
        // Sizes index the table directly, so row and column 0 stay unused. A 3 x 2 shape may start
        // at x 0..7 and y 0..8, which sets 72 bits.
        for (int w = 1; w <= N; ++w)
            for (int h = 1; h <= N; ++h)
                for (int y = 0; y + h <= N; ++y)
                    for (int x = 0; x + w <= N; ++x)
                        mask[w][h] |= Bits{1} << (y * N + x);
    }
};
const PlacementMasks kPlacements;
const Bits kAllCells = (Bits{1} << (N * N)) - 1;

}  // namespace

bool Board::CheckIfAvailableForBlock(const std::vector<GridCoordinate>& offsets) const {
    // The anchor must be empty too, so it joins the shape as offset (0, 0). Shifting the board's
    // empty cells by each cell's offset and AND-ing them leaves the bits of the lower-left corners
    // where every cell is free: the same answer as trying every anchor cell by cell.
    int minX = 0, maxX = 0, minY = 0, maxY = 0;
    // The box starts at the anchor (0, 0), so an empty list asks for a single free cell.
    for (const auto& o : offsets) {
        minX = std::min(minX, o.x);
        maxX = std::max(maxX, o.x);
        minY = std::min(minY, o.y);
        maxY = std::max(maxY, o.y);
    }
    // A shape wider or taller than the grid cannot fit, and its size would index past the
    // placement table.
    if (maxX - minX >= N || maxY - minY >= N) return false;
    // The complement also sets the bits above the hundredth; left in, the right shifts would bring
    // them down as free cells.
    const Bits empty = ~m_Filled & kAllCells;
    // This shift tests the anchor as seen from the shape's lower-left corner. With offsets (-1, 0)
    // and (0, 1), minX is -1 and the anchor's shift is 1; the offsets shift by 0 and 11, so corner
    // bit b survives only if b, b + 1 and b + 11 are free.
    Bits corners = empty >> ((-minY) * N - minX);
    for (const auto& o : offsets)
        corners &= empty >> ((o.y - minY) * N + (o.x - minX));
    // Shifts run on across row ends: from bit 9, one step right is bit 10, the first cell of the
    // next row. The placement mask removes such corners.
    return (corners & kPlacements.mask[maxX - minX + 1][maxY - minY + 1]) != 0;
}

bool Board::CheckIfBlockFitSlots(const std::vector<GridCoordinate>& blockCoordinates,
                                 const std::vector<GridCoordinate>& slots) const {
    // Each slot serves in turn as the anchor, and one anchor with all the block's cells on the
    // grid and empty is enough. Differing counts or no slots at all give false.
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

bool Board::IsLineFull(int x, int y, bool row) const {
    for (int i = 0; i < GRID_SIZE; ++i) {
        const GridElement* e = row ? GetElement(i, y) : GetElement(x, i);
        // A cell marked by HandleBreakingElements counts as filled although it holds no data yet.
        if (!e->typeData() && e->brokenState() != BrokenElementState::MAIN_BROKEN_ELEMENT)
            return false;
    }
    return true;
}

// Rows are recorded as (-1, y) and columns as (x, -1), so row 3 and column 3 never compare equal.
bool Board::IsLineRecorded(engine::Vec2Int line) const {
    for (const auto& l : m_CheckingBrokenLines)
        if (l == line) return true;
    return false;
}

const std::vector<GridElement*>& Board::HandleBreakingElements(
    const std::vector<GridElement*>& checkingElements, const GridElementTypeData& data,
    int& brokenLineCount) {
    brokenLineCount = 0;
    m_CheckingBrokenElements.clear();
    m_CheckingBrokenLines.clear();
    // The marks make the line test treat these cells as filled without touching their data or the
    // bitboard.
    for (GridElement* e : checkingElements)
        e->setBrokenState(BrokenElementState::MAIN_BROKEN_ELEMENT);
    for (const GridElement* e : checkingElements) {
        const GridCoordinate c = e->coordinate();
        // Its row first, then its column; a line is taken once, whichever cell finds it.
        if (IsLineFull(c.x, c.y, true) && !IsLineRecorded({-1, c.y})) {
            m_CheckingBrokenLines.push_back({-1, c.y});
            for (int x = 0; x < GRID_SIZE; ++x) {
                GridElement* cell = GetElement(x, c.y);
                // Highlighting changes neither the data nor the mark, so the lines tested
                // afterwards still give the right answer.
                cell->Highlight(data);
                m_CheckingBrokenElements.push_back(cell);
            }
        }
        if (IsLineFull(c.x, c.y, false) && !IsLineRecorded({c.x, -1})) {
            m_CheckingBrokenLines.push_back({c.x, -1});
            for (int y = 0; y < GRID_SIZE; ++y) {
                GridElement* cell = GetElement(c.x, y);
                cell->Highlight(data);
                m_CheckingBrokenElements.push_back(cell);
            }
        }
    }
    // Where a row and a column cross, the cell stays at its first place only.
    Bits seen = 0;
    // The list is compacted in place; the write position never overtakes the read position. One
    // full row and one full column give 20 entries, of which 19 remain.
    size_t kept = 0;
    for (GridElement* cell : m_CheckingBrokenElements) {
        const Bits bit = Bits{1} << (cell->coordinate().y * GRID_SIZE + cell->coordinate().x);
        if (seen & bit) continue;
        seen |= bit;
        m_CheckingBrokenElements[kept++] = cell;
    }
    m_CheckingBrokenElements.resize(kept);
    brokenLineCount = static_cast<int>(m_CheckingBrokenLines.size());
    // Marks left behind would make the next call count these cells as filled.
    for (GridElement* e : checkingElements)
        e->setBrokenState(BrokenElementState::NONE);
    return m_CheckingBrokenElements;
}
