/*
 * Checks how queued finger and key events become the touches and key presses a frame sees. Events
 * wait until BeginFrame applies them, so a test queues some, begins a frame and then looks. Events
 * that cannot share a frame, such as a press and lift of one finger, are spread over the next
 * ones.
 */
#include "engine/Input.h"

#include <gtest/gtest.h>

namespace {

using engine::Input;
using engine::TouchPhase;

struct InputTest : ::testing::Test {
    TouchPhase Phase() const { return input.GetTouch(0).phase; }
    Input input;
};

TEST_F(InputTest, PressMoveHoldLiftOverFrames) {
    input.FingerDown(42, {10, 20});
    input.BeginFrame();
    ASSERT_EQ(input.TouchCount(), 1);
    EXPECT_EQ(Phase(), TouchPhase::Began);
    // The platform's id 42 is not passed on: touches get small numbers of their own from 0, and a
    // second finger gets 1.
    EXPECT_EQ(input.GetTouch(0).fingerId, 0);
    input.BeginFrame();
    EXPECT_EQ(Phase(), TouchPhase::Stationary);
    input.FingerMove(42, {15, 25});
    input.BeginFrame();
    EXPECT_EQ(Phase(), TouchPhase::Moved);
    EXPECT_EQ(input.GetTouch(0).position, engine::Vec2(15, 25));
    input.FingerUp(42, {16, 26});
    input.BeginFrame();
    EXPECT_EQ(Phase(), TouchPhase::Ended);
    // An ended touch is reported for one frame and is gone in the next.
    input.BeginFrame();
    EXPECT_EQ(input.TouchCount(), 0);
}

TEST_F(InputTest, QuickTapInOneFrameIsSeenAsPressThenLift) {
    input.FingerDown(1, {1, 1});
    input.FingerUp(1, {1, 1});
    input.BeginFrame();
    EXPECT_EQ(Phase(), TouchPhase::Began);
    // Needs no new event: the lift was held back by the frame before, or the tap would never be
    // seen as Began.
    input.BeginFrame();
    EXPECT_EQ(Phase(), TouchPhase::Ended);
}

TEST_F(InputTest, MultiTouchOffReportsOnlyTheFirstFinger) {
    input.FingerDown(1, {1, 1});
    input.FingerDown(2, {2, 2});
    input.BeginFrame();
    EXPECT_EQ(input.TouchCount(), 2);
    EXPECT_EQ(input.GetTouch(1).fingerId, 1);
    input.SetMultiTouchEnabled(false);
    // The switch takes effect at once, without a BeginFrame between.
    EXPECT_EQ(input.TouchCount(), 1);
    EXPECT_EQ(input.GetTouch(0).position, engine::Vec2(1, 1));
}

TEST_F(InputTest, CancelAllEndsEveryTouchAsCancelled) {
    input.FingerDown(1, {1, 1});
    input.BeginFrame();
    input.CancelAll();
    input.BeginFrame();
    EXPECT_EQ(Phase(), TouchPhase::Canceled);
    input.BeginFrame();
    EXPECT_FALSE(input.AnyFingerDown());
}

TEST_F(InputTest, AKeyIsDownForOneFrameAndASecondPressWaitsForTheNext) {
    using engine::Key;
    input.KeyPressed(Key::Escape);
    EXPECT_FALSE(input.GetKeyDown(Key::Escape));  // not before the frame applies it
    EXPECT_TRUE(input.HasPendingEvents());
    input.BeginFrame();
    EXPECT_TRUE(input.GetKeyDown(Key::Escape));
    EXPECT_FALSE(input.GetKeyDown(Key::F11));
    input.BeginFrame();
    EXPECT_FALSE(input.GetKeyDown(Key::Escape));

    // Two quick presses open and close: each gets its own frame.
    input.KeyPressed(Key::Escape);
    // Another key does not have to wait: Escape and F11 share the first frame, and just the second
    // Escape moves to the next.
    input.KeyPressed(Key::F11);
    input.KeyPressed(Key::Escape);
    input.BeginFrame();
    EXPECT_TRUE(input.GetKeyDown(Key::Escape));
    EXPECT_TRUE(input.GetKeyDown(Key::F11));
    input.BeginFrame();
    EXPECT_TRUE(input.GetKeyDown(Key::Escape));
    EXPECT_FALSE(input.GetKeyDown(Key::F11));
    input.BeginFrame();
    EXPECT_FALSE(input.GetKeyDown(Key::Escape));
    EXPECT_FALSE(input.HasPendingEvents());
}

}  // namespace
