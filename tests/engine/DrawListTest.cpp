/*
 * Checks how two frames' lists of drawing operations are compared to find the areas of the output
 * that must be drawn again. The helpers build operations with their bounds worked out,
 * ChangedAreas compares a before and an after list, and the tests ask which places the result
 * covers and which it leaves alone. Bounds are stored in the operation, so whoever changes its
 * geometry must call Bound again before comparing.
 */
#include "engine/DrawList.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using engine::DrawOp;
using engine::PixelRect;
using Kind = DrawOp::Kind;

constexpr engine::Vec2Int kOutput{400, 600};

DrawOp Op(Kind kind, float x, float y, float w, float h, uint64_t texture = 1) {
    DrawOp op;
    op.kind = kind;
    op.texture = kind == Kind::Fill ? 0 : texture;
    op.src = {0, 0, static_cast<int>(w), static_cast<int>(h)};
    op.dst = {x, y, w, h};
    // Bound comes last because it works from the fields above. Tests that set an angle, pivot or
    // corners afterwards call it once more.
    op.Bound(kOutput);
    return op;
}
DrawOp Copy(int x, int y, int w, int h, uint64_t texture = 1) {
    return Op(Kind::Copy, static_cast<float>(x), static_cast<float>(y), static_cast<float>(w),
              static_cast<float>(h), texture);
}

std::vector<PixelRect> Changed(const std::vector<DrawOp>& before,
                               const std::vector<DrawOp>& after) {
    return engine::ChangedAreas(before, after, kOutput);
}

// Asks for one area that holds all of the rectangle, which suits what must be redrawn. Meets is
// true at the slightest overlap, which suits what must be left alone.
bool Covered(const std::vector<PixelRect>& areas, const PixelRect& r) {
    for (const PixelRect& a : areas)
        if (a.Contains(r)) return true;
    return false;
}
bool Meets(const std::vector<PixelRect>& areas, const PixelRect& r) {
    for (const PixelRect& a : areas)
        if (a.Intersects(r)) return true;
    return false;
}

// A backdrop over the whole output and three cells on it.
std::vector<DrawOp> Board() {
    return {Copy(0, 0, 400, 600, 1), Copy(20, 20, 40, 40, 2), Copy(200, 300, 40, 40, 3),
            Copy(340, 540, 40, 40, 4)};
}

TEST(DrawListTest, AFrameLikeTheLastDrawsNothing) {
    EXPECT_TRUE(Changed(Board(), Board()).empty());
}

TEST(DrawListTest, WhatMovedIsDrawnWhereItWasAndWhereItIs) {
    std::vector<DrawOp> after = Board();
    after[2] = Copy(210, 320, 40, 40, 3);
    const std::vector<PixelRect> areas = Changed(Board(), after);
    EXPECT_TRUE(Covered(areas, Board()[2].bounds));
    EXPECT_TRUE(Covered(areas, after[2].bounds));
    EXPECT_FALSE(Meets(areas, after[1].bounds));
    EXPECT_FALSE(Meets(areas, after[3].bounds));

    // A new tint or texture is a change in place.
    for (int what = 0; what < 2; ++what) {
        after = Board();
        // Tint and texture do not move anything, so the bounds stay valid without another Bound.
        if (what == 0) after[1].a = 128;
        if (what == 1) after[1].texture = 9;
        EXPECT_EQ(Changed(Board(), after), std::vector<PixelRect>{after[1].bounds}) << what;
    }
}

TEST(DrawListTest, AnOperationAddedOrTakenAwayDrawsOnlyItsOwnPlace) {
    std::vector<DrawOp> more = Board();
    const DrawOp added = Copy(100, 100, 30, 30, 7);
    // The insertion shifts the later cells by one index. Comparing index by index would report
    // them too, but only the new operation's place is expected.
    more.insert(more.begin() + 2, added);
    EXPECT_EQ(Changed(Board(), more), std::vector<PixelRect>{added.bounds});
    EXPECT_EQ(Changed(more, Board()), std::vector<PixelRect>{added.bounds});
}

TEST(DrawListTest, OperationsThatChangeOrderAreDrawnAgain) {
    // The two overlap from 80 to 110 both ways, where the one drawn later ends on top, so swapping
    // them changes the picture though neither was altered.
    const DrawOp a = Copy(50, 50, 60, 60, 5), b = Copy(80, 80, 60, 60, 6);
    std::vector<DrawOp> before = Board(), after = Board();
    before.insert(before.begin() + 1, {a, b});
    after.insert(after.begin() + 1, {b, a});
    const std::vector<PixelRect> areas = Changed(before, after);
    EXPECT_TRUE(Meets(areas, a.bounds));
    EXPECT_TRUE(Meets(areas, b.bounds));
    EXPECT_FALSE(Meets(areas, Board()[2].bounds));
}

