// Where a finger lands in the booster row: each "+" takes a fingertip around itself, over its own
// button, and never a neighbour's press.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <string_view>

#include "app/WindowGeometry.h"
#include "boosters/BoosterController.h"
#include "boosters/ButtonBooster.h"
#include "engine/BoxCollider2D.h"
#include "engine/Camera.h"
#include "engine/Node.h"
#include "engine/TextRenderer.h"
#include "foundation/SceneNames.h"
#include "support/GameFixture.h"

namespace {

// One slot of the row as two collider tags: the button that uses the booster and the "+" that buys
// more of it.
struct Booster {
    std::string_view use, buy;
};
// Listed in the order of the row, left to right. The first test takes entry i + 1 as the neighbour
// on the right, so a reordered list would measure against the wrong button.
constexpr Booster kBoosters[] = {{Tags::USE_ROTATE, Tags::BUY_ROTATE},
                                 {Tags::USE_SWITCH, Tags::BUY_SWITCH},
                                 {Tags::USE_BOMB, Tags::BUY_BOMB}};

struct BoosterRowHits : ::testing::Test, GameFixture {
    // ASSERT_TRUE returns from the function it is in, which a constructor does not allow, so a
    // game that never reaches Playing is only recorded here and the test body still runs.
    BoosterRowHits() { EXPECT_TRUE(RunUntil(GameState::Playing)); }

