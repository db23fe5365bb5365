/*
 * Drives tray pieces across the board with FingerDriver in a running game and checks each step it
 * takes. A test presses on a slot's selection area, runs a frame, then alternates Next with a
 * frame, because the piece only follows the finger as frames run. Next answers Moved, Arrived or
 * Lost, or something else while the piece catches up, and the finger may change position only on
 * Moved. Cancel ends each drag.
 */
#include "app/FingerDriver.h"

#include <gtest/gtest.h>

#include "blocks/Block.h"
#include "blocks/BlockSpawner.h"
#include "board/Board.h"
#include "board/GridElement.h"
#include "engine/BoxCollider2D.h"
#include "engine/Input.h"
#include "foundation/SceneNames.h"
#include "support/GameFixture.h"

namespace {

constexpr int64_t kFinger = 21;

struct FingerDriverTest : ::testing::Test, GameFixture {
    // The game is already playing before a test body runs. ASSERT cannot be used in a constructor,
    // so a failed script is only recorded here.
    FingerDriverTest() { EXPECT_EQ(Script("until-state Playing\nframes 30\n"), 0) << err.str(); }
    engine::Vec3 CellCenter(int x, int y) {
        return game().board().GetElement(x, y)->WorldPosition();
    }
    engine::Vec2 AreaCenter(int slot) {
        const engine::BoxCollider2D* area = engine::BoxCollider2D::FindByTag(
            engine::SceneManager::Active(), Tags::SELECTION_AREAS[slot]);
        EXPECT_NE(area, nullptr);
        // Falls back to the origin if the area is missing, so the failure above is reported
        // without a null dereference.
        return area ? area->WorldCenter() : engine::Vec2{};
    }
};

TEST_F(FingerDriverTest, StepsAreBoundedAndThePieceEndsAtRestOverTheGoal) {
    for (const float maxStep : {0.5f, 1.f, FingerDriver::UNBOUNDED_STEP}) {
        SCOPED_TRACE(maxStep);
        // Each step bound gets a slot and a goal of its own: 0.5 drags slot 0 to cell (0, 9), 1
        // drags slot 1 to (3, 8), and the unbounded step drags slot 2 to (6, 7).
        const int slot = maxStep == 0.5f ? 0 : maxStep == 1.f ? 1 : 2;
        const Block& piece = *game().spawner().GetBlock(slot);
        const engine::Vec3 goal = CellCenter(slot * 3, 9 - slot);
        FingerDriver finger(kFinger, game().spawner(), slot, goal, maxStep);
        finger.Press(AreaCenter(slot));
        Frame();
        FingerDriver::Progress progress = FingerDriver::Progress::Moved;
        // The cap of 600 steps turns a piece that never arrives into a failure at the check after
        // the loop instead of a hang.
        for (int i = 0; i < 600 && progress != FingerDriver::Progress::Arrived; ++i) {
            const engine::Vec3 before = finger.finger();
            progress = finger.Next();
            ASSERT_NE(progress, FingerDriver::Progress::Lost);
            const float step = (finger.finger() - before).Magnitude();
            if (progress == FingerDriver::Progress::Moved) {
                // The small margin allows for float rounding in the subtraction and the length.
                EXPECT_LE(step, maxStep + 1e-4f);
            } else {
                EXPECT_EQ(step, 0.f) << "the finger holds still unless it moves";
            }
            Frame();
            if (progress != FingerDriver::Progress::Moved) {
                EXPECT_EQ(runtime->Input().GetTouch(0).phase, engine::TouchPhase::Stationary)
                    << "nothing is fed while the piece catches up or rests";
            }
        }
        ASSERT_EQ(progress, FingerDriver::Progress::Arrived);
        // The preview below comes from the piece's own steps, not from a move at rest.
        const engine::Vec3 first = piece.elements().front()->Position();
        EXPECT_NEAR(first.x, goal.x, 0.02f);
        EXPECT_NEAR(first.y, goal.y, 0.02f);
        EXPECT_TRUE(game().canPlaceBlock());
        // The finger id is used again in the next round, so this touch has to end first, and the
        // frames give the game time to settle.
        finger.Cancel();
        Frames(60);
    }
}

TEST_F(FingerDriverTest, APieceThatLeavesItsSlotIsReportedAndNothingIsFed) {
    FingerDriver finger(kFinger, game().spawner(), 0, CellCenter(5, 5), 0.5f);
    finger.Press(AreaCenter(0));
    Frame();
    ASSERT_EQ(finger.Next(), FingerDriver::Progress::Moved);
    Frame();
    const engine::Vec3 at = finger.finger();
    // Takes the piece away in the middle of the drag. Next must then answer Lost and leave the
    // finger exactly where it was.
    game().spawner().DespawnBlock(0);
    EXPECT_EQ(finger.Next(), FingerDriver::Progress::Lost);
    EXPECT_EQ(finger.finger(), at);
    finger.Cancel();
    Frame();
}

}  // namespace
