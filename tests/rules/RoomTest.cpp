/*
 * Checks whether the game can go on with the pieces in the tray, and whether cells match a set of
 * targets. RoomFor gets a nearly full board, three slots and a flag for a turn in stock, and tells
 * a fit as the piece stands from one reached by turning. CoversExactly compares cells at fixed
 * places, while CanCoverExactly may first shift the shape as a whole.
 */
#include "rules/Room.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using rules::Bits;

// Everything filled but a vertical gap of two cells at the right edge.
Bits GapOfTwoAtTheRight() {
    // Only (9, 0) and (9, 1) stay free, so an upright pair fits while a pair lying across or a row
    // of three does not.
    Bits filled = 0;
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            if (!(x == 9 && y < 2)) filled |= rules::CellBit(x, y);
    return filled;
}

TEST(RulesRoom, TheGameGoesOnWhileAPieceFitsOrATurnInStockMakesOneFit) {
    const std::vector<GridCoordinate> across{{0, 0}, {1, 0}};
    const std::vector<GridCoordinate> upright{{0, 0}, {0, 1}};
    const std::vector<GridCoordinate> three{{0, 0}, {1, 0}, {2, 0}};
    // The turns are spans that do not own their cells, so the vectors above must outlive the
    // pieces. The first turn is the way the piece stands.
    auto piece = [](std::vector<std::span<const GridCoordinate>> turns) {
        rules::PieceShapes p;
        for (auto t : turns)
            p.turns[static_cast<size_t>(p.count++)] = t;
        return p;
    };
    struct Case {
        const char* name;
        std::array<rules::PieceShapes, 3> tray;
        bool turn;
        std::array<bool, 3> fits;
        bool goesOn, onlyByATurn;
    };
    // An empty {} in a tray is a slot without a piece: its count of turns is zero.
    const std::vector<Case> cases = {
        {"a piece fits as it stands",
         {piece({upright}), piece({three}), {}},
         false,
         {true, false, false},
         true,
         false},
        {"stuck, and no turn in stock",
         {piece({across, upright}), piece({three}), {}},
         false,
         {false, false, false},
         false,
         false},
        {"stuck, but a turn makes one fit",
         {piece({three}), {}, piece({across, upright})},
         true,
         {false, false, false},
         true,
         true},
        {"stuck, and no turn of any piece fits",
         {piece({three}), piece({across}), {}},
         true,
         {false, false, false},
         false,
         false},
        {"an empty tray", {}, true, {false, false, false}, false, false},
    };
    for (const Case& c : cases) {
        const rules::Room room = rules::RoomFor(GapOfTwoAtTheRight(), c.tray, c.turn);
        // fits speaks of pieces as they stand, so it stays false where only a turn helps.
        EXPECT_EQ(room.fits, c.fits) << c.name;
        EXPECT_EQ(room.goesOn, c.goesOn) << c.name;
        EXPECT_EQ(room.onlyByATurn, c.onlyByATurn) << c.name;
    }
}

TEST(RulesRoom, ATutorialDropCoversItsTargetsExactly) {
    const std::vector<GridCoordinate> targets{{4, 4}, {5, 4}};
    // The order of cells does not matter, but one cell elsewhere or one too many fails.
    const std::vector<GridCoordinate> same{{5, 4}, {4, 4}}, off{{4, 4}, {6, 4}},
        more{{4, 4}, {5, 4}, {6, 4}};
    EXPECT_TRUE(rules::CoversExactly(same, targets));
    EXPECT_FALSE(rules::CoversExactly(off, targets));
    EXPECT_FALSE(rules::CoversExactly(more, targets));
}

}  // namespace

namespace {

TEST(RulesRoom, AShapeCanCoverTargetsExactlyWhenMovedAsOne) {
    // Shifting by (4, 4) gives the first target set. The second is the same shape after a quarter
    // turn, which a shift cannot reach. Empty shape and targets do not count as a cover.
    const std::vector<GridCoordinate> ell{{0, 0}, {1, 0}, {0, 1}};
    const std::vector<GridCoordinate> there{{4, 4}, {5, 4}, {4, 5}},
        mirrored{{4, 4}, {5, 4}, {5, 5}}, fewer{{4, 4}, {5, 4}};
    EXPECT_TRUE(rules::CanCoverExactly(ell, there));
    EXPECT_FALSE(rules::CanCoverExactly(ell, mirrored));
    EXPECT_FALSE(rules::CanCoverExactly(ell, fewer));
    EXPECT_FALSE(rules::CanCoverExactly({}, {}));
}

}  // namespace
