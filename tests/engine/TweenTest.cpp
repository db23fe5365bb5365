/*
 * Checks the tween manager update by update: when a tween first steps, reads its start, writes,
 * completes, loops, is killed or falls silent because its target died. The fixture numbers the
 * updates from 1, and a tween made before the first Step belongs to update 1 and moves from update
 * 2 on. That is why step counts read 1 + n: one update that passes it by, then n frames of 1/60 s.
 * Value records the reads and writes a tween makes, so tests can check the exact update and not
 * just the final value. The later tests change the manager from inside its own callbacks and
 * destructors.
 */
#include "engine/Tween.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Ease.h"
#include "engine/Math.h"

namespace engine {
namespace {

constexpr float kFrame = 1.f / 60.f;

// Counts Update calls so a test can say in which one something happened: update 0 is the frame
// in which the test built its tweens.
class TweenTest : public ::testing::Test {
protected:
    void SetUp() override {
        // BeginFrame after Init opens the first frame, so tweens built in the test body count as
        // made in the frame of the first Update.
        tweens.Init();
        tweens.BeginFrame();
    }
    // The test body's locals are gone by now, though leftover tweens may still refer to them. Init
    // drops those tweens before anything can step them again.
    void TearDown() override { tweens.Init(); }

    TweenManager tweens;

    // As the frame loop does: a frame's Update, then the next frame begins, so what the test
    // makes between steps belongs to the frame of the next Update.
    void Step(int count = 1) {
        for (int i = 0; i < count; ++i) {
            tweens.Update(kFrame);
            // Raised after Update returns, so a callback running inside the first Update gets 1
            // from Now().
            ++m_update;
            tweens.BeginFrame();
        }
    }
    // The update now running, or the next one when called between updates.
    int Now() const { return m_update + 1; }

    // A float the tweens drive, with a record of every write.
    struct Value {
        float value = 0;
        // Counts getter calls. A tween should read its start once, however often it loops.
        int reads = 0;
        std::vector<std::pair<int, float>> writes;  // (update, value)
    };
    // The closures keep a reference to v, so v must live as long as the tween may step. The
    // manager owns the returned tween; the reference serves for chaining.
    Tween& FloatTo(Value& v, float end, float duration) {
        return tweens.To<float>(
            [&v] {
                ++v.reads;
                return v.value;
            },
            [this, &v](float x) {
                v.value = x;
                v.writes.emplace_back(Now(), x);
            },
            end, duration);
    }

