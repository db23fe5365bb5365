/*
 * Plays touches through a running game and checks how the input object turns them into selections,
 * drags, sounds and cancelled drags. Most cases send script commands, while the multi-touch and
 * pointer height cases feed fingers straight into the engine's input. What a frame did is read
 * back from the input's touch state and from the sounds in the state report. Those sounds build up
 * between reports, so a test first empties them when it cares only about what follows.
 */
#include "game/PlayerInput.h"

#include <gtest/gtest.h>

#include "blocks/Block.h"
#include "blocks/BlockSpawner.h"
#include "engine/BoxCollider2D.h"
#include "engine/Camera.h"
#include "engine/EventSystem.h"
#include "engine/Input.h"
#include "engine/SceneManager.h"
#include "foundation/SceneNames.h"
#include "support/GameFixture.h"

namespace {

struct PlayerInputTest : ::testing::Test, GameFixture {
    // EXPECT is used because gtest's ASSERT macros return from the function, which a constructor
    // cannot do. The closing "state" also takes the start-up sounds out of the first report a test
    // reads.
    PlayerInputTest() { EXPECT_EQ(Script("until-state Playing\nstate\n"), 0) << err.str(); }
    PlayerInput& input() { return game().input(); }
    // Reading uses the sounds up: the next call returns only those played since this one. A bare
    // call therefore discards what came before.
    std::vector<std::string> Sounds() {
        EXPECT_EQ(Script("state\n"), 0);
        return LastState()["sounds"].get<std::vector<std::string>>();
    }
};

TEST_F(PlayerInputTest, WithTouchOffEverythingIsIgnored) {
    input().EnableTouch(false);
    ASSERT_EQ(Script("touch-down-tag \"Selection Area 1\"\ntouch-move 0 0\ntouch-up\n"), 0);
    EXPECT_TRUE(Sounds().empty());
    EXPECT_EQ(input().currentTouchState(), FingerTouchState::RELEASED);
    EXPECT_FALSE(input().hasSelected());
}

TEST_F(PlayerInputTest, APressOnASelectionAreaSelectsItsSlotAndAStationaryFingerCallsNothing) {
    ASSERT_EQ(Script("touch-down-tag \"Selection Area 2\"\n"), 0);
    // Area tags count from 1 and slots from 0, so "Selection Area 2" is slot 1.
    EXPECT_EQ(input().selectedIndex(), 1);
    EXPECT_TRUE(input().hasSelected());
    EXPECT_FALSE(engine::SceneManager::Active()->EventSystemEnabled());
    EXPECT_EQ(Sounds(), (std::vector<std::string>{"PlayChooseBlock"}));
    Frames(10);  // held still
    EXPECT_TRUE(Sounds().empty());
    EXPECT_EQ(input().currentTouchState(), FingerTouchState::PRESSED);
}

TEST_F(PlayerInputTest, AControlPressThenMoveAndLiftCallNeitherMoveNorUnselect) {
    ASSERT_EQ(Script("touch-down-tag \"Selection Area 1\"\ntouch-up\nframes 30\n"), 0);
    // Drops the sounds of selecting and releasing the piece, so the later check sees only the
    // button's click.
    Sounds();
    Block* piece = game().spawner().GetBlock(0);
    const engine::Vec3 home = piece->GetNode().Position();
    ASSERT_EQ(Script("touch-down-tag \"Use Rotate\"\n"), 0);
    EXPECT_FALSE(input().hasSelected());
    EXPECT_FALSE(engine::SceneManager::Active()->EventSystemEnabled());
    ASSERT_EQ(Script("touch-move 0 0\ntouch-move 1 1\ntouch-up\nframes 5\n"), 0);
    EXPECT_EQ(Sounds(), (std::vector<std::string>{"PlayClick"})) << "the press's own click only";
    EXPECT_EQ(piece->GetNode().Position(), home);
    EXPECT_TRUE(engine::SceneManager::Active()->EventSystemEnabled());
}

TEST_F(PlayerInputTest, ATouchThatEndsWhileTouchIsOffIsCancelledOnTheNextProcessedFrame) {
    ASSERT_EQ(Script("touch-down-tag \"Selection Area 3\"\ntouch-move 0 0\n"), 0);
    Sounds();
    input().EnableTouch(false);
    ASSERT_EQ(Script("touch-up\nframes 3\n"), 0);
    // The lift went unprocessed while touch was off, so the state is still the one the move left.
    EXPECT_EQ(input().currentTouchState(), FingerTouchState::HOLD);  // nothing happened yet
    EXPECT_TRUE(Sounds().empty());
    input().EnableTouch(true);
    Frame();
    EXPECT_EQ(input().currentTouchState(), FingerTouchState::RELEASED);
    EXPECT_EQ(Sounds(), (std::vector<std::string>{"PlayPlacedFailed"}));
    EXPECT_TRUE(engine::SceneManager::Active()->EventSystemEnabled());
}

TEST_F(PlayerInputTest, ASecondFingerCancelsTheDrag) {
    ASSERT_EQ(Script("touch-down-tag \"Selection Area 1\"\ntouch-move 0 0\n"), 0);
    Sounds();
    runtime->Input().FingerDown(99, {10, 10});
    Frame();
    // Multi-touch is off, so the platform reports only the first finger: the drag goes on.
    EXPECT_EQ(input().currentTouchState(), FingerTouchState::HOLD);
    // Finger 99 is still down, so allowing multi-touch is enough for the next frame to see two
    // fingers and cancel the drag.
    runtime->Input().SetMultiTouchEnabled(true);
    Frame();
    EXPECT_EQ(input().currentTouchState(), FingerTouchState::RELEASED);
    EXPECT_EQ(Sounds(), (std::vector<std::string>{"PlayPlacedFailed"}));
    runtime->Input().SetMultiTouchEnabled(false);
}

}  // namespace

