/*
 * Gives board tests a 10 by 10 board that is ready to use once the constructor returns. The
 * constructor builds the nodes, supplies a function that makes one cell, and runs frames until the
 * board reports that it is configured. Tests then fill cells from text or all but one.
 */
#pragma once

#include <string>
#include <vector>

#include "board/Board.h"
#include "board/GridElement.h"
#include "engine/Node.h"
#include "engine/SpriteLibrary.h"
#include "engine/SpriteRenderer.h"
#include "support/TestWorld.h"

// A configured board with plain cells and a Wood type whose four looks are told apart.
struct BoardFixture {
    BoardFixture() {
        node = &world.Root().AddChild("Board");
        cells = &node->AddChild("Cells");
        board = &node->AddComponent<Board>();
        board->m_Container = cells;
        // The board calls this to make a cell, so both renderers must be attached before the
        // element is returned.
        board->m_CellTemplate = [](engine::Node& parent) -> GridElement& {
            engine::Node& cell = parent.AddChild("Cell");
            auto& fg = cell.AddChild("Foreground").AddComponent<engine::SpriteRenderer>();
            auto& gray = cell.AddChild("Gray").AddComponent<engine::SpriteRenderer>();
            auto& e = cell.AddComponent<GridElement>();
            e.m_ForegroundRenderer = &fg;
            e.m_GrayRenderer = &gray;
            return e;
        };
        wood = {GridElementType::Wood, &icon, &iconStar, &bright, &brightStar};
        bool done = false;
        // Configuration ends through this callback while frames run, so the loop has to keep the
        // world moving until it fires.
        board->Configure([&] { done = true; });
        while (!done)
            world.Frame();
    }

    // Fill from text rows, top row (y = 9) first: '#' filled, anything else empty.
    void Fill(const std::vector<std::string>& rows) {
        board->ResetAllElements();
        // Needs ten rows of at least ten characters. Row 0 goes to y = 9 and row 9 to y = 0.
        for (int r = 0; r < 10; ++r)
            for (int x = 0; x < 10; ++x)
                if (rows[static_cast<size_t>(r)][static_cast<size_t>(x)] == '#')
                    board->GetElement(x, 9 - r)->FillWithData(wood);
    }
    // Does not reset first, so the left-out cell keeps what it had.
    void FillAllBut(int ex, int ey) {
        for (int x = 0; x < 10; ++x)
            for (int y = 0; y < 10; ++y)
                if (x != ex || y != ey) board->GetElement(x, y)->FillWithData(wood);
    }

    TestWorld world;
    engine::Node* node = nullptr;
    engine::Node* cells = nullptr;
    Board* board = nullptr;
    engine::Sprite icon{"icon", "", {}}, iconStar{"iconStar", "", {}}, bright{"bright", "", {}},
        brightStar{"brightStar", "", {}};
    // Holds the addresses of the sprites above, so a copied fixture would still point at the first
    // one's.
    GridElementTypeData wood;
};
