#include "game/PlayerInput.h"

#include <gtest/gtest.h>

#include "blocks/Block.h"
#include "blocks/BlockSpawner.h"
#include "engine/EventSystem.h"
#include "engine/Input.h"
#include "engine/SceneManager.h"
#include "support/GameFixture.h"

namespace {

struct PlayerInputTest : ::testing::Test, GameFixture {
    PlayerInputTest() { EXPECT_EQ(Script("until-state Playing\nstate\n"), 0) << err.str(); }
    PlayerInput& input() { return game().input(); }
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
    runtime->Input().SetMultiTouchEnabled(true);
    Frame();
    EXPECT_EQ(input().currentTouchState(), FingerTouchState::RELEASED);
    EXPECT_EQ(Sounds(), (std::vector<std::string>{"PlayPlacedFailed"}));
    runtime->Input().SetMultiTouchEnabled(false);
}

}  // namespace