namespace {

// Where a piece held still by the pointer rests above it, in cells.
float LiftOf(PlayerInputTest& t, int64_t pointer) {
    const engine::Camera* camera = engine::Camera::MainOf(t.game().GetNode());
    const engine::BoxCollider2D* area =
        engine::BoxCollider2D::FindByTag(engine::SceneManager::Active(), Tags::SELECTION_AREAS[0]);
    // A lift of -1 would put the piece below the pointer, so a failed lookup fails the caller's
    // check.
    if (!camera || !area) return -1;
    const engine::Vec3 press{area->WorldCenter().x, area->WorldCenter().y, 0};
    const engine::Vec3 held{0, -2, 0};
    engine::Input& input = t.runtime->Input();
    input.FingerDown(pointer, camera->WorldToScreenPoint(press));
    t.Frames(2);
    input.FingerMove(pointer, camera->WorldToScreenPoint(held));
    t.Frames(60);  // the piece catches up with the pointer
    const Block* piece = t.game().spawner().GetBlock(0);
    // With the pointer at y -2, a piece resting at y -1 gives -1 - (-2) = 1 cell.
    const float lift = piece ? piece->GetNode().Position().y - held.y : -1;
    // Taken away, not let go: the piece goes home for the next pointer.
    input.FingerCancel(pointer);
    // The next call presses the same slot, so the piece needs these frames to get back.
    t.Frames(60);
    return lift;
}

}  // namespace

// A finger hides what it covers, so the piece floats well above it; a mouse hides nothing, so the
// piece floats one cell above the pointer.
TEST_F(PlayerInputTest, APieceFloatsHigherAboveAFingerThanAboveTheMouse) {
    EXPECT_NEAR(LiftOf(*this, 7), Block::FINGER_OFFSET_Y, 0.05f);
    EXPECT_NEAR(LiftOf(*this, engine::Input::MOUSE), Block::MOUSE_OFFSET_Y, 0.05f);
}
