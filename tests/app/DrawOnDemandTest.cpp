#include <gtest/gtest.h>

#include "blocks/Block.h"
#include "blocks/BlockSpawner.h"
#include "engine/Node.h"
#include "support/GameFixture.h"

namespace {

bool AllPiecesRest(BlockSpawner& tray) {
    for (int slot = 0; slot < BlockSpawner::SLOT_COUNT; ++slot)
        if (const Block* b = tray.GetBlock(slot);
            b && (b->shouldMove() || b->GetNode().Position() != b->originalPosition()))
            return false;
    return true;
}

// The window sleeps when no frame is asked for: a piece on its way home must ask for every frame
// until it is there, with no finger down and nothing else moving.
TEST(DrawOnDemand, APieceLetGoOffTheBoardAsksForFramesUntilItRestsInItsSlot) {
    GameFixture g;
    ASSERT_EQ(g.Script("prefs-set prefs_shown_tutorial int 1\nuntil-state Playing\nseconds 1\n"
                       "touch-down-tag \"Selection Area 3\"\ntouch-move 2 2\ntouch-move -4 8\n"
                       "frames 10\ntouch-up\n"),
              0)
        << g.err.str();
    BlockSpawner& tray = g.game().spawner();
    ASSERT_FALSE(AllPiecesRest(tray)) << "the piece is still out of its slot";
    int frames = 0;
    for (; frames < 600 && !AllPiecesRest(tray); ++frames) {
        ASSERT_TRUE(g.runtime->NeedsFrames())
            << "the loop would sleep with a piece in mid-air, frame " << frames;
        g.Frame();
    }
    EXPECT_TRUE(AllPiecesRest(tray));
    EXPECT_GT(frames, 0);
}

}  // namespace
