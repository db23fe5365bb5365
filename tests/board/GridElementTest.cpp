/*
 * Follows one cell of a finished board through filling, highlighting, breaking, the lose overlay
 * and the clean animation. A cell joins a type pointer, a star flag, a highlight state and a
 * sprite, and these do not change in lockstep, so the tests check them one by one after each call.
 * Filling and breaking also reach the board's row bits. The animated cases step the test world by
 * frames, since the data changes at once and the picture only later.
 */
#include "board/GridElement.h"

#include <gtest/gtest.h>

#include "engine/SpriteRenderer.h"
#include "engine/Tween.h"
#include "support/BoardFixture.h"

namespace {

struct GridElementTest : ::testing::Test, BoardFixture {
    // Bound while the members are built, which works because the BoardFixture base, and with it
    // the board, is complete by then.
    GridElement& cell = *board->GetElement(4, 4);
    engine::SpriteRenderer& fg() { return *cell.m_ForegroundRenderer; }
};

TEST_F(GridElementTest, HighlightOfAnEmptyCellIsHalfTransparentAndGoesAway) {
    cell.Highlight(wood);
    EXPECT_EQ(cell.state(), GridElementState::EMPTY_HIGHLIGHT);
    EXPECT_EQ(fg().sprite, &bright);
    EXPECT_FLOAT_EQ(fg().color.a, 0.5f);
    // With no type in the cell there is no icon to return to, so the sprite is removed; the alpha
    // also goes back to 1, or the next fill could appear half transparent.
    cell.Unhighlight();
    EXPECT_EQ(cell.state(), GridElementState::NORMAL);
    EXPECT_EQ(fg().sprite, nullptr);
    EXPECT_FLOAT_EQ(fg().color.a, 1);
}

TEST_F(GridElementTest, HighlightOfAFilledCellRestoresItsOwnIcon) {
    for (bool star : {false, true}) {
        // Lets the second pass start from an empty cell instead of from the first pass's
        // leftovers.
        cell.ClearData();
        cell.FillWithData(wood);
        if (star) cell.FillStar();
        cell.Highlight(wood);
        EXPECT_EQ(cell.state(), GridElementState::FILLED_HIGHLIGHT);
        EXPECT_EQ(fg().sprite, star ? &brightStar : &bright);
        EXPECT_FLOAT_EQ(fg().color.a, 1);
        cell.Unhighlight();
        EXPECT_EQ(fg().sprite, star ? &iconStar : &icon);
        // Ends as NORMAL, not as the FILLED that FillWithData set, so the state does not tell
        // whether a cell is occupied; typeData does.
        EXPECT_EQ(cell.state(), GridElementState::NORMAL);
    }
}

TEST_F(GridElementTest, UnhighlightOfAJustFilledCellOnlyResetsColourAndState) {
    cell.FillWithData(wood);
    EXPECT_EQ(cell.state(), GridElementState::FILLED);
    // Set by hand so that the reset of the colour can be seen, as a plain fill leaves nothing to
    // restore.
    fg().color = {1, 1, 1, 0.3f};
    cell.Unhighlight();
    EXPECT_EQ(cell.state(), GridElementState::NORMAL);
    EXPECT_EQ(fg().sprite, &icon);
    EXPECT_FLOAT_EQ(fg().color.a, 1);
}

TEST_F(GridElementTest, FillKeepsTheStarFlagButShowsThePlainIconUntilFillStar) {
    cell.FillWithData(wood);
    cell.FillStar();
    // Filling again leaves the flag set but draws the plain icon, so code that wants the star
    // visible must call FillStar after each fill.
    cell.FillWithData(wood);
    EXPECT_TRUE(cell.containStar());
    EXPECT_EQ(fg().sprite, &icon);
    cell.FillStar();
    EXPECT_EQ(fg().sprite, &iconStar);
}

TEST_F(GridElementTest, StarOnAnEmptyCellShowsNothing) {
    cell.FillStar();
    // The flag is stored even without a type, so flag and picture can disagree on an empty cell.
    EXPECT_TRUE(cell.containStar());
    EXPECT_EQ(fg().sprite, nullptr);
}

TEST_F(GridElementTest, BreakEmptiesTheCellAndTheBitboard) {
    cell.FillWithData(wood);
    cell.FillStar();
    cell.setBrokenState(BrokenElementState::MAIN_BROKEN_ELEMENT);
    // Row 4 holds one bit for each column, and bit 4 is this cell. It is checked before the break
    // so that the zero afterwards proves a change.
    EXPECT_NE(board->RowBits(4) & (1u << 4), 0u);
    cell.Break(&wood);
    EXPECT_EQ(cell.typeData(), nullptr);
    EXPECT_FALSE(cell.containStar());
    EXPECT_EQ(cell.brokenState(), BrokenElementState::NONE);
    EXPECT_EQ(fg().sprite, nullptr);
    EXPECT_EQ(board->RowBits(4), 0u);
}

TEST_F(GridElementTest, LoseOverlayFadesToARandomGrey) {
    cell.FillWithData(wood);
    cell.FillStar();
    cell.HandleLose(&icon, &iconStar);
    // The cell has a star, so the second sprite is chosen. The overlay starts fully transparent
    // and its final alpha is random, hence the range below.
    EXPECT_EQ(cell.m_GrayRenderer->sprite, &iconStar);
    EXPECT_FLOAT_EQ(cell.m_GrayRenderer->color.a, 0);
    world.Frames(30);
    EXPECT_GE(cell.m_GrayRenderer->color.a, 0.6f);
    EXPECT_LE(cell.m_GrayRenderer->color.a, 0.8f);
}

// The cell is empty at once, so that nothing of the old game is saved or played on; its
// picture shrinks away with the piece and the cell grows back empty.
TEST_F(GridElementTest, AnimateCleanEmptiesAtOnceAndShrinksThePictureAway) {
    cell.FillWithData(wood);
    cell.FillStar();
    cell.AnimateClean();
    EXPECT_EQ(cell.typeData(), nullptr);
    EXPECT_FALSE(cell.containStar());
    // The sprite is still there after 17 frames and gone after 19, so the shrink ends in between;
    // by frame 39 the cell is back at full size.
    world.Frames(17);
    EXPECT_NE(cell.m_ForegroundRenderer->sprite, nullptr);
    world.Frames(2);
    EXPECT_EQ(cell.m_ForegroundRenderer->sprite, nullptr);
    world.Frames(20);
    EXPECT_FLOAT_EQ(cell.GetNode().localScale.x, 1);
}

TEST_F(GridElementTest, APieceDroppedWhileTheCellShrinksKeepsItsPicture) {
    cell.FillWithData(wood);
    cell.AnimateClean();
    world.Frames(5);
    cell.FillWithData(wood);
    // Runs past the 39 frames in which the test above sees shrinking and growing finish, so a late
    // clearing of the sprite would show up here.
    world.Frames(40);
    EXPECT_NE(cell.typeData(), nullptr);
    EXPECT_NE(cell.m_ForegroundRenderer->sprite, nullptr);
    EXPECT_FLOAT_EQ(cell.GetNode().localScale.x, 1);
}

TEST(GridElementTypeConfiguresTest, UnknownTypeFallsBackToTheSecondEntry) {
    GridElementTypeConfigures types;
    types.m_Configures = {{GridElementType::Gray}, {GridElementType::Wood}};
    EXPECT_EQ(types.GetDataByType(GridElementType::Gray), &types.m_Configures[0]);
    // The fallback goes by position, not by type, so reordering the list changes what an unknown
    // value becomes.
    EXPECT_EQ(types.GetDataByType(static_cast<GridElementType>(7)), &types.m_Configures[1]);
}

}  // namespace