TEST(DrawListTest, AResampledCopyThatMeetsAChangeIsDrawnWhole) {
    for (Kind kind : {Kind::CopyScaled, Kind::CopyTurned}) {
        std::vector<DrawOp> before = Board();
        // Spans x 150.5 to 230.9 and y 280.3 to 310.5. The changed cell starts at 200, 300 and so
        // touches only its right end, yet its full bounds are expected back.
        DrawOp resampled = Op(kind, 150.5f, 280.3f, 80.4f, 30.2f, 8);
        resampled.angle = kind == Kind::CopyTurned ? 30.f : 0.f;
        resampled.Bound(kOutput);
        const DrawOp elsewhere = Op(kind, 300.5f, 20.5f, 50, 50, 9);
        before.push_back(resampled);
        before.push_back(elsewhere);
        std::vector<DrawOp> after = before;
        after[2] = Copy(205, 300, 40, 40, 3);  // under the resampled copy's right end
        const std::vector<PixelRect> areas = Changed(before, after);
        EXPECT_TRUE(Covered(areas, resampled.bounds)) << static_cast<int>(kind);
        EXPECT_FALSE(Meets(areas, elsewhere.bounds)) << static_cast<int>(kind);
    }
}

TEST(DrawListTest, ScatteredChangesBecomeAFewDisjointAreasAndMostOfTheOutputAllOfIt) {
    std::vector<DrawOp> before = Board(), after = Board();
    for (int i = 0; i < 40; ++i) {
        // The remainders scatter the squares but keep them inside: at most 379 + 12 = 391 across
        // and 579 + 12 = 591 down.
        const int x = (i * 97) % 380, y = (i * 151) % 580;
        before.push_back(Copy(x, y, 12, 12, 10));
        after.push_back(Copy(x, y, 12, 12, 11));
    }
    const std::vector<PixelRect> areas = Changed(before, after);
    // Forty changes may be joined into larger areas that take in unchanged pixels, as long as each
    // change lies whole within one of them.
    EXPECT_LE(areas.size(), 8u);
    for (size_t i = 0; i < areas.size(); ++i)
        for (size_t j = i + 1; j < areas.size(); ++j)
            EXPECT_FALSE(areas[i].Intersects(areas[j])) << i << " " << j;
    for (size_t i = Board().size(); i < after.size(); ++i)
        EXPECT_TRUE(Covered(areas, after[i].bounds)) << i;

    after = Board();
    after[0].texture = 12;  // a new backdrop
    const PixelRect all{0, 0, 400, 600};
    EXPECT_EQ(Changed(Board(), after), std::vector<PixelRect>{all});
}

TEST(DrawListTest, BoundsHoldEveryPixelTheRendererMayTouchWithinTheOutput) {
    struct Case {
        const char* name;
        DrawOp op;
        PixelRect bounds;
    };
    DrawOp turned = Op(Kind::CopyTurned, 100, 100, 40, 10);
    turned.angle = 90;
    // The pivot is the middle, at 120, 105 on the output. A quarter turn makes the 40 by 10 box
    // span 115 to 125 and 85 to 125; three pixels more on each side give {112, 82, 16, 46}.
    turned.pivot = {20, 5};
    turned.Bound(kOutput);
    // NaN has no integer value, so the bounds are expected to be empty.
    DrawOp nan = Op(Kind::Fill, NAN, 10, 10, 10);
    DrawOp quad = Op(Kind::Quad, 0, 0, 0, 0);
    quad.corners[0] = {10, 10}, quad.corners[1] = {30, 12}, quad.corners[2] = {28, 40},
    quad.corners[3] = {8, 38};
    quad.Bound(kOutput);
    DrawOp clear = Op(Kind::Clear, 0, 0, 0, 0);
    // The fill spans 10.5 to 40.5 across: rounded outwards to 10 and 41, then one pixel wider, it
    // runs from 9 to 42, a width of 33. The clear has an empty rectangle of its own, so its bounds
    // must come from its kind.
    const Case cases[] = {
        {"a copy, exactly", Copy(10, 20, 30, 40), {10, 20, 30, 40}},
        {"a fill, a pixel wider", Op(Kind::Fill, 10.5f, 20.25f, 30, 40), {9, 19, 33, 43}},
        {"cut by the output", Copy(-10, 590, 30, 40), {0, 590, 20, 10}},
        {"off the output", Copy(500, 20, 30, 40), {}},
        {"turned a quarter, upright", turned, {112, 82, 16, 46}},
        {"a quad's corners", quad, {7, 9, 24, 32}},
        {"not a number", nan, {}},
        {"a clear, everything", clear, {0, 0, 400, 600}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.op.bounds, c.bounds) << c.name;
}

}  // namespace
