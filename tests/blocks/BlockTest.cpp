/*
 * Checks a single piece by driving it as a game would: touches go in through HandleSelected,
 * HandleMoving and HandleRelease, PlaceBlock or MoveBack then says where it goes, and frames of
 * the test world let it travel and animate. Cells, stars and angle change at once, whereas
 * position, scale, rotation and colour catch up over later frames, so many checks stand before and
 * after a wait. Pieces are reused, so some tests configure or reset one in mid-animation to see
 * that nothing of its earlier use remains.
 */
#include "blocks/Block.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "blocks/BlockTestSupport.h"
#include "support/TestWorld.h"

namespace {

using A = BlockAngle;
using engine::Vec3;

struct BlockTest : ::testing::Test {
    // Stars are given in the coordinates of the piece after its turn, not in those of the
    // template.
    Block& Piece(const Cells& cells, A angle = A::ANGLE_0, const Cells& stars = {}) {
        Block& b = MakePiece(world.Root(), "Piece", cells);
        b.Configure(angle, stars);
        b.ConfigureType(looks.wood);
        return b;
    }
    std::vector<Vec3> CellPositions(const Block& b) {
        std::vector<Vec3> out;
        for (engine::Node* n : b.elements())
            out.push_back(n->localPosition);
        return out;
    }
    std::vector<const engine::Sprite*> Sprites(const Block& b) {
        std::vector<const engine::Sprite*> out;
        for (auto* r : b.elementRenderers())
            out.push_back(r->sprite);
        return out;
    }
    std::vector<int> Orders(const Block& b) {
        std::vector<int> out;
        for (auto* r : b.elementRenderers())
            out.push_back(r->sortingOrder);
        return out;
    }
    // A frame is 1/60 s. Adding a half rounds to the nearest whole frame, so 0.25 gives 15.
    void Seconds(float s) { world.Frames(static_cast<int>(s * 60 + 0.5f)); }

