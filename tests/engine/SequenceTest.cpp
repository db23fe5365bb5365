/*
 * Checks when a coroutine started on the scene's sequencer runs, waits, resumes and ends. Each
 * test starts one or more sequences, steps the world by whole frames, and compares the frame
 * numbers, counters or log lines the bodies left behind. The first step runs inside Start; later
 * steps run inside world.Frame(), in starting order. Most bodies are lambdas that capture by
 * reference, and a coroutine reads its captures through the closure object, so the closure has to
 * be a named local that outlives the last resume.
 */
#include "engine/Sequence.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/TestWorld.h"

using engine::NextFrame;
using engine::Seconds;
using engine::Sequence;
using engine::Until;

namespace {

struct SequenceTest : ::testing::Test {
    TestWorld world;
    engine::Sequencer& seq() { return world.scene->Sequences(); }
    int64_t frame() const { return world.Clock().FrameCount(); }
};

// Marks the frame it starts in and the frame it resumes in; the difference is the length of the
// wait. The clock and the marks are held by reference across the wait, so both must outlive the
// sequence.
Sequence WaitSeconds(double s, const engine::Time& clock, std::vector<int64_t>& marks) {
    marks.push_back(clock.FrameCount());
    co_await Seconds(s);
    marks.push_back(clock.FrameCount());
}

TEST_F(SequenceTest, FirstStepRunsBeforeStartReturns) {
    bool ran = false;
    auto body = [&]() -> Sequence {
        ran = true;
        co_await NextFrame();
    };
    seq().Start(body());
    EXPECT_TRUE(ran);
}

TEST_F(SequenceTest, HalfSecondWaitResumesOnTheThirtiethFrame) {
    world.Frame();  // started during frame 1, as game code would be
    std::vector<int64_t> marks;
    seq().Start(WaitSeconds(0.5, world.Clock(), marks));
    // At 60 frames a second, half a second is 30 frames. Started in frame 1, the wait must still
    // hold after 29 more and end with the thirtieth, in frame 31.
    world.Frames(29);
    ASSERT_EQ(marks.size(), 1u);
    world.Frame();
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_EQ(marks[1] - marks[0], 30);
}

TEST_F(SequenceTest, NextFrameResumesOnTheFollowingFrameOnly) {
    std::vector<int64_t> marks;
    auto body = [&]() -> Sequence {
        for (int i = 0; i < 3; ++i) {
            marks.push_back(frame());
            co_await NextFrame();
        }
    };
    world.Frame();
    // The first mark, 1, is made inside Start; the two frames after it make 2 and 3.
    seq().Start(body());
    world.Frames(2);
    EXPECT_EQ(marks, (std::vector<int64_t>{1, 2, 3}));
}

TEST_F(SequenceTest, FlagAlreadySetCostsNoFrame) {
    bool flag = true, after = false;
    auto body = [&]() -> Sequence {
        co_await Until([&] { return flag; });
        after = true;
    };
    seq().Start(body());
    EXPECT_TRUE(after);
}

TEST_F(SequenceTest, FlagIsTestedOncePerFrameUntilSet) {
    int tests = 0;
    bool flag = false, after = false;
    auto body = [&]() -> Sequence {
        co_await Until([&] {
            ++tests;
            return flag;
        });
        after = true;
    };
    seq().Start(body());
    EXPECT_EQ(tests, 1);
    // One test inside Start and one in each of three frames make four. The flag is then seen by
    // the fifth test, in the next frame.
    world.Frames(3);
    EXPECT_EQ(tests, 4);
    EXPECT_FALSE(after);
    flag = true;
    world.Frame();
    EXPECT_TRUE(after);
}

Sequence Inner(std::vector<std::string>& log) {
    log.push_back("inner start");
    co_await NextFrame();
    log.push_back("inner end");
}

TEST_F(SequenceTest, AwaitingAnotherSequenceRunsItInPlace) {
    std::vector<std::string> log;
    auto outer = [&]() -> Sequence {
        log.push_back("outer start");
        co_await Inner(log);
        log.push_back("outer end");
    };
    seq().Start(outer());
    EXPECT_EQ(log, (std::vector<std::string>{"outer start", "inner start"}));
    world.Frame();
    // The outer one goes on in the frame the inner one ends.
    EXPECT_EQ(log,
              (std::vector<std::string>{"outer start", "inner start", "inner end", "outer end"}));
    EXPECT_EQ(seq().Count(), 0);
}

// A resume of each awaited sequence inside the one that awaits it would take a stack frame for
// every pass of this loop, and overflow long before its end.
TEST_F(SequenceTest, AwaitedSequencesThatEndAtOnceRunInOneStepHoweverMany) {
    constexpr int kCount = 200000;
    int ran = 0;
    // Ends without ever suspending, so the outer loop gets through all its passes inside Start.
    // Its count is a parameter, kept in the coroutine's own frame as a reference.
    auto quick = [](int& count) -> Sequence {
        ++count;
        co_return;
    };
    auto outer = [&]() -> Sequence {
        for (int i = 0; i < kCount; ++i)
            co_await quick(ran);
        co_await NextFrame();
    };
    seq().Start(outer());
    EXPECT_EQ(ran, kCount);
    // The finished inner sequences no longer count; what remains is the outer one, waiting for the
    // next frame.
    EXPECT_EQ(seq().Count(), 1);
    world.Frame();
    EXPECT_EQ(seq().Count(), 0);
}

TEST_F(SequenceTest, StoppedSequenceNeverResumesAndFreesItsInnerOne) {
    std::vector<std::string> log;
    auto outer = [&]() -> Sequence {
        co_await Inner(log);
        log.push_back("outer end");
    };
    auto handle = seq().Start(outer());
    EXPECT_TRUE(handle.IsRunning());
    // Stops the outer sequence while it is the inner one that waits. Neither "inner end" nor
    // "outer end" may follow, so the inner one must go with it.
    handle.Stop();
    EXPECT_FALSE(handle.IsRunning());
    world.Frames(3);
    EXPECT_EQ(log, (std::vector<std::string>{"inner start"}));
}

TEST_F(SequenceTest, SequenceMayStopItselfFromItsOwnStep) {
    engine::SequenceHandle self;
    int steps = 0;
    auto body = [&]() -> Sequence {
        for (;;) {
            ++steps;
            // The handle is filled when Start returns, after the first step has run, so the second
            // step is the earliest that can use it. Stop does not cut that step short: the body
            // goes on to its co_await and is not resumed from there.
            if (steps == 2) self.Stop();
            co_await NextFrame();
        }
    };
    self = seq().Start(body());
    world.Frames(5);
    EXPECT_EQ(steps, 2);
}

TEST_F(SequenceTest, SequencesResumeInTheOrderTheyWereStarted) {
    std::vector<int> order;
    auto body = [&](int id) -> Sequence {
        co_await NextFrame();
        order.push_back(id);
    };
    seq().Start(body(1));
    seq().Start(body(2));
    seq().Start(body(3));
    world.Frame();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST_F(SequenceTest, SequenceStartedDuringResumeWaitsForTheNextFrame) {
    std::vector<int64_t> marks;
    auto child = [&]() -> Sequence {
        co_await NextFrame();
        marks.push_back(frame());
    };
    auto parent = [&]() -> Sequence {
        co_await NextFrame();
        seq().Start(child());
    };
    seq().Start(parent());
    // In frame 1 the parent resumes and starts the child, whose own NextFrame must not be answered
    // by the pass already under way. It resumes in frame 2.
    world.Frame();  // parent starts the child here
    EXPECT_TRUE(marks.empty());
    world.Frame();
    EXPECT_EQ(marks, (std::vector<int64_t>{2}));
}

TEST_F(SequenceTest, OwnerStopsItsSequences) {
    int steps = 0;
    int owner = 0;
    auto body = [&]() -> Sequence {
        for (;;) {
            ++steps;
            co_await NextFrame();
        }
    };
    // The owner is just an address that StopAllOf compares, so a local int will do. One step in
    // Start and one in the frame make the two expected below.
    seq().Start(body(), &owner);
    world.Frame();
    seq().StopAllOf(&owner);
    world.Frames(2);
    EXPECT_EQ(steps, 2);
}

TEST_F(SequenceTest, TimedWaitsTellTheLoopWhenToWake) {
    std::vector<int64_t> marks;
    seq().Start(WaitSeconds(2.0, world.Clock(), marks));
    // A timed wait alone lets the loop sleep until NextDue, which is 2.0 as the clock still stands
    // at 0. A sequence waiting for the next frame takes that freedom away.
    EXPECT_FALSE(seq().NeedsFrame());
    EXPECT_DOUBLE_EQ(seq().NextDue(), 2.0);
    auto spin = []() -> Sequence { co_await NextFrame(); };
    seq().Start(spin());
    EXPECT_TRUE(seq().NeedsFrame());
}

}  // namespace
