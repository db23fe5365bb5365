/*
 * Checks the saved texts of board and tray in both directions. A fixed text is read, its values
 * are checked, and writing them back must give the same string, so key order, spacing and omitted
 * fields are part of the format. The last test covers a tray text that grows too long.
 */
#include <gtest/gtest.h>

#include <string>

#include "rules/BoardSave.h"
#include "rules/TraySave.h"

namespace {

// The texts are the saved games of players: they must stay as they are, byte for byte.
TEST(RulesSave, TheBoardsTextIsKeptByteForByteAndReadsBack) {
    const std::string text = R"({"grid":[{"coordX":0,"coordY":9,"type":1,"containStar":true},)"
                             R"({"coordX":3,"coordY":0,"type":0,"containStar":false}]})";
    const rules::SavedBoard read = rules::ReadBoard(text);
    // Stops here on a bad read, before the cells are written back.
    ASSERT_TRUE(read.problems.empty());
    ASSERT_EQ(read.cells.size(), 2u);
    EXPECT_EQ(rules::WriteBoard(read.cells), text);
    // A board without cells is written as {}, while an empty text reads as no cells and no
    // problem.
    EXPECT_EQ(rules::WriteBoard({}), "{}");
    EXPECT_TRUE(rules::ReadBoard("").cells.empty());
    EXPECT_TRUE(rules::ReadBoard("").problems.empty());
}

TEST(RulesSave, TheTraysTextIsKeptByteForByteAndReadsBack) {
    // The empty middle slot keeps its own entry, so the third piece stays third. A piece without
    // stars has no starCoords key.
    const std::string text =
        R"({"blocks":[{"id":"L3","type":1,"blockAngle":90,"starCoords":[{"x":0,"y":1}]},)"
        R"({"id":"","type":-1,"blockAngle":0},{"id":"One","type":1,"blockAngle":0}],)"
        R"("spawnedCount":7})";
    const rules::SavedTray read = rules::ReadTray(text, 25);
    ASSERT_TRUE(read.present);
    ASSERT_TRUE(read.problems.empty());
    EXPECT_EQ(read.spawnedCount, 7);
    EXPECT_EQ(read.slots[0].kind, rules::SavedSlot::Kind::Piece);
    EXPECT_EQ(read.slots[1].kind, rules::SavedSlot::Kind::Empty);
    std::array<std::optional<rules::SavedPiece>, rules::TRAY_SLOTS> slots;
    slots[0] = read.slots[0].piece;
    slots[2] = read.slots[2].piece;
    // Starts as true so that the check below proves WriteTray clears it.
    bool shortened = true;
    EXPECT_EQ(rules::WriteTray(
                  slots, 7, [](const std::string&) { return true; }, "One", shortened),
              text);
    EXPECT_FALSE(shortened);
    // No piece in any slot: nothing is saved, and nothing reads back.
    EXPECT_EQ(rules::WriteTray(
                  {}, 7, [](const std::string&) { return true; }, "One", shortened),
              "");
    EXPECT_FALSE(rules::ReadTray("", 25).present);
}

TEST(RulesSave, ATrayTooLongWithUnknownIdsIsSavedWithTheFirstShapesId) {
    std::array<std::optional<rules::SavedPiece>, rules::TRAY_SLOTS> slots;
    // The 70,000-character id makes the text too long. The lookup passed below knows only L3, so
    // slot 0 falls back to One while slot 1 keeps its id.
    slots[0] = rules::SavedPiece{std::string(70'000, 'x'), 1, BlockAngle::ANGLE_0, {}};
    slots[1] = rules::SavedPiece{"L3", 1, BlockAngle::ANGLE_0, {}};
    bool shortened = false;
    const std::string text = rules::WriteTray(
        slots, 3, [](const std::string& id) { return id == "L3"; }, "One", shortened);
    EXPECT_TRUE(shortened);
    const rules::SavedTray read = rules::ReadTray(text, 25);
    ASSERT_TRUE(read.present);
    EXPECT_EQ(read.slots[0].piece.id, "One");
    EXPECT_EQ(read.slots[1].piece.id, "L3");
}

}  // namespace