    TestWorld world;
    WoodLooks looks;
};

TEST_F(BlockTest, CellsAreTheSpriteChildrenInOrderCountedFromTheFirst) {
    engine::Node& n = world.Root().AddChild("Piece");
    n.AddChild("Shadow").localPosition = {-4, -4, 0};  // no sprite: not a cell
    for (Vec3 p : {Vec3(1.5f, 0.5f, 2), Vec3(1.5f, 1.5f, 0), Vec3(-0.5f, 0.5f, 0)}) {
        engine::Node& c = n.AddChild("Cell");
        c.localPosition = p;
        c.localScale = {2, 2, 2};
        c.AddComponent<engine::SpriteRenderer>().sortingOrder = 3;
    }
    Block& b = n.AddComponent<Block>();
    b.Configure(A::ANGLE_0, {});
    ASSERT_EQ(b.elements().size(), 3u);
    // The first sprite child, at (1.5, 0.5), becomes cell (0, 0) and the others are offsets from
    // it: (-0.5, 0.5) lies two to the left and becomes (-2, 0).
    EXPECT_EQ(b.relativeGridCoordinates(), (Cells{{0, 0}, {0, 1}, {-2, 0}}));
    EXPECT_EQ(b.elements()[0]->localPosition, Vec3(1.5f, 0.5f, 0));  // flattened
    EXPECT_EQ(b.elements()[0]->localScale, Vec3::One());
    EXPECT_EQ(Orders(b), (std::vector<int>{15, 15, 15}));
    // The rect runs between cell centres, without the cells' own size: x from -0.5 to 1.5 has
    // middle 0.5 and width 2, y from 0.5 to 1.5 has middle 1 and height 1.
    EXPECT_EQ(b.blockRect().position, engine::Vec2(0.5f, 1));
    EXPECT_EQ(b.blockRect().size, engine::Vec2(2, 1));
}

TEST_F(BlockTest, PooledPieceIsTurnedFromTheAngleItShows) {
    Block& b = Piece({{0, 0}, {0, 1}, {0, 2}, {1, 0}}, A::ANGLE_270);
    // At 270, (x, y) goes to (-y, x), so (0, 1) becomes (-1, 0).
    EXPECT_EQ(b.relativeGridCoordinates(), (Cells{{0, 0}, {-1, 0}, {-2, 0}, {0, 1}}));
    const auto at270 = CellPositions(b);
    b.Configure(A::ANGLE_90, {});
    EXPECT_EQ(b.blockAngle(), A::ANGLE_90);
    // The coordinates follow from the template, where (0, 1) goes to (1, 0) at 90. The shown
    // positions are turned only by the difference, 90 - 270; a further 90 on top of 270 would
    // leave picture and cells apart.
    EXPECT_EQ(b.relativeGridCoordinates(), (Cells{{0, 0}, {1, 0}, {2, 0}, {0, -1}}));
    for (size_t i = 0; i < at270.size(); ++i)  // a half turn of what it showed
        EXPECT_EQ(b.elements()[i]->localPosition, Vec3(-at270[i].x, -at270[i].y, 0));
}

TEST_F(BlockTest, StarStaysOnItsCellThroughATurn) {
    Block& b = Piece({{0, 0}, {0, 1}}, A::ANGLE_0, {{0, 1}});
    EXPECT_EQ(Sprites(b), (std::vector<const engine::Sprite*>{&looks.icon, &looks.iconStar}));
    b.Rotate(A::ANGLE_90, false);
    EXPECT_EQ(b.relativeGridCoordinates(), (Cells{{0, 0}, {1, 0}}));
    EXPECT_EQ(b.starCoordinates(), (Cells{{1, 0}}));
    // A drop gives the star to the board cell under elements()[1].
    EXPECT_FALSE(b.IsStarCell(0));
    // A turn does not reorder the elements, so the star stays with index 1 while its coordinate
    // goes from (0, 1) to (1, 0).
    EXPECT_TRUE(b.IsStarCell(1));
    b.UnhighlightAllElements();
    EXPECT_EQ(Sprites(b), (std::vector<const engine::Sprite*>{&looks.icon, &looks.iconStar}));
    // Rotate takes the wanted angle, not a step, so 0 brings the template's cells back.
    b.Rotate(A::ANGLE_0, false);
    EXPECT_EQ(b.starCoordinates(), (Cells{{0, 1}}));
}

TEST_F(BlockTest, AnimatedTurnSwingsAQuarterIntoPlace) {
    Block& b = Piece({{0, 0}, {1, 0}});
    b.Rotate90Degree();
    EXPECT_EQ(b.blockAngle(), A::ANGLE_90);
    EXPECT_EQ(b.relativeGridCoordinates(), (Cells{{0, 0}, {0, -1}}));  // at once
    // The node starts at 90 and swings to 0, so the turn can be watched although the cells have
    // already changed.
    EXPECT_FLOAT_EQ(b.GetNode().localRotation, 90);
    world.Frames(6);
    EXPECT_GT(b.GetNode().localRotation, 0);
    EXPECT_LT(b.GetNode().localRotation, 90);
    world.Frames(7);
    EXPECT_FLOAT_EQ(b.GetNode().localRotation, 0);
    // Three more turns with no frame between them make 90 + 270 = 360, which wraps to 0.
    b.Rotate90Degree();
    b.Rotate90Degree();
    b.Rotate90Degree();
    EXPECT_EQ(b.blockAngle(), A::ANGLE_0);
}

TEST_F(BlockTest, RotateModeTapTurnsInPlaceAndRevertGoesBack) {
    Block& b = Piece({{0, 0}, {1, 0}, {2, 0}});
    b.GetNode().localScale = Vec3(0.5f, 0.5f, 0.5f);
    b.TurnRotateMode(true);
    b.HandleSelected({0, 0, 0});
    EXPECT_FALSE(b.shouldMove());
    // A move of 0.1 is still a tap, while 0.25 in the next test counts as a drag.
    b.HandleMoving({0.1f, 0, 0});  // short of a drag
    EXPECT_FALSE(b.shouldMove());
    EXPECT_FALSE(b.held()) << "an armed tap leaves the piece in its slot";
    b.HandleRelease();
    EXPECT_EQ(b.blockAngle(), A::ANGLE_90);
    b.HandleSelected({0, 0, 0});
    b.HandleRelease();
    EXPECT_EQ(b.blockAngle(), A::ANGLE_180);
    Seconds(0.3f);
    EXPECT_EQ(b.GetNode().localScale, Vec3(0.5f, 0.5f, 0.5f));  // never lifted
    // Both taps are undone together: the piece goes from 180 to its first angle, not back one step
    // to 90.
    b.RevertOriginalRotation();
    EXPECT_EQ(b.blockAngle(), A::ANGLE_0);
    EXPECT_EQ(b.relativeGridCoordinates(), (Cells{{0, 0}, {1, 0}, {2, 0}}));
}

TEST_F(BlockTest, DragInRotateModeLiftsWithoutTurning) {
    Block& b = Piece({{0, 0}, {1, 0}});
    b.TurnRotateMode(true);
    b.HandleSelected({0, 0, 0});
    b.HandleMoving({0, 0.25f, 0});
    EXPECT_TRUE(b.shouldMove());
    EXPECT_TRUE(b.handMoving());
    // Once the finger has gone far enough for a drag, the release no longer counts as a tap and
    // turns nothing.
    b.HandleRelease();
    EXPECT_EQ(b.blockAngle(), A::ANGLE_0);
    EXPECT_EQ(Orders(b), (std::vector<int>{35, 35}));
    Seconds(0.2f);
    EXPECT_EQ(b.elements()[0]->localScale.x, 0.85f);
}

TEST_F(BlockTest, HeldDraggedAndReturnedSizesSpritesAndOrders) {
    Block& b = Piece({{0, 0}, {1, 0}}, A::ANGLE_0, {{1, 0}});
    b.ConfigureOriginalPosition({2, -7, 0});
    b.GetNode().localScale = Vec3(0.5f, 0.5f, 0.5f);

    // The piece rests at scale 0.5 with cells at 1. Held, it grows to 1 and its cells shrink to
    // 0.9; dragged, the cells go to 0.85. The sorting order is 36 while held and 35 after release.
    b.HandleSelected({2, -7, 0});
    EXPECT_TRUE(b.held());
    EXPECT_EQ(b.targetPosition(), Vec3(2, -3.5f, 0));  // rides above the finger
    EXPECT_EQ(Sprites(b), (std::vector<const engine::Sprite*>{&looks.bright, &looks.brightStar}));
    EXPECT_EQ(Orders(b), (std::vector<int>{36, 36}));
    Seconds(0.25f);
    EXPECT_FLOAT_EQ(b.GetNode().localScale.x, 1);
    EXPECT_FLOAT_EQ(b.elements()[1]->localScale.x, 0.9f);

    // A drag that starts while the lift still grows ends at the drag size, not the held one.
    b.HandleSelected({2, -7, 0});
    // Two frames in, the lift is still growing when the 0.3 move starts the drag. The drag's
    // animation has to replace the lift's, or the cells could end at 0.9.
    world.Frames(2);
    b.HandleMoving({2, -6.7f, 0});
    Seconds(0.3f);
    EXPECT_FLOAT_EQ(b.elements()[0]->localScale.x, 0.85f);
    EXPECT_FLOAT_EQ(b.GetNode().localScale.x, 1);

    EXPECT_TRUE(b.held());
    b.HandleRelease();
    EXPECT_FALSE(b.held());
    EXPECT_EQ(Orders(b), (std::vector<int>{35, 35}));
    b.MoveBack();
    EXPECT_EQ(Sprites(b), (std::vector<const engine::Sprite*>{&looks.icon, &looks.iconStar}));
    Seconds(0.3f);
    EXPECT_EQ(b.GetNode().Position(), Vec3(2, -7, 0));
    EXPECT_FALSE(b.shouldMove());
    EXPECT_FLOAT_EQ(b.GetNode().localScale.x, 0.5f);
    EXPECT_FLOAT_EQ(b.elements()[0]->localScale.x, 1);
}

TEST_F(BlockTest, FollowSpeedsByState) {
    struct Case {
        bool drag, release, place, back;
        float speed;
    };
    // In units per second: 60 when held, 150 dragged, 4 being placed, 60 returning, and 3 after a
    // release that led to neither. One frame covers a sixtieth, so 150 moves the piece by 2.5.
    for (const Case& c : {Case{false, false, false, false, 60},
                          Case{true, false, false, false, 150}, Case{true, true, true, false, 4},
                          Case{true, true, false, true, 60}, Case{true, true, false, false, 3}}) {
        Block& b = Piece({{0, 0}});
        b.ConfigureOriginalPosition({0, 0, 0});
        b.HandleSelected({0, -3.5f, 0});  // target at the origin
        if (c.drag) b.HandleMoving({0, -3, 0});
        if (c.release) b.HandleRelease();
        if (c.place) b.PlaceBlock({0, 10, 0}, nullptr);
        if (c.back) b.MoveBack();
        // The start is 10 units from the target in each case: at -10 for the origin, or at 0 for
        // the place at y 10. That exceeds the largest step, so arrival cannot cut the step short.
        b.GetNode().SetPosition({0, c.back ? -10.f : (c.place ? 0.f : -10.f), 0});
        const float y0 = b.GetNode().Position().y;
        world.Frame();
        EXPECT_NEAR(std::abs(b.GetNode().Position().y - y0), c.speed / 60, 1e-4)
            << c.drag << c.release << c.place << c.back;
        world.scene->Destroy(b.NodePtr());
        world.Frame();
    }
}

TEST_F(BlockTest, ReturnSnapsHomeOnTheFrameAfterItComesClose) {
    Block& b = Piece({{0, 0}});
    b.ConfigureOriginalPosition({0, 0, 0});
    b.HandleSelected({0, 0, 0});
    b.HandleRelease();
    b.MoveBack();
    // Just outside the snap distance, yet one step (1 unit at 60/s) reaches home.
    b.GetNode().SetPosition({0.64f, 0, 0});
    world.Frame();
    EXPECT_EQ(b.GetNode().Position(), Vec3(0, 0, 0));
    // The frame that steps home does not end the return; the next one finds the piece close and
    // clears both flags.
    EXPECT_TRUE(b.shouldMoveBack());
    world.Frame();
    EXPECT_FALSE(b.shouldMoveBack());
    EXPECT_FALSE(b.shouldMove());

    // Inside it the snap comes at once, even with the step falling short.
    b.HandleSelected({0, 0, 0});
    b.HandleRelease();
    b.MoveBack();
    b.GetNode().SetPosition({0, 0.6f, 0});
    // A frame time of zero rules out any step, so only the snap can bring the piece home.
    world.scene->Clock().BeginFrame(0);  // no step at all
    b.LateUpdate();
    EXPECT_EQ(b.GetNode().Position(), Vec3(0, 0, 0));
    EXPECT_FALSE(b.shouldMove());
}

TEST_F(BlockTest, PlacingCallsBackOnceWithinTheArrivalDistance) {
    Block& b = Piece({{0, 0}});
    b.HandleSelected({0, -3.5f, 0});
    b.HandleMoving({0, -3, 0});
    b.HandleRelease();
    b.GetNode().SetPosition({0, 0, 0});
    int calls = 0;
    b.PlaceBlock({0.3f, 0, 0}, [&] { ++calls; });
    // 4 units/s: 0.3 away, then 0.233 (d² 0.054), then 0.167 (d² 0.028 <= 0.05).
    world.Frame();
    world.Frame();
    EXPECT_EQ(calls, 0);
    world.Frame();
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(b.shouldBePlaced());
    EXPECT_TRUE(b.shouldMove());  // the caller takes it from here
    world.Frames(10);
    EXPECT_EQ(calls, 1);
    // The callback comes due 0.167 short of the target, yet the piece ends exactly on it.
    EXPECT_EQ(b.GetNode().Position(), Vec3(0.3f, 0, 0));
}

TEST_F(BlockTest, ToJsonWritesStarsOnlyWhenThereAreAny) {
    Block& plain = Piece({{0, 0}, {1, 0}}, A::ANGLE_90);
    plain.SetId("Line2");
    // The whole text is compared, so the order of the keys and the absence of starCoords count
    // too.
    EXPECT_EQ(plain.ToJSON().dump(), R"({"id":"Line2","type":1,"blockAngle":90})");
    // At 270 the template cell (0, 1) lies at (-1, 0), and the star is written with that turned
    // coordinate.
    Block& starred = Piece({{0, 0}, {1, 0}, {0, 1}}, A::ANGLE_270, {{0, 0}, {-1, 0}});
    starred.SetId("Corner2");
    EXPECT_EQ(starred.ToJSON().dump(), R"({"id":"Corner2","type":1,"blockAngle":270,)"
                                       R"("starCoords":[{"x":0,"y":0},{"x":-1,"y":0}]})");
}

TEST_F(BlockTest, TemplateCellsCentreOnThePiece) {
    Block& b = MakePiece(world.Root(), "Piece", {{0, 0}, {1, 0}, {0, 2}});
    b.CalculateBlockRect();
    EXPECT_EQ(b.blockRect().position, engine::Vec2(0.5f, 1));
    EXPECT_EQ(b.blockRect().size, engine::Vec2(1, 2));
    b.CalculateChildrenPositions();
    b.Configure(A::ANGLE_0, {});
    // Each cell sits at its coordinate minus the rect's centre (0.5, 1), so (0, 2) lands at (-0.5,
    // 1).
    EXPECT_EQ(CellPositions(b), (std::vector<Vec3>{{-0.5f, -1, 0}, {0.5f, -1, 0}, {-0.5f, 1, 0}}));
    // Centring shifts the cells all alike, so the coordinates, counted from the first cell, read
    // back unchanged.
    EXPECT_EQ(b.relativeGridCoordinates(), (Cells{{0, 0}, {1, 0}, {0, 2}}));
    for (engine::Node* n : b.elements())
        EXPECT_EQ(n->Name(), "Element");
}

TEST_F(BlockTest, GreyingAndRestoringTakeHalfASecond) {
    Block& b = Piece({{0, 0}, {1, 0}});
    b.Deactivate();
    EXPECT_FALSE(b.active());
    // Slightly more than the half second that the fade takes, so the colour is final.
    Seconds(0.55f);
    EXPECT_EQ(b.elementRenderers()[1]->color, engine::Color(0.7f, 0.7f, 0.7f, 1));
    b.Activate();
    EXPECT_TRUE(b.active());
    Seconds(0.55f);
    EXPECT_EQ(b.elementRenderers()[0]->color, engine::Color::White());
    // Dealt again while greying: it shows white, not a leftover grey.
    b.Deactivate();
    world.Frames(3);
    b.ConfigureType(looks.wood);
    // The wait is longer than the whole fade: had ConfigureType not stopped it, the cells would be
    // grey by now.
    Seconds(0.55f);
    EXPECT_EQ(b.elementRenderers()[0]->color, engine::Color::White());
}

TEST_F(BlockTest, ResetStopsWhatTheLastLifeStillAnimated) {
    Block& b = Piece({{0, 0}, {1, 0}});
    bool grown = false;
    b.TurnRotateMode(true);
    b.Rotate90Degree();
    b.ScaleWithChildren(0.5f, 1, 0.2f, [&] { grown = true; });
    // Three frames in, the turn and the growth are both still running, so Reset has two animations
    // to stop.
    world.Frames(3);
    b.Reset();
    EXPECT_FALSE(b.isRotateMode());
    EXPECT_FLOAT_EQ(b.GetNode().localRotation, 0);
    b.GetNode().localScale = {0, 0, 0};  // as the spawner deals it
    // Longer than the 0.2 s growth, so a scale still at zero shows that the growth no longer
    // writes to the node.
    Seconds(0.3f);
    EXPECT_EQ(b.GetNode().localScale, Vec3(0, 0, 0));
    EXPECT_FLOAT_EQ(b.GetNode().localRotation, 0);
    EXPECT_TRUE(grown);  // a waiting caller still hears the end
}

}  // namespace
