#include "engine/Completion.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/TestWorld.h"

using engine::AllOf;
using engine::Completion;
using engine::NextFrame;
using engine::Sequence;
using engine::WhenDone;

namespace {

// Stands for a board or a popup: it keeps the callback it was given and calls it when it likes.
struct Operation {
    std::function<void()> onComplete;
    void Start(std::function<void()> cb) { onComplete = std::move(cb); }
    void Finish() {
        if (onComplete) onComplete();
    }
};

struct CompletionTest : ::testing::Test {
    TestWorld world;
    engine::Sequencer& seq() { return world.scene->Sequences(); }
};

TEST_F(CompletionTest, SequenceGoesOnInTheFrameTheCallbackCame) {
    Operation op;
    std::vector<int64_t> marks;
    auto body = [&]() -> Sequence {
        co_await WhenDone([&](auto done) { op.Start(done); });
        marks.push_back(world.Clock().FrameCount());
    };
    seq().Start(body());
    world.Frames(3);
    EXPECT_TRUE(marks.empty());
    op.Finish();  // as a tween's callback would, before the frame's sequences resume
    world.Frame();
    EXPECT_EQ(marks, (std::vector<int64_t>{4}));
}

TEST_F(CompletionTest, CallbackCalledAtOnceCostsNoFrame) {
    bool after = false;
    auto body = [&]() -> Sequence {
        co_await WhenDone([](auto done) { done(); });
        after = true;
    };
    seq().Start(body());
    EXPECT_TRUE(after);
}

TEST_F(CompletionTest, AllOfWaitsForTheLastWhateverTheOrder) {
    Operation a, b;
    bool after = false;
    auto body = [&]() -> Sequence {
        co_await AllOf(WhenDone([&](auto done) { a.Start(done); }),
                       WhenDone([&](auto done) { b.Start(done); }));
        after = true;
    };
    seq().Start(body());
    b.Finish();
    world.Frame();
    EXPECT_FALSE(after);
    b.Finish();  // the same one twice is still one
    world.Frame();
    EXPECT_FALSE(after);
    a.Finish();
    world.Frame();
    EXPECT_TRUE(after);
}

// Each kind of wait, stopped while it waits; the operation then calls back late and twice. The
// callback must reach nothing of the stopped sequence's frame (ASan tells when it does).
struct StoppedWait {
    std::string name;
    std::function<Sequence(Operation&, Operation&, std::vector<std::string>&)> body;
};
void PrintTo(const StoppedWait& w, std::ostream* os) {
    *os << w.name;
}

Sequence AwaitOne(Operation& a, Operation&, std::vector<std::string>& log) {
    co_await WhenDone([&](auto done) { a.Start(done); });
    log.push_back("went on");
}

Sequence AwaitAll(Operation& a, Operation& b, std::vector<std::string>& log) {
    co_await AllOf(WhenDone([&](auto done) { a.Start(done); }),
                   WhenDone([&](auto done) { b.Start(done); }));
    log.push_back("went on");
}

Sequence AwaitInInner(Operation& a, Operation& b, std::vector<std::string>& log) {
    co_await AwaitOne(a, b, log);
    log.push_back("outer went on");
}

Sequence AwaitCompletionObject(Operation& a, Operation&, std::vector<std::string>& log) {
    Completion landed;
    a.Start(landed.Callback());
    co_await landed;
    log.push_back("went on");
}

struct CompletionStopped : ::testing::TestWithParam<StoppedWait> {};

TEST_P(CompletionStopped, LateCallbackTouchesNothingOfTheStoppedSequence) {
    Operation a, b;
    std::vector<std::string> log;
    {
        TestWorld world;
        auto handle = world.scene->Sequences().Start(GetParam().body(a, b, log));
        world.Frame();
        ASSERT_TRUE(handle.IsRunning());
        handle.Stop();
        a.Finish();
        b.Finish();
        world.Frames(2);
        a.Finish();
    }
    // Once the whole scene is gone, too.
    a.Finish();
    b.Finish();
    EXPECT_TRUE(log.empty());
}

TEST_P(CompletionStopped, CallbackNeverCalledLeavesNothingBehind) {
    Operation a, b;
    std::vector<std::string> log;
    {
        TestWorld world;
        world.scene->Sequences().Start(GetParam().body(a, b, log));
        world.Frame();
    }  // the scene goes with the sequence still waiting
    a.onComplete = nullptr;
    b.onComplete = nullptr;
    EXPECT_TRUE(log.empty());  // and LeakSanitizer finds the frame freed
}

INSTANTIATE_TEST_SUITE_P(EachWait, CompletionStopped,
                         ::testing::Values(StoppedWait{"OneCompletion", AwaitOne},
                                           StoppedWait{"AllOfTwo", AwaitAll},
                                           StoppedWait{"InsideAnInnerSequence", AwaitInInner},
                                           StoppedWait{"CompletionObject", AwaitCompletionObject}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
