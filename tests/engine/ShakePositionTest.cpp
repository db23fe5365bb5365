/*
 * Checks that position shakes on one node, however they overlap, give the node back exactly where
 * it rested. The tests place the node, start one or two shakes, step the world past the end of the
 * longer one and compare with ==, since a rest rebuilt by adding and subtracting offsets could be
 * off by a rounding error. The parameterised test varies when the second shake starts and which of
 * the two ends last.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/Node.h"
#include "engine/Tween.h"
#include "engine/Tweening.h"
#include "support/TestWorld.h"

namespace {

using engine::ShakePosition;
using engine::Vec3;

// A rest that no sum of offsets gives back by chance.
constexpr Vec3 kRest{0.3f, -1.7f, -10};

struct Overlap {
    const char* name;
    float firstSeconds;
    int secondAfterFrames;  // 0: both started in the same frame
    float secondSeconds;
};

void PrintTo(const Overlap& o, std::ostream* os) {
    *os << o.name;
}

class ShakePositionTest : public ::testing::Test {
protected:
    TestWorld world;
    // Declared after world, which must exist before the node can be added to its tree.
    engine::Node& node = world.Root().AddChild("Camera");
};

class OverlappingShakes : public ShakePositionTest,
                          public ::testing::WithParamInterface<Overlap> {};

TEST_P(OverlappingShakes, EndExactlyAtTheRest) {
    const Overlap o = GetParam();
    node.localPosition = kRest;
    ShakePosition(node, o.firstSeconds, {0.1f, 0.1f, 0}, 20, 0, true);
    float widest = 0;
    for (int i = 0; i < o.secondAfterFrames; ++i) {
        world.Frame();
        widest = std::max(widest, (node.localPosition - kRest).Magnitude());
    }
    // Unless both start in the same frame, the node is already displaced here. The second shake
    // must take over the first one's rest, not the position it finds.
    ShakePosition(node, o.secondSeconds, {0.13f, 0.13f, 0}, 30, 0, true);
    // Counted from the start of the second shake: with 0.5 and 0.1 seconds that is 30 frames, and
    // two to spare.
    const int frames = static_cast<int>(std::ceil(std::max(o.firstSeconds, o.secondSeconds) * 60));
    for (int i = 0; i < frames + 2; ++i) {
        world.Frame();
        const float off = (node.localPosition - kRest).Magnitude();
        widest = std::max(widest, off);
        // The two add up around the rest, never around where the other had moved it.
        EXPECT_LE(off, (0.1f + 0.13f) * std::sqrt(2.f) + 1e-5f);
    }
    // Without this a shake that never moved the node would pass every other check.
    EXPECT_GT(widest, 0.05f);
    EXPECT_EQ(node.localPosition, kRest);
    EXPECT_EQ(world.scene->Tweens().ActiveCount(), 0);
}

// A 0.3 second shake takes 18 frames, so starting the second after 17 puts it on the last stretch
// of the first.
INSTANTIATE_TEST_SUITE_P(Shakes, OverlappingShakes,
                         ::testing::Values(Overlap{"SameFrame", 0.3f, 0, 0.3f},
                                           Overlap{"SecondMidwayEndsLast", 0.3f, 7, 0.3f},
                                           Overlap{"SecondMidwayEndsFirst", 0.5f, 5, 0.1f},
                                           Overlap{"SecondJustAsFirstEnds", 0.3f, 17, 0.3f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ShakePositionTest, ANewShakeRestsWhereTheNodeWasLeftAfterTheLast) {
    node.localPosition = kRest;
    ShakePosition(node, 0.2f, {0.1f, 0.1f, 0});
    world.Frames(20);
    ASSERT_EQ(node.localPosition, kRest);
    const Vec3 moved{-2.1f, 4.05f, -10};
    // Moved while no shake runs, so this is the new rest; one remembered from the first shake
    // would pull the node back to kRest.
    node.localPosition = moved;
    ShakePosition(node, 0.2f, {0.1f, 0.1f, 0});
    ShakePosition(node, 0.3f, {0.1f, 0.1f, 0});
    world.Frames(25);
    EXPECT_EQ(node.localPosition, moved);
}

TEST_F(ShakePositionTest, AKilledShakeLeavesTheOtherToEndAtTheRest) {
    node.localPosition = kRest;
    ShakePosition(node, 0.4f, {0.1f, 0.1f, 0}).SetId("first");
    ShakePosition(node, 0.3f, {0.13f, 0.13f, 0});
    world.Frames(5);
    // Killed five frames in, the first shake must neither leave its offset on the node nor take
    // the shared rest away from the second, which ends at frame 18 of the 25.
    EXPECT_EQ(world.scene->Tweens().Kill("first"), 1);
    world.Frames(20);
    EXPECT_EQ(node.localPosition, kRest);
}

}  // namespace