    // A missing tag is reported and the world origin returned, so the test goes on to its other
    // checks instead of dereferencing null.
    engine::Vec2 Centre(std::string_view tag) {
        const engine::BoxCollider2D* box =
            engine::BoxCollider2D::FindByTag(engine::SceneManager::Active(), tag);
        EXPECT_NE(box, nullptr) << tag;
        return box ? box->WorldCenter() : engine::Vec2{};
    }
    // What a finger lands on, `px` screen pixels away from a world point.
    std::string_view TagAt(engine::Vec2 from, engine::Vec2 px) {
        // Offsets come in pixels and colliders live in world units, so each offset is divided by
        // the camera's scale: at 50 pixels per unit, {-9, -16} becomes {-0.18, -0.32}. Positive y
        // is up.
        const float unit = game().m_Camera->PixelsPerUnit();
        // Where areas overlap, the point query still gives a single collider, and which one it
        // gives is what these tests pin down.
        const engine::BoxCollider2D* hit = engine::BoxCollider2D::OverlapPoint(
            engine::SceneManager::Active(), from + engine::Vec2{px.x / unit, px.y / unit});
        // The word stands in for a null hit, so that a miss compares unequal to the expected tag
        // and reads clearly in the failure message.
        return hit ? hit->GetNode().Tag() : std::string_view("nothing");
    }
};

TEST_F(BoosterRowHits, AFingertipAroundEachPlusBuysAndTheButtonsOwnMiddleUses) {
    for (size_t i = 0; i < std::size(kBoosters); ++i) {
        const Booster& b = kBoosters[i];
        const engine::Vec2 plus = Centre(b.buy);
        // 9 px left of the "+" and 16 px below it: the press that spent a switch.
        EXPECT_EQ(TagAt(plus, {-9, -16}), b.buy);
        // A fingertip is 44 px across at 450 x 800.
        for (float dx : {-21.f, 0.f, 21.f})
            for (float dy : {-21.f, 0.f, 21.f})
                EXPECT_EQ(TagAt(plus, {dx, dy}), b.buy) << b.buy << " at " << dx << ", " << dy;

        // These offsets stay within 15 px of the button's centre on either axis. They keep the "+"
        // area from growing until it swallows the button it sits on.
        const engine::Vec2 button = Centre(b.use);
        for (engine::Vec2 px : {engine::Vec2{0, 0}, {-15, 0}, {0, -15}, {8, -8}, {-12, 12}})
            EXPECT_EQ(TagAt(button, px), b.use) << b.use << " at " << px.x << ", " << px.y;
        // The last booster has no neighbour to its right.
        if (i + 1 < std::size(kBoosters)) {
            // The neighbour's face, on its left, is the neighbour's.
            const engine::Vec2 next = Centre(kBoosters[i + 1].use);
            // Points 17 px left of the neighbour's centre, at three heights, are on the side that
            // faces this booster's "+". A buy area widened too far to the right fails here first.
            for (float dy : {15.f, 0.f, -15.f})
                EXPECT_EQ(TagAt(next, {-17, dy}), kBoosters[i + 1].use) << dy;
        }
    }
}

TEST_F(BoosterRowHits, ANearMissOnTheSwitchPlusOffersAVideoAndSpendsNothing) {
    // LastState reads what a state command printed, so each script in this test ends with one:
    // this first for the values before the tap, the second for those after.
    ASSERT_EQ(Script("ads rewarded ready\nseconds 1\nstate\n"), 0) << err.str();
    const auto before = LastState();
    const float unit = game().m_Camera->PixelsPerUnit();
    // touch-down takes world coordinates, so the 9 px and 16 px are turned into units by hand, the
    // same spot TagAt tests above.
    const engine::Vec2 at = Centre(Tags::BUY_SWITCH) + engine::Vec2{-9 / unit, -16 / unit};
    std::ostringstream tap;
    // The press is completed by touch-up, and the half second after it gives the offer time to
    // come up before the state is taken.
    tap << "touch-down " << at.x << " " << at.y << "\ntouch-up\nseconds 0.5\nstate\n";
    ASSERT_EQ(Script(tap.str()), 0) << err.str();
    const auto after = LastState();
    EXPECT_TRUE(after["screens"]["rewardedOffer"]["visible"]);
    // An unchanged count and tray show that the tap did not also reach the button under the "+".
    EXPECT_EQ(after["boosters"]["switch"], before["boosters"]["switch"]);
    EXPECT_EQ(after["tray"], before["tray"]);
}

struct Shape {
    const char* name;
    int width, height;
};

// GoogleTest finds this overload through the type's own namespace and uses it to print the
// parameter. Without it a failure would show the struct as raw bytes.
void PrintTo(const Shape& s, std::ostream* os) {
    *os << s.name;
}

struct SmallestWindow : ::testing::TestWithParam<Shape> {};

// However the smallest window is shaped, the counts on the buttons are drawn at a size that
// reads: 10 px.
TEST_P(SmallestWindow, TheBoosterCountsStayReadable) {
    const Shape s = GetParam();
    // The game is built in the body, not inherited as in the tests above, because its window size
    // comes from the parameter.
    GameFixture g(s.width, s.height);
    ASSERT_TRUE(g.RunUntil(GameState::Playing));
    const float unit = g.game().m_Camera->PixelsPerUnit();
    const BoosterController& boosters = g.game().pBoosterController();
    for (const ButtonBooster* button :
         {boosters._boosterRotateButton, boosters._boosterSwitchButton,
          boosters._boosterBombButton}) {
        const engine::TextRenderer& count = *button->_rotateCountText;
        // Font size times the node's overall scale gives world units, and times pixels per unit
        // gives screen pixels. A size of 2 at scale 0.1 and 50 pixels per unit comes to exactly
        // 10, which passes.
        EXPECT_GE(count.fontSize * count.GetNode().LossyScale().y * unit, 10.f)
            << button->GetNode().Name();
    }
}

constexpr int kW = WindowGeometry::MINIMUM.w, kH = WindowGeometry::MINIMUM.h;
// Each shape keeps at least the minimum width and height and changes only the proportions. The
// names become part of the test names, so they must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Shapes, SmallestWindow,
                         ::testing::Values(Shape{"Minimum", kW, kH},
                                           Shape{"JustNarrowerThanMinimumShape", kW, kH + 15},
                                           Shape{"Tall", kW, kH * 2}, Shape{"Wide", kW * 3, kH}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
