/*
 * Exercises a tray that already holds three pieces: rotate mode with its reference angles and
 * indicators, the switch to new pieces, and the direct change of a slot. Each test starts from a
 * seeded deal that has been shown and given 20 frames, so the pop-in tweens are over. Rotate mode
 * compares the pieces' angles with a reference taken when it is enabled, while the switch spreads
 * its work over several frames. The tests therefore step frames one by one wherever the moment
 * matters.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "blocks/TrayWorld.h"
#include "engine/Random.h"
#include "engine/SpriteRenderer.h"

namespace {

using A = BlockAngle;
using engine::Vec3;

struct TrayOperationsTest : ::testing::Test {
    // The seed comes before the load because the load, finding nothing stored, draws three random
    // pieces. A later seed would leave the tray different from run to run.
    TrayOperationsTest() {
        engine::Random::Seed(3);
        w.spawner->LoadSavedBlocks();
        w.spawner->ShowBlocks();
        w.world.Frames(20);
    }
    // A tap on a piece in rotate mode: pressed and let go where it rests.
    void Tap(int slot) {
        // The slot must hold a piece, as the pointer is used unchecked. No frame passes between
        // press and release, so nothing is dragged.
        Block* b = w.At(slot);
        b->HandleSelected(b->GetNode().Position());
        b->HandleRelease();
    }
    // An empty slot becomes a JSON null, so two trays compare equal only when their gaps match as
    // well as their pieces.
    std::vector<nlohmann::ordered_json> TrayRecords() const {
        std::vector<nlohmann::ordered_json> records;
        for (int slot = 0; slot < 3; ++slot)
            records.push_back(w.At(slot) ? w.At(slot)->ToJSON() : nullptr);
        return records;
    }

    // Declared before the world, which keeps a reference to it, and so destroyed after it.
    CountingStore store;
    TrayWorld w{store};
};

TEST_F(TrayOperationsTest, ATapTurnCountsAsTurnedUntilTheReferenceIsRenewed) {
    EXPECT_FALSE(w.spawner->CheckIfUserRotatedBlocks()) << "no reference yet";
    EXPECT_FALSE(w.spawner->CheckIfUserRotatedBlock(0, A::ANGLE_90));

    w.spawner->EnableRotate();
    EXPECT_FALSE(w.spawner->CheckIfUserRotatedBlocks());
    const A before = w.At(1)->blockAngle();
    Tap(1);
    ASSERT_NE(w.At(1)->blockAngle(), before);
    EXPECT_TRUE(w.spawner->CheckIfUserRotatedBlocks());
    // The question for one slot takes the angle as an argument and sets it against that slot's
    // reference, so the angle from before the tap is not a turn.
    EXPECT_TRUE(w.spawner->CheckIfUserRotatedBlock(1, w.At(1)->blockAngle()));
    EXPECT_FALSE(w.spawner->CheckIfUserRotatedBlock(1, before));
    EXPECT_FALSE(w.spawner->CheckIfUserRotatedBlock(0, w.At(0)->blockAngle()));
    // Slots outside 0 to 2 answer false instead of being looked up.
    EXPECT_FALSE(w.spawner->CheckIfUserRotatedBlock(-1, A::ANGLE_180));
    EXPECT_FALSE(w.spawner->CheckIfUserRotatedBlock(3, A::ANGLE_180));

    w.spawner->UpdateRotateStateOfAllBlocks();
    EXPECT_FALSE(w.spawner->CheckIfUserRotatedBlocks());
}

TEST_F(TrayOperationsTest, AnEmptySlotsReferenceIsZero) {
    // A fixed 90 makes the reference differ from zero. A dealt piece could happen to rest at 0,
    // and emptying its slot would then show no difference.
    w.spawner->ChangeBlock(2, "Line2", A::ANGLE_90, GridElementType::Wood);
    w.spawner->EnableRotate();
    w.Take(2);
    // Now at 0 against a reference of 90.
    EXPECT_TRUE(w.spawner->CheckIfUserRotatedBlocks());
    w.spawner->UpdateRotateStateOfAllBlocks();
    EXPECT_EQ(w.spawner->originalAnglesBeforeRotating()[2], A::ANGLE_0);
    EXPECT_FALSE(w.spawner->CheckIfUserRotatedBlocks());
}

TEST_F(TrayOperationsTest, RotateModeMarksEverySlotAndOnlyTheTrayPiecesTurn) {
    w.Take(1);
    w.spawner->EnableRotate();
    EXPECT_TRUE(w.spawner->enabledRotate());
    const auto& indicators = w.spawner->rotateAnimations();
    ASSERT_EQ(indicators.size(), 3u);
    for (int slot = 0; slot < 3; ++slot) {
        // The node is required even for slot 1, which was emptied above: indicators belong to
        // slots, not to pieces.
        const engine::Node* n = indicators[static_cast<size_t>(slot)];
        ASSERT_NE(n, nullptr) << "slot " << slot << ", empty or not";
        EXPECT_TRUE(n->ActiveInHierarchy());
        EXPECT_EQ(n->Position(), w.spawner->spawningPositions()[slot]->Position());
        EXPECT_EQ(n->Parent(), w.container) << "it slides with the tray";
        if (slot != 1) {
            EXPECT_TRUE(w.At(slot)->isRotateMode());
        }
    }

    // Again, as after a refill: the same indicators, moved to where the anchors are now.
    const int created = w.pool->CreatedCount();
    // Moving an anchor tells an indicator that is placed again from one that merely stayed where
    // it was.
    w.spawner->spawningPositions()[0]->localPosition.x -= 0.5f;
    w.spawner->EnableRotate();
    EXPECT_EQ(w.pool->CreatedCount(), created);
    EXPECT_EQ(indicators[0]->Position(), w.spawner->spawningPositions()[0]->Position());

    Tap(0);
    // Copied after the tap, so that leaving rotate mode can be shown to neither renew nor clear
    // the reference. Slot 0 still counts as turned afterwards.
    const std::vector<BlockAngle> reference = w.spawner->originalAnglesBeforeRotating();
    w.spawner->DisableRotate();
    EXPECT_FALSE(w.spawner->enabledRotate());
    EXPECT_TRUE(w.spawner->rotateAnimations().empty());
    EXPECT_EQ(w.pool->FreeCount(TrayWorld::kRotateIndicator), 3);
    EXPECT_FALSE(w.At(0)->isRotateMode());
    EXPECT_FALSE(w.At(2)->isRotateMode());
    EXPECT_EQ(w.spawner->originalAnglesBeforeRotating(), reference) << "left as it was";
    EXPECT_TRUE(w.spawner->CheckIfUserRotatedBlocks());

    // Out of rotate mode a tap lifts the piece instead of turning it.
    const A angle = w.At(2)->blockAngle();
    Tap(2);
    EXPECT_EQ(w.At(2)->blockAngle(), angle);
}

TEST_F(TrayOperationsTest, WithoutAnIndicatorTemplateRotateModeStillWorks) {
    // No template of this name is registered in the pool, so no indicator can be spawned. That is
    // logged, but the pieces must still enter the mode and turn.
    w.spawner->m_RotateIndicatorTemplate = "NoSuchTemplate";
    w.spawner->EnableRotate();
    EXPECT_TRUE(w.Logged());
    EXPECT_TRUE(w.At(0)->isRotateMode());
    Tap(0);
    EXPECT_TRUE(w.spawner->CheckIfUserRotatedBlocks());
    w.spawner->DisableRotate();
    EXPECT_TRUE(w.spawner->rotateAnimations().empty());
}

TEST_F(TrayOperationsTest, ResetEndsRotateModeAndGivesTheIndicatorsBack) {
    w.spawner->EnableRotate();
    w.spawner->Reset();
    EXPECT_FALSE(w.spawner->enabledRotate());
    EXPECT_TRUE(w.spawner->rotateAnimations().empty());
    EXPECT_EQ(w.pool->FreeCount(TrayWorld::kRotateIndicator), 3);
}

TEST_F(TrayOperationsTest, TheSwitchBreaksAtOnceDealsAFrameLaterAndShowsTheFrameAfter) {
    std::vector<engine::Node*> old;
    // The node pointers outlive the slots' contents because broken pieces go back to the pool
    // instead of being destroyed.
    for (int slot = 0; slot < 3; ++slot)
        old.push_back(w.At(slot)->NodePtr());
    w.spawner->SwitchBlocks();
    for (int slot = 0; slot < 3; ++slot) {
        EXPECT_EQ(w.At(slot), nullptr);
        EXPECT_FALSE(old[static_cast<size_t>(slot)]->ActiveSelf()) << "back in the pool";
    }
    // Breaking alone does not count as a deal. The count goes from 3 to 6 only when the next frame
    // deals three more.
    EXPECT_EQ(w.spawner->spawnedCount(), 3);

    w.world.Frame();
    EXPECT_EQ(w.spawner->spawnedCount(), 6);
    for (int slot = 0; slot < 3; ++slot) {
        ASSERT_NE(w.At(slot), nullptr);
        EXPECT_EQ(w.At(slot)->GetNode().localScale, Vec3(0, 0, 0));
    }
    // Tweens begin on the frame after the one that starts them.
    w.world.Frame();
    EXPECT_EQ(w.At(0)->GetNode().localScale, Vec3(0, 0, 0));
    // The first frame deals at scale zero, the second starts the tween, and only this third one
    // makes the piece grow.
    w.world.Frame();
    EXPECT_GT(w.At(0)->GetNode().localScale.x, 0);
    w.world.Frames(15);
    for (int slot = 0; slot < 3; ++slot)
        EXPECT_EQ(w.At(slot)->GetNode().localScale, Vec3(0.5f, 0.5f, 0.5f));
}

TEST_F(TrayOperationsTest, TheSwitchDealsAsTheRefillDoes) {
    engine::Random::Seed(11);
    w.spawner->SwitchBlocks();
    w.world.Frames(2);
    const auto switched = TrayRecords();

    w.Reconfigure();
    engine::Random::Seed(3);
    w.spawner->LoadSavedBlocks();  // the same first tray as the fixture's
    for (int slot = 0; slot < 3; ++slot)
        w.Take(slot);
    // Loading drew from the source again, so the seed is set once more right before the refill.
    // Both routes then start from the same first tray and the same random state.
    engine::Random::Seed(11);
    w.spawner->SpawnAndShowBlocks();
    EXPECT_EQ(TrayRecords(), switched);
}

TEST_F(TrayOperationsTest, TheSwitchKeepsRotateModeOnForTheNewPieces) {
    w.spawner->EnableRotate();
    w.spawner->SwitchBlocks();
    w.world.Frame();
    EXPECT_FALSE(w.At(0)->isRotateMode()) << "joins once shown";
    w.world.Frame();
    for (int slot = 0; slot < 3; ++slot) {
        EXPECT_TRUE(w.At(slot)->isRotateMode());
        // The reference is taken from the new pieces, so the angle a piece was dealt at does not
        // pass for a turn by the player.
        EXPECT_EQ(w.spawner->originalAnglesBeforeRotating()[static_cast<size_t>(slot)],
                  w.At(slot)->blockAngle());
    }
    EXPECT_EQ(w.spawner->rotateAnimations().size(), 3u);
    EXPECT_FALSE(w.spawner->CheckIfUserRotatedBlocks());
}

TEST_F(TrayOperationsTest, ChangeBlockPutsTheChosenPieceInTheSlot) {
    engine::Node* old = w.At(1)->NodePtr();
    w.spawner->ChangeBlock(1, "Corner3", A::ANGLE_180, GridElementType::Gray);
    const Block& b = *w.At(1);
    // The pool may hand the same node straight back, so an active old node is accepted only if it
    // is the new piece.
    EXPECT_TRUE(b.NodePtr() == old || !old->ActiveSelf()) << "the old piece is back in the pool";
    EXPECT_EQ(b.Id(), "Corner3");
    EXPECT_EQ(b.blockAngle(), A::ANGLE_180);
    // A half turn negates both coordinates: (0, 1) becomes (0, -1) and (1, 0) becomes (-1, 0).
    EXPECT_EQ(b.relativeGridCoordinates(), (Cells{{0, 0}, {0, -1}, {-1, 0}}));
    EXPECT_TRUE(b.starCoordinates().empty());
    EXPECT_EQ(b.typeData().type, GridElementType::Gray);
    EXPECT_EQ(b.elementRenderers()[0]->sprite, &w.grayIcon);
    EXPECT_EQ(b.originalPosition(), w.spawner->spawningPositions()[1]->Position());
    w.world.Frames(15);
    EXPECT_EQ(b.GetNode().localScale, Vec3(0.5f, 0.5f, 0.5f));

    const int dealt = w.spawner->spawnedCount();
    // The catalogue has no such id, so the cells come from its first shape, while the id and the
    // angle stay as requested.
    w.spawner->ChangeAllBlocks("Retired", A::ANGLE_90, GridElementType::Wood);
    for (int slot = 0; slot < 3; ++slot) {
        EXPECT_EQ(w.At(slot)->Id(), "Retired");
        EXPECT_EQ(w.At(slot)->relativeGridCoordinates(), (Cells{{0, 0}})) << "the first shape";
        EXPECT_EQ(w.At(slot)->blockAngle(), A::ANGLE_90);
    }
    EXPECT_EQ(w.spawner->spawnedCount(), dealt) << "a debugging aid, not a deal";
    w.spawner->ChangeBlock(3, "One", A::ANGLE_0, GridElementType::Wood);  // no such slot
    w.spawner->ChangeBlock(-1, "One", A::ANGLE_0, GridElementType::Wood);
}

}  // namespace
