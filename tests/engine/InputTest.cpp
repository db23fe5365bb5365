/*
 * Feeds raw finger and key events to the static Input class and checks what a game frame sees of
 * them. Events wait in a queue until BeginFrame applies them, so a test queues first, then begins
 * a frame, then looks. The state is shared by the process, hence the Reset before and after each
 * test.
 */
#include "engine/Input.h"

#include <gtest/gtest.h>

namespace {

using engine::Input;
using engine::TouchPhase;

struct InputTest : ::testing::Test {
    InputTest() { Input::Reset(); }
    ~InputTest() override { Input::Reset(); }
    TouchPhase Phase() { return Input::GetTouch(0).phase; }
};

TEST_F(InputTest, PressMoveHoldLiftOverFrames) {
    Input::FingerDown(42, {10, 20});
    Input::BeginFrame();
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Phase(), TouchPhase::Began);
    // Finger 42 of the system is reported as finger 0: ids are handed out from zero rather than
    // passed through.
    EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
    Input::BeginFrame();
    EXPECT_EQ(Phase(), TouchPhase::Stationary);
    Input::FingerMove(42, {15, 25});
    Input::BeginFrame();
    EXPECT_EQ(Phase(), TouchPhase::Moved);
    EXPECT_EQ(Input::GetTouch(0).position, engine::Vec2(15, 25));
    Input::FingerUp(42, {16, 26});
    Input::BeginFrame();
    EXPECT_EQ(Phase(), TouchPhase::Ended);
    // A lifted touch stays for the one frame that reports Ended and is gone in the next.
    Input::BeginFrame();
    EXPECT_EQ(Input::TouchCount(), 0);
}

// Press and lift are queued together but must not be applied together, or the tap would never be
// seen. The lift waits for the second frame.
TEST_F(InputTest, QuickTapInOneFrameIsSeenAsPressThenLift) {
    Input::FingerDown(1, {1, 1});
    Input::FingerUp(1, {1, 1});
    Input::BeginFrame();
    EXPECT_EQ(Phase(), TouchPhase::Began);
    Input::BeginFrame();
    EXPECT_EQ(Phase(), TouchPhase::Ended);
}

TEST_F(InputTest, MultiTouchOffReportsOnlyTheFirstFinger) {
    Input::FingerDown(1, {1, 1});
    Input::FingerDown(2, {2, 2});
    Input::BeginFrame();
    EXPECT_EQ(Input::TouchCount(), 2);
    EXPECT_EQ(Input::GetTouch(1).fingerId, 1);
    // Takes effect on the touches already there, without a new frame.
    Input::SetMultiTouchEnabled(false);
    EXPECT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).position, engine::Vec2(1, 1));
}

TEST_F(InputTest, CancelAllEndsEveryTouchAsCancelled) {
    Input::FingerDown(1, {1, 1});
    Input::BeginFrame();
    // Like a lift, the cancel shows for one frame, and the touch is gone in the one after.
    Input::CancelAll();
    Input::BeginFrame();
    EXPECT_EQ(Phase(), TouchPhase::Canceled);
    Input::BeginFrame();
    EXPECT_FALSE(Input::AnyFingerDown());
}

TEST_F(InputTest, AKeyIsDownForOneFrameAndASecondPressWaitsForTheNext) {
    using engine::Key;
    Input::KeyPressed(Key::Escape);
    EXPECT_FALSE(Input::GetKeyDown(Key::Escape));  // not before the frame applies it
    EXPECT_TRUE(Input::HasPendingEvents());
    Input::BeginFrame();
    EXPECT_TRUE(Input::GetKeyDown(Key::Escape));
    EXPECT_FALSE(Input::GetKeyDown(Key::F11));
    Input::BeginFrame();
    EXPECT_FALSE(Input::GetKeyDown(Key::Escape));

    // Two quick presses open and close: each gets its own frame.
    Input::KeyPressed(Key::Escape);
    Input::KeyPressed(Key::F11);
    Input::KeyPressed(Key::Escape);
    Input::BeginFrame();
    EXPECT_TRUE(Input::GetKeyDown(Key::Escape));
    EXPECT_TRUE(Input::GetKeyDown(Key::F11));
    // The second Escape was held back because its first press was already in the frame before; F11
    // had no such clash and went through there.
    Input::BeginFrame();
    EXPECT_TRUE(Input::GetKeyDown(Key::Escape));
    EXPECT_FALSE(Input::GetKeyDown(Key::F11));
    Input::BeginFrame();
    EXPECT_FALSE(Input::GetKeyDown(Key::Escape));
    EXPECT_FALSE(Input::HasPendingEvents());
}

}  // namespace