    int m_update = 0;
};

// ---- timing

struct CreationCase {
    const char* name;
    bool insideCallback;
};
void PrintTo(const CreationCase& c, std::ostream* os) {
    *os << c.name;
}

class TweenCreationTest : public TweenTest, public ::testing::WithParamInterface<CreationCase> {};

TEST_P(TweenCreationTest, LandsInTheThirtiethUpdateAfterTheOneItWasCreatedIn) {
    Value v, trigger;
    int createdIn = -1;
    int completedIn = -1;
    const Tween* made = nullptr;
    auto create = [&] {
        createdIn = Now();
        Tween& t = FloatTo(v, 1.f, 0.5f).SetEase(Ease::Linear).OnComplete([&] {
            completedIn = Now();
            // Goes through made because t is local to create and is gone by the time this callback
            // runs. made is set before any update can complete the tween.
            EXPECT_FLOAT_EQ(made->Elapsed(), 0.5f);
        });
        made = &t;
        EXPECT_FLOAT_EQ(t.Duration(), 0.5f);
    };
    if (GetParam().insideCallback) {
        // A short tween's completion runs create in the middle of an Update. The new tween must
        // sit out that update, just as one made between updates does.
        FloatTo(trigger, 1.f, 0.1f).OnComplete(create);
        while (createdIn < 0)
            Step();
    } else {
        create();
        EXPECT_EQ(tweens.ActiveCount(), 1);  // waiting for its first step still counts
    }
    // Stops one step short of the end. Made in update 1, the tween has stepped in updates 2 to 30,
    // which is 29 of its 30 frames, so update 31 must finish it.
    while (m_update < createdIn + 29)
        Step();
    EXPECT_EQ(completedIn, -1);
    EXPECT_LT(v.value, 1.f);
    EXPECT_EQ(tweens.ActiveCount(), 1);
    Step();
    EXPECT_EQ(completedIn, createdIn + 30);
    EXPECT_EQ(v.value, 1.f);
    // One write for each step. The same count after five more updates shows that a finished tween
    // writes no more.
    ASSERT_EQ(v.writes.size(), 30u);
    EXPECT_EQ(v.writes.front().first, createdIn + 1);
    EXPECT_EQ(tweens.ActiveCount(), 0);
    Step(5);
    EXPECT_EQ(v.writes.size(), 30u);
}

INSTANTIATE_TEST_SUITE_P(Tween, TweenCreationTest,
                         ::testing::Values(CreationCase{"ByGameCode", false},
                                           CreationCase{"InsideACallback", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TweenTest, ReadsTheStartAfterTheDelayThenRunsItsDuration) {
    Value v;
    v.value = 2.f;
    int completedIn = -1;
    FloatTo(v, 10.f, 0.2f).SetDelay(0.1f).SetEase(Ease::Linear).OnComplete([&] {
        completedIn = Now();
    });
    // The 0.1 s delay is six frames. Updates 2 to 6 make five of them, so the value changed here
    // is still unread after the next two updates.
    Step(4);
    v.value = 5.f;  // moved by someone else while the tween waits
    Step(2);
    EXPECT_EQ(v.reads, 0);
    Step(1);  // 0.1 s after its first step
    EXPECT_EQ(v.reads, 1);
    EXPECT_EQ(v.value, 5.f);
    Step(1);
    // One frame of the twelve in 0.2 s, over the distance from 5 to 10. Had the start been read at
    // creation, the distance would be 8.
    EXPECT_FLOAT_EQ(v.value, 5.f + 5.f / 12.f);
    Step(10);
    EXPECT_EQ(completedIn, -1);
    Step(1);
    // One update passed over, six frames of delay, twelve of movement: update 19.
    EXPECT_EQ(completedIn, 1 + 6 + 12);
    EXPECT_EQ(v.value, 10.f);
    EXPECT_EQ(v.reads, 1);
}

// Three 0.1 s frames add up to a hair under 0.3 s in float; the tween must still land on the
// third, in a timeline too.
TEST_F(TweenTest, FrameTimesJustShortOfTheDurationStillComplete) {
    Value alone, nested;
    int aloneIn = -1, nestedIn = -1;
    FloatTo(alone, 1.f, 0.3f).OnComplete([&] { aloneIn = Now(); });
    tweens.CreateTimeline().AppendInterval(0.2f).Append(
        FloatTo(nested, 1.f, 0.1f).OnComplete([&] { nestedIn = Now(); }));
    // Calls Update directly because Step is fixed to 1/60 s. Five updates are one idle, three that
    // count and one spare, in which a tween that missed its landing would show up late.
    for (int i = 0; i < 5; ++i) {
        tweens.Update(0.1f);
        ++m_update;
    }
    EXPECT_EQ(aloneIn, 1 + 3);
    EXPECT_EQ(nestedIn, 1 + 3);
}

TEST_F(TweenTest, ZeroDurationLandsOnItsFirstStep) {
    Value v;
    int completedIn = -1;
    // Even with no duration the end is not written on creation. Made in update 1, the tween lands
    // in update 2.
    FloatTo(v, 3.f, 0.f).OnComplete([&] { completedIn = Now(); });
    Step(2);
    EXPECT_EQ(completedIn, 2);
    EXPECT_EQ(v.value, 3.f);
}

TEST_F(TweenTest, EveryValueTypeLandsExactlyOnItsEnd) {
    Vec2 position;
    Vec3 scale = Vec3::One();
    Color tint = Color::White();
    tweens.To<Vec2>([&] { return position; }, [&](Vec2 p) { position = p; }, {0.3f, -7.1f}, 0.2f)
        .SetEase(Ease::Linear);
    tweens.To<Vec3>([&] { return scale; }, [&](Vec3 s) { scale = s; }, {0.1f, 0.7f, 1.3f}, 0.2f)
        .SetEase(Ease::OutBack);
    tweens
        .To<Color>([&] { return tint; }, [&](Color c) { tint = c; }, Color::Rgba8(17, 200, 33, 90),
                   0.2f)
        .SetEase(Ease::OutElastic);
    // Six of twelve frames, so the linear position is halfway. The other two curves are not linear
    // and are compared only at the end.
    Step(7);
    EXPECT_FLOAT_EQ(position.x, 0.3f * 0.5f);
    EXPECT_FLOAT_EQ(position.y, -7.1f * 0.5f);
    Step(6);
    EXPECT_EQ(position, (Vec2{0.3f, -7.1f}));
    EXPECT_EQ(scale, (Vec3{0.1f, 0.7f, 1.3f}));
    EXPECT_EQ(tint, Color::Rgba8(17, 200, 33, 90));
}

TEST_F(TweenTest, UsesTheDefaultEaseUnlessTold) {
    Value plain, told;
    FloatTo(plain, 1.f, 0.5f);
    FloatTo(told, 1.f, 0.5f).SetEase(Ease::InQuad);
    // Fifteen of thirty frames, so t is 0.5: the default gives 1 - 0.5 * 0.5 = 0.75 and InQuad
    // gives 0.5 * 0.5 = 0.25.
    Step(16);
    EXPECT_FLOAT_EQ(plain.value, 0.75f);  // OutQuad
    EXPECT_FLOAT_EQ(told.value, 0.25f);

    // Init also sets the default ease. SetUp passed none, which gave OutQuad above.
    tweens.Init(Ease::Linear);
    Value linear;
    FloatTo(linear, 1.f, 0.5f);
    Step(16);
    EXPECT_FLOAT_EQ(linear.value, 0.5f);
}

// ---- easing

TEST(EaseTest, EveryCurveStartsAtZeroAndEndsAtOne) {
    // Relies on Linear being the first enumerator and OutElastic the last, without gaps. A curve
    // added after OutElastic would not be covered.
    for (int e = static_cast<int>(Ease::Linear); e <= static_cast<int>(Ease::OutElastic); ++e) {
        const auto ease = static_cast<Ease>(e);
        EXPECT_EQ(Evaluate(ease, 0.f), 0.f) << e;
        EXPECT_EQ(Evaluate(ease, 1.f), 1.f) << e;
        // Time outside 0 to 1 is held at the ends, so a frame that overshoots cannot push a value
        // past its target.
        EXPECT_EQ(Evaluate(ease, -0.5f), 0.f) << e;
        EXPECT_EQ(Evaluate(ease, 1.5f), 1.f) << e;
    }
}

TEST(EaseTest, MidValuesFollowTheCurves) {
    struct Case {
        Ease ease;
        float t;
        float expected;
    };
    // The in-out curves use one point in each half. InOutQuad at 0.25 is 2 * 0.0625 = 0.125 and at
    // 0.75 is 1 - 0.125 = 0.875. The Back and Elastic values leave the range 0 to 1 on purpose.
    const Case cases[] = {
        {Ease::Linear, 0.3f, 0.3f},           {Ease::InQuad, 0.5f, 0.25f},
        {Ease::OutQuad, 0.5f, 0.75f},         {Ease::InOutQuad, 0.25f, 0.125f},
        {Ease::InOutQuad, 0.75f, 0.875f},     {Ease::OutCubic, 0.5f, 0.875f},
        {Ease::InOutCubic, 0.25f, 0.0625f},   {Ease::InQuint, 0.5f, 0.03125f},
        {Ease::InOutQuint, 0.75f, 0.984375f}, {Ease::InBack, 0.5f, -0.0876975f},
        {Ease::OutBack, 0.5f, 1.0876975f},    {Ease::InOutBack, 0.25f, -0.0996818f},
        {Ease::OutElastic, 0.5f, 1.015625f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(Evaluate(c.ease, c.t), c.expected, 1e-5f) << static_cast<int>(c.ease);
}

// ---- timelines

TEST_F(TweenTest, TimelineStartsInsertsAndRunsCallbacksOnTheirFrames) {
    Value v;
    std::vector<std::pair<std::string, int>> events;
    tweens.CreateTimeline()
        .InsertCallback(0.f, [&] { events.emplace_back("at 0", Now()); })
        .Insert(0.3f, FloatTo(v, 1.f, 0.2f).SetEase(Ease::Linear))
        .InsertCallback(0.5f, [&] { events.emplace_back("at 0.5", Now()); })
        .OnComplete([&] { events.emplace_back("done", Now()); });
    EXPECT_EQ(tweens.ActiveCount(), 1);  // the inserted tween now belongs to the timeline

    // Seventeen frames come to about 0.283 s, just before the insert at 0.3 s, so the nested tween
    // must not have read its start yet. The next update makes eighteen frames and starts it.
    Step(1 + 17);
    EXPECT_EQ(v.reads, 0);
    EXPECT_TRUE(v.writes.empty());
    Step(1);
    EXPECT_EQ(v.reads, 1);
    EXPECT_EQ(v.writes.front().first, 1 + 18);
    Step(11);
    EXPECT_EQ(events.size(), 1u);
    Step(1);
    EXPECT_EQ(v.value, 1.f);
    // The callback at 0 waits for the first step, in update 2. The one at 0.5 shares update 31
    // with the completion and has to come before it.
    const std::vector<std::pair<std::string, int>> expected = {
        {"at 0", 2}, {"at 0.5", 1 + 30}, {"done", 1 + 30}};
    EXPECT_EQ(events, expected);
    EXPECT_EQ(tweens.ActiveCount(), 0);
}

TEST_F(TweenTest, TimelineAppendJoinAndIntervalLayOutInOrder) {
    Value a, b;
    std::vector<std::pair<std::string, int>> ends;
    Timeline& timeline = tweens.CreateTimeline();
    // Join starts b together with a, and the interval counts from the end of a, the last thing
    // appended. So b ends after 6 frames, a after 12, and the callback comes at 0.2 + 0.3 = 0.5 s.
    timeline.Append(FloatTo(a, 1.f, 0.2f).OnComplete([&] { ends.emplace_back("a", Now()); }))
        .Join(FloatTo(b, 1.f, 0.1f).OnComplete([&] { ends.emplace_back("b", Now()); }))
        .AppendInterval(0.3f)
        .AppendCallback([&] { ends.emplace_back("callback", Now()); });
    EXPECT_FLOAT_EQ(timeline.Duration(), 0.5f);
    Step(1 + 30);
    const std::vector<std::pair<std::string, int>> expected = {
        {"b", 1 + 6}, {"a", 1 + 12}, {"callback", 1 + 30}};
    EXPECT_EQ(ends, expected);
}

TEST_F(TweenTest, LoopingTimelineRewindsNestedTweensToTheirCapturedStarts) {
    Value a, b;
    int ticks = 0;
    bool completed = false;
    tweens.CreateTimeline()
        .Append(FloatTo(a, 1.f, 0.25f))
        .Append(FloatTo(b, 1.f, 0.25f))
        .InsertCallback(0.1f, [&] { ++ticks; })
        .SetLoops(-1)
        .OnComplete([&] { completed = true; });
    // Frame 29 of 30 in the first loop: a has finished its half, and b is nearly through its own.
    Step(1 + 29);
    EXPECT_EQ(a.value, 1.f);
    EXPECT_GT(b.value, 0.9f);
    Step(1);  // end of the first loop: both back where they began
    EXPECT_EQ(a.value, 0.f);
    EXPECT_EQ(b.value, 0.f);
    b.value = 7.f;  // the restart must not read this
    // A quarter second into the second loop, a is at its end and b is just starting. b shows its
    // captured 0 again, not the 7 written from outside.
    Step(15);
    EXPECT_EQ(a.value, 1.f);
    EXPECT_EQ(b.value, 0.f);
    EXPECT_EQ(a.reads, 1);
    EXPECT_EQ(b.reads, 1);
    EXPECT_EQ(ticks, 2);
    // 300 frames are 5 s, ten more loops of 0.5 s, which adds ten ticks to the two already
    // counted.
    Step(300);
    EXPECT_EQ(ticks, 12);
    EXPECT_FALSE(completed);
}

// ---- loops

TEST_F(TweenTest, EndlessLoopRestartsFromItsStartAndNeverCompletes) {
    Value v;
    v.value = 2.f;
    bool completed = false;
    FloatTo(v, 4.f, 0.5f).SetEase(Ease::Linear).SetLoops(-1).OnComplete([&] { completed = true; });
    Step(1 + 29);
    EXPECT_FLOAT_EQ(v.value, 2.f + 2.f * 29.f / 30.f);
    // The frame that closes a loop shows the start again and not the end value 4, so the value
    // goes from just under 4 straight to 2.
    Step(1);
    EXPECT_EQ(v.value, 2.f);
    Step(1);
    EXPECT_FLOAT_EQ(v.value, 2.f + 2.f / 30.f);
    Step(600);
    EXPECT_FALSE(completed);
    EXPECT_EQ(v.reads, 1);
    EXPECT_EQ(tweens.ActiveCount(), 1);
}

TEST_F(TweenTest, CountedLoopsCompleteOnceAfterTheLast) {
    Value v;
    std::vector<int> completions;
    FloatTo(v, 1.f, 0.2f).SetLoops(3).OnComplete([&] { completions.push_back(Now()); });
    // Three loops of 12 frames need 36, and this stops at 35. The last loop stays on its end
    // instead of rewinding.
    Step(1 + 35);
    EXPECT_TRUE(completions.empty());
    Step(1);
    EXPECT_EQ(completions, std::vector<int>{1 + 36});
    EXPECT_EQ(v.value, 1.f);
}

// ---- killing

TEST_F(TweenTest, KillByIdStopsWhereItStands) {
    Value fadeA, fadeB, move;
    int callbacks = 0;
    FloatTo(fadeA, 1.f, 0.5f).SetId("fade").OnComplete([&] { ++callbacks; });
    FloatTo(fadeB, 1.f, 0.5f).SetId("fade").OnComplete([&] { ++callbacks; });
    FloatTo(move, 1.f, 0.5f).SetId("move").OnComplete([&] { ++callbacks; });
    Step(1 + 15);
    const float midA = fadeA.value;
    EXPECT_GT(midA, 0.f);
    EXPECT_LT(midA, 1.f);

    // Kill answers how many tweens it stopped, so a second call with the same id finds none.
    EXPECT_EQ(tweens.Kill("fade"), 2);
    EXPECT_EQ(tweens.Kill("fade"), 0);
    EXPECT_FALSE(tweens.IsTweening("fade"));
    EXPECT_TRUE(tweens.IsTweening("move"));
    EXPECT_EQ(tweens.ActiveCount(), 1);
    Step(30);
    EXPECT_EQ(fadeA.value, midA);
    // Both fades started together with the same length and ease, so they were stopped at the same
    // value.
    EXPECT_EQ(fadeB.value, midA);
    EXPECT_EQ(move.value, 1.f);
    EXPECT_EQ(callbacks, 1);
}

TEST_F(TweenTest, KillReachesTweensNestedInTimelines) {
    Value inner, outer;
    bool timelineDone = false;
    tweens.CreateTimeline()
        .Append(FloatTo(inner, 1.f, 0.2f).SetId("inner"))
        .Join(FloatTo(outer, 1.f, 0.2f))
        .OnComplete([&] { timelineDone = true; });
    Step(1 + 6);
    EXPECT_TRUE(tweens.IsTweening("inner"));
    const float mid = inner.value;
    EXPECT_EQ(tweens.Kill("inner"), 1);
    // Killing a nested tween leaves its place in the timeline: outer runs its remaining 6 of 12
    // frames, and the timeline still completes.
    Step(6);
    EXPECT_EQ(inner.value, mid);
    EXPECT_EQ(outer.value, 1.f);
    EXPECT_TRUE(timelineDone);
}

TEST_F(TweenTest, KillByTargetMatchesThePointerTheLifeHolds) {
    int piece = 0;
    // A node hands out a token's life aliased to itself.
    auto token = std::make_shared<int>(0);
    // The aliasing constructor shares token's lifetime but points at piece. Kill must compare that
    // stored pointer, as &piece is what callers know, and nobody owns it directly.
    const Life life = std::shared_ptr<void>(token, &piece);
    auto other = std::make_shared<float>(0.f);
    Value a, b, c;
    FloatTo(a, 1.f, 0.5f).SetTarget(life);
    tweens.CreateTimeline().Append(FloatTo(b, 1.f, 0.5f).SetTarget(life));
    FloatTo(c, 1.f, 0.5f).SetTarget(other);
    Step(1 + 3);
    // Counts the free tween and the one nested in the timeline, both bound to the same life.
    EXPECT_EQ(tweens.Kill(&piece), 2);
    EXPECT_EQ(tweens.Kill(other.get()), 1);
    EXPECT_EQ(tweens.ActiveCount(), 1);  // the timeline itself has no target
}

TEST_F(TweenTest, KillAllStopsEverythingWithoutCallbacks) {
    Value v;
    int callbacks = 0;
    FloatTo(v, 1.f, 0.2f).OnComplete([&] { ++callbacks; });
    tweens.CreateTimeline().AppendInterval(0.1f).AppendCallback([&] { ++callbacks; });
    // Three frames in, neither the 0.1 s callback nor the 0.2 s tween is due, so any callback
    // counted later would come from something KillAll had missed.
    Step(1 + 3);
    tweens.KillAll();
    EXPECT_EQ(tweens.ActiveCount(), 0);
    Step(20);
    EXPECT_EQ(callbacks, 0);
}

// ---- dead targets

TEST_F(TweenTest, DeadTargetSilencesSetterAndCallback) {
    auto target = std::make_shared<int>(0);
    Value v;
    bool completed = false;
    FloatTo(v, 1.f, 0.5f).SetTarget(target).OnComplete([&] { completed = true; });
    Step(1 + 10);
    const size_t writes = v.writes.size();
    target.reset();
    // The count must drop as soon as the target dies, without waiting for an Update to clear the
    // tween away.
    EXPECT_EQ(tweens.ActiveCount(), 0);
    Step(40);
    EXPECT_EQ(v.writes.size(), writes);
    EXPECT_FALSE(completed);
}

TEST_F(TweenTest, DeadTargetDuringTheDelayNeverReadsTheStart) {
    auto target = std::make_shared<int>(0);
    Value v;
    FloatTo(v, 1.f, 0.2f).SetDelay(0.2f).SetTarget(target);
    Step(1 + 5);
    // Five frames into a delay of twelve. From here not even the getter may run, since it might
    // reach into the dead target.
    target.reset();
    Step(40);
    EXPECT_EQ(v.reads, 0);
    EXPECT_TRUE(v.writes.empty());
}

TEST_F(TweenTest, DeadTimelineTargetSilencesItsCallbacks) {
    auto target = std::make_shared<int>(0);
    std::vector<std::string> ran;
    bool completed = false;
    tweens.CreateTimeline()
        .InsertCallback(0.1f, [&] { ran.push_back("first"); })
        .InsertCallback(0.2f,
                        [&] {
                            ran.push_back("last words");
                            // This was the last owning pointer, so the timeline must not keep its
                            // target alive. The next callback is due at the same 0.2 s and must
                            // already be silent, so the target has to be checked before each
                            // callback.
                            target.reset();
                        })
        .InsertCallback(0.2f, [&] { ran.push_back("same frame"); })
        .InsertCallback(0.3f, [&] { ran.push_back("later"); })
        .SetTarget(target)
        .OnComplete([&] { completed = true; });
    Step(1 + 30);
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "last words"}));
    EXPECT_FALSE(completed);
}

TEST_F(TweenTest, DeadNestedTargetLeavesTheTimelineRunning) {
    auto target = std::make_shared<int>(0);
    Value bound, free;
    bool completed = false;
    tweens.CreateTimeline()
        .Append(FloatTo(bound, 1.f, 0.3f).SetTarget(target))
        .Join(FloatTo(free, 1.f, 0.3f))
        .OnComplete([&] { completed = true; });
    Step(1 + 5);
    target.reset();
    const size_t writes = bound.writes.size();
    // Five frames plus these thirteen make the 18 of 0.3 s. The timeline has no target of its own,
    // so it finishes with the surviving tween.
    Step(13);
    EXPECT_EQ(bound.writes.size(), writes);
    EXPECT_EQ(free.value, 1.f);
    EXPECT_TRUE(completed);
}

TEST_F(TweenTest, TargetKilledByAnEarlierCallbackSilencesLaterTweensInTheSameUpdate) {
    auto target = std::make_shared<int>(0);
    Value first, second;
    FloatTo(first, 1.f, 0.2f).OnComplete([&] { target.reset(); });
    FloatTo(second, 1.f, 0.4f).SetTarget(target);
    // Stops one frame before first completes. In the next update its callback kills the target
    // before second, made later, takes its turn, so second may not write even once more.
    Step(1 + 11);
    const size_t writes = second.writes.size();
    Step(1);
    EXPECT_EQ(second.writes.size(), writes);
}

TEST_F(TweenTest, TargetDyingInTheFinalSetterSkipsTheCallback) {
    auto target = std::make_shared<int>(0);
    bool completed = false;
    tweens
        .To<float>([] { return 0.f; },
                   [&](float x) {
                       // Relies on the last write being exactly the end value. The target dies
                       // between that write and the completion callback, so it has to be checked
                       // again there.
                       if (x == 1.f) target.reset();
                   },
                   1.f, 0.1f)
        .SetTarget(target)
        .OnComplete([&] { completed = true; });
    Step(1 + 6);
    EXPECT_EQ(target, nullptr);
    EXPECT_FALSE(completed);
}

TEST_F(TweenTest, EmptyLifeLeavesATweenUnbound) {
    Value v;
    // An empty Life means no target. Treating it like a dead one would silence the tween from the
    // start.
    FloatTo(v, 1.f, 0.1f).SetTarget(Life{});
    Step(1 + 6);
    EXPECT_EQ(v.value, 1.f);
}

// ---- shakes

struct ShakeRun {
    std::vector<Vec3> positions;
    // Counted from the update in which the shake was made; -1 if it never completed.
    int completedIn = -1;
};

class ShakeTest : public TweenTest {
protected:
    ShakeRun Run(uint32_t seed, Vec3 start, Vec3 strength, bool fadeOut = true) {
        tweens.SeedRandom(seed);
        ShakeRun run;
        // A decoy that differs from every start used here. A shake that read its position on
        // creation would stay around -50 and fail the checks.
        Vec3 position{-50, -50, -50};
        tweens
            .Shake([&] { return position; },
                   [&](Vec3 p) {
                       position = p;
                       run.positions.push_back(p);
                   },
                   0.5f, strength, 10, 90, fadeOut)
            .OnComplete([&] { run.completedIn = Now(); });
        position = start;  // read when the shake starts, not when it is made
        const int first = Now();
        // The closures refer to locals of Run, so the shake must be over before Run returns. It
        // needs 30 frames and gets 40.
        Step(1 + 40);
        // Makes runs comparable: a second Run in the same test begins at a higher update number
        // but still reports 30.
        if (run.completedIn >= 0) run.completedIn -= first;
        return run;
    }
};

TEST_F(ShakeTest, StaysWithinTheStrengthAndEndsOnTheStart) {
    // The zeros matter: an axis without strength must stay still, within the small tolerance.
    const Vec3 strengths[] = {{2, 1, 0}, {0.5f, 0.5f, 3}, {4, 0, 0}};
    const Vec3 start{3, 4, 1};
    for (const Vec3& strength : strengths) {
        const ShakeRun run = Run(11, start, strength);
        ASSERT_EQ(run.positions.size(), 30u);
        EXPECT_EQ(run.completedIn, 30);
        EXPECT_EQ(run.positions.back(), start);
        float widest = 0;
        for (const Vec3& p : run.positions) {
            const Vec3 d = p - start;
            EXPECT_LE(std::abs(d.x), strength.x + 1e-5f);
            EXPECT_LE(std::abs(d.y), strength.y + 1e-5f);
            EXPECT_LE(std::abs(d.z), strength.z + 1e-5f);
            widest = std::max(widest, d.Magnitude());
        }
        // The limits above would also hold for a shake that never moved, so this asks for a
        // visible swing.
        EXPECT_GT(widest, 0.3f * strength.Magnitude());
    }
}

TEST_F(ShakeTest, FadesOutTowardsTheEnd) {
    const ShakeRun run = Run(5, {}, {1, 1, 0});
    float early = 0, late = 0;
    // The first and last ten of the 30 writes. The last write is the return to the start, so the
    // late group includes a zero.
    for (size_t i = 0; i < 10; ++i)
        early = std::max(early, run.positions[i].Magnitude());
    for (size_t i = 20; i < 30; ++i)
        late = std::max(late, run.positions[i].Magnitude());
    EXPECT_GT(early, 0.6f);
    EXPECT_LT(late, 0.5f);
}

TEST_F(ShakeTest, SameSeedShakesTheSameWay) {
    const ShakeRun a = Run(42, {}, {1, 1, 0});
    // Run seeds again before each shake, so the numbers drawn by the first run must not influence
    // this one.
    const ShakeRun b = Run(42, {}, {1, 1, 0});
    const ShakeRun c = Run(43, {}, {1, 1, 0});
    EXPECT_EQ(a.positions, b.positions);
    EXPECT_NE(a.positions, c.positions);
}

// ---- changing the tweens from their own callbacks

TEST_F(TweenTest, CallbacksRunInCreationOrderAndMayKillOrCreateTweens) {
    Value v[4];
    std::vector<int> order;
    int lateCompletedIn = -1;
    FloatTo(v[0], 1.f, 0.2f).SetId("t0").OnComplete([&] { order.push_back(0); });
    FloatTo(v[1], 1.f, 0.2f).SetId("t1").OnComplete([&] {
        order.push_back(1);
        EXPECT_EQ(tweens.Kill("t0"), 0);  // already done this update
        EXPECT_EQ(tweens.Kill("t1"), 0);  // itself, finishing
        // Stops a tween that is due to finish later in this very update, so its callback must not
        // run and 3 must be missing from order.
        EXPECT_EQ(tweens.Kill("t3"), 1);  // later in the list, same update
        // Made in update 13, so its twelve frames end in update 25. It drives the same value as
        // the tween just killed and must reach 5, not 1.
        FloatTo(v[3], 5.f, 0.2f).OnComplete([&] { lateCompletedIn = Now(); });
        tweens.CreateTimeline().Append(FloatTo(v[2], 9.f, 0.1f).SetId("nested"));
    });
    FloatTo(v[2], 1.f, 0.2f).OnComplete([&] { order.push_back(2); });
    FloatTo(v[3], 1.f, 0.2f).SetId("t3").OnComplete([&] { order.push_back(3); });
    Step(1 + 12);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(tweens.IsTweening("nested"));
    Step(12);
    EXPECT_EQ(lateCompletedIn, 1 + 12 + 12);
    EXPECT_EQ(v[3].value, 5.f);
    EXPECT_EQ(v[2].value, 9.f);
}

TEST_F(TweenTest, InitAndKillAllInsideCallbacksAreSafe) {
    Value v[3];
    int survivorCompletedIn = -1;
    bool laterRan = false;
    FloatTo(v[0], 1.f, 0.1f).OnComplete([&] {
        // Empties the manager while its Update is still going through the tweens, and then adds a
        // new one. The second tween, due in this same update, must not run its callback.
        tweens.KillAll();
        tweens.Init();
        FloatTo(v[2], 1.f, 0.1f).OnComplete([&] { survivorCompletedIn = Now(); });
    });
    FloatTo(v[1], 1.f, 0.1f).OnComplete([&] { laterRan = true; });
    Step(1 + 6);
    EXPECT_FALSE(laterRan);
    // The one left is the survivor. It sat out the update it was made in and finishes six frames
    // later.
    EXPECT_EQ(tweens.ActiveCount(), 1);
    Step(6);
    EXPECT_EQ(survivorCompletedIn, 1 + 6 + 6);
}

TEST_F(TweenTest, TimelineCallbackMayKillItsOwnTimeline) {
    int ran = 0;
    tweens.CreateTimeline()
        .SetId("seq")
        .InsertCallback(0.1f,
                        [&] {
                            ++ran;
                            // The next callback is due at the same time, so the timeline must
                            // notice its own death between two callbacks of one update.
                            tweens.Kill("seq");
                        })
        .InsertCallback(0.1f, [&] { ++ran; })
        .AppendInterval(0.2f);
    Step(1 + 30);
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(tweens.ActiveCount(), 0);
}

// A capture whose destruction calls back into the manager, as a node's destructor might.
TEST_F(TweenTest, CapturesFreedByUpdateMayCallBackIn) {
    struct Guard {
        std::function<void()> onDestroy;
        ~Guard() { onDestroy(); }
    };
    Value v, spare;
    auto guard = std::make_shared<Guard>();
    // Runs when the last copy of the guard goes. KillAll comes before the new tween, so spare must
    // not be swept away with the ones being freed.
    guard->onDestroy = [&] {
        tweens.Kill("anything");
        tweens.KillAll();
        FloatTo(spare, 1.f, 0.1f);
    };
    FloatTo(v, 1.f, 0.1f).OnComplete([guard] {});
    FloatTo(v, 1.f, 0.1f).OnComplete([guard] {});
    // Leaves the two callbacks as the only holders, so the destructor runs when Update frees the
    // finished tweens.
    guard.reset();
    Step(1 + 6);
    EXPECT_EQ(tweens.ActiveCount(), 1);  // the spare, made while the finished ones were freed
    Step(6);
    EXPECT_EQ(spare.value, 1.f);
}

}  // namespace
}  // namespace engine
