// The bomb's target brackets: each corner of the 5 x 5 area shows only where it lies on the board.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/Board.h"
#include "board/GridElement.h"
#include "boosters/BombHighlightTargetHandler.h"
#include "engine/Node.h"
#include "support/GameFixture.h"

namespace {

// Each test starts from a running game: the script sets the tutorial preference and then waits for
// the Playing state. A failing script reports its error text here, before a test touches the
// board.
struct BombTarget : ::testing::Test, GameFixture {
    BombTarget() {
        EXPECT_EQ(Script("prefs-set prefs_shown_tutorial int 1\nuntil-state Playing\n"), 0)
            << err.str();
    }
    BombHighlightTargetHandler& target() { return *game().m_BombHighlightTargetHandler; }
    GridElement* Cell(int x, int y) { return game().board().GetElement(x, y); }
    // The area round cell (x, y), with one filled cell in it.
    void Aim(int x, int y) {
        const engine::Vec3 c = Cell(x, y)->WorldPosition();
        // The rectangle is a lower-left corner and a size. With cells one unit wide, 2.5 units to
        // each side of the centre cover half of the aimed cell and two whole cells beyond it.
        target().Highlight({Cell(x, y)}, {c.x - 2.5f, c.y - 2.5f, 5, 5});
    }
    // A hidden bracket is known only by its parking place, so the comparison is exact and says
    // nothing about the node's active state.
    bool Shown(const engine::Node* bracket) {
        return bracket->Position() != BombHighlightTargetHandler::ORIGINAL_POSITION;
    }
    std::string Brackets() {
        std::string s;
        s += Shown(target()._topLeftCorner) ? "TL " : "-- ";
        s += Shown(target()._topRightCorner) ? "TR " : "-- ";
        s += Shown(target()._bottomLeftCorner) ? "BL " : "-- ";
        s += Shown(target()._bottomRightCorner) ? "BR" : "--";
        return s;
    }
};

TEST_F(BombTarget, ACornerShowsOnlyWhereItLiesOnTheBoard) {
    struct Case {
        const char* where;
        int x, y;
        const char* brackets;
    };
    for (const Case& c : {
             // Aimed at column 2, the area begins at column 0 and still counts as inside. At
             // column 1 it begins one column off the board, so both left brackets drop out.
             Case{"the centre", 5, 5, "TL TR BL BR"},
             Case{"third from the left: flush with the left edge", 2, 5, "TL TR BL BR"},
             Case{"third from the right: flush with the right edge", 7, 5, "TL TR BL BR"},
             Case{"third from the top: flush with the top edge", 5, 7, "TL TR BL BR"},
             Case{"second from the left", 1, 5, "-- TR -- BR"},
             Case{"the bottom-left corner", 0, 0, "-- TR -- --"},
             Case{"the top-right corner", 9, 9, "-- -- BL --"},
         }) {
        Aim(c.x, c.y);
        EXPECT_EQ(Brackets(), c.brackets) << c.where;
    }
}

TEST_F(BombTarget, ABracketSitsOnItsCornerOfTheArea) {
    Aim(2, 5);
    const engine::Vec3 left = Cell(0, 5)->WorldPosition();
    const engine::Vec3 centre = Cell(2, 5)->WorldPosition();
    EXPECT_NEAR(target()._topLeftCorner->Position().x, left.x - 0.5f, 1e-4f) << "the board edge";
    EXPECT_NEAR(target()._topLeftCorner->Position().y, centre.y + 2.5f, 1e-4f);
    EXPECT_NEAR(target()._bottomRightCorner->Position().x, centre.x + 2.5f, 1e-4f);
}

TEST_F(BombTarget, AnAreaWithNothingFilledShowsNoBracket) {
    Aim(5, 5);
    // Aiming first puts all four brackets on show, so the empty list has to take them away, not
    // just leave them parked.
    target().Highlight({}, {0, 0, 5, 5});
    EXPECT_EQ(Brackets(), "-- -- -- --");
}

}  // namespace
