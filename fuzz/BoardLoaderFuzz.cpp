// The board's saved text, as a damaged or hand-edited store could hold it: loading it must stay
// inside the grid, keep the bitboard true to the cells, and what it loaded must save and load
// back the same.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzGame.h"
#include "board/Board.h"
#include "board/GridElement.h"
#include "foundation/PrefsUtils.h"

namespace {

struct Loaded {
    Board::Bits filled = 0;
    Board::Bits stars = 0;
    std::string saved;
};

Loaded LoadText(Board& board, const std::string& text) {
    board.ResetAllElements();
    PrefsUtils::SetString(Consts::PREFS_BOARD_SAVED_DATA, text);
    board.LoadBoardData();
    Loaded out;
    for (int x = 0; x < Board::GRID_SIZE; ++x)
        for (int y = 0; y < Board::GRID_SIZE; ++y) {
            const GridElement* cell = board.GetElement(x, y);
            if (!cell) FuzzGame::Die("a cell is missing");
            const Board::Bits bit = Board::Bits{1} << (y * Board::GRID_SIZE + x);
            if (cell->typeData()) out.filled |= bit;
            if (cell->containStar()) out.stars |= bit;
            if (cell->containStar() && !cell->typeData()) FuzzGame::Die("a star on an empty cell");
        }
    if (out.filled != board.FilledBits()) FuzzGame::Die("the bitboard differs from the cells");
    out.saved = board.GetBoardData();
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzGame& fuzz = FuzzGame::Get();
    Board& board = fuzz.game().board();
    const Loaded first = LoadText(board, std::string(reinterpret_cast<const char*>(data), size));
    const Loaded again = LoadText(board, first.saved);
    if (again.filled != first.filled || again.stars != first.stars || again.saved != first.saved)
        FuzzGame::Die("the board saved from a load does not load back the same");
    fuzz.DropRecords();
    return 0;
}
