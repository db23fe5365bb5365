/*
 * Checks the catalogue of shapes that pieces are dealt from, along the whole path of its data.
 * Cells come from a text shape list or from template pieces, are moved so that the first cell is
 * the anchor at 0,0, and are turned into four stored orientations. The catalogue is then written
 * as JSON and read back under strict checks. The last tests hold the shipped blocks.json to the
 * shape list it is built from and to the rules for dealing small shapes first.
 */
#include "blocks/BlockConfigures.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "blocks/BlockShapeList.h"
#include "blocks/BlockTestSupport.h"

namespace {

using A = BlockAngle;

// One turn: the cells given, the angle, and the cells expected in the same order.
struct TurnCase {
    Cells in;
    A angle;
    Cells out;
};
// gtest calls this to show the parameter in messages; without it the struct would be dumped as raw
// bytes.
void PrintTo(const TurnCase& c, std::ostream* os) {
    *os << c.in.size() << " cells by " << static_cast<int>(c.angle);
}
// Test names may hold just letters, digits and underscores and must differ within the suite, so a
// negative angle is spelled out: the L shape at -90 becomes LShapeByMinus90.
std::string TurnName(const ::testing::TestParamInfo<TurnCase>& info) {
    const int angle = static_cast<int>(info.param.angle);
    return std::string(info.param.in.size() == 1 ? "OneCell" : "LShape") + "By" +
           (angle < 0 ? "Minus" : "") + std::to_string(angle < 0 ? -angle : angle);
}

class RotationFormula : public ::testing::TestWithParam<TurnCase> {};

// A turn by 90 takes (x, y) to (y, -x), by 180 to (-x, -y) and by 270 to (-y, x); for example (0,
// 2) goes to (2, 0) at 90. The output order matters because a piece's sprites and cells are
// matched by index.
TEST_P(RotationFormula, TurnsClockwiseAboutTheAnchorInInputOrder) {
    const TurnCase& c = GetParam();
    const Cells input = c.in;
    EXPECT_EQ(BlockConfigures::GetBlockCoordinatesWithAngles(input, c.angle), c.out);
    EXPECT_EQ(input, c.in);  // the input is left alone
}

// A column of three with a foot to the right of the anchor. It has no rotational symmetry, so a
// wrong turn can't pass as the right one.
const Cells kL{{0, 0}, {0, 1}, {0, 2}, {1, 0}};

INSTANTIATE_TEST_SUITE_P(
    Cases, RotationFormula,
    ::testing::Values(TurnCase{{{0, 0}}, A::ANGLE_0, {{0, 0}}},
                      TurnCase{{{0, 0}}, A::ANGLE_90, {{0, 0}}},
                      TurnCase{{{0, 0}}, A::ANGLE_180, {{0, 0}}},
                      TurnCase{{{0, 0}}, A::ANGLE_270, {{0, 0}}}, TurnCase{kL, A::ANGLE_0, kL},
                      TurnCase{kL, A::ANGLE_90, {{0, 0}, {1, 0}, {2, 0}, {0, -1}}},
                      TurnCase{kL, A::ANGLE_180, {{0, 0}, {0, -1}, {0, -2}, {-1, 0}}},
                      TurnCase{kL, A::ANGLE_270, {{0, 0}, {-1, 0}, {-2, 0}, {0, 1}}},
                      // Not a quarter: no turn at all.
                      TurnCase{kL, static_cast<A>(45), kL}, TurnCase{kL, static_cast<A>(360), kL},
                      TurnCase{kL, static_cast<A>(-90), kL}),
    TurnName);

// Follows cells in several quadrants: (2, 1) goes to (1, -2), (-2, -1), (-1, 2) and back to (2,
// 1). The first three results must differ from the start, which a turn that does nothing would
// fail.
TEST(RotationFormula, QuarterTurnsComeBackToTheStartInOrder) {
    const Cells start{{0, 0}, {2, 1}, {-1, 3}, {1, -2}};
    Cells c = start;
    for (int i = 0; i < 4; ++i) {
        c = BlockConfigures::GetBlockCoordinatesWithAngles(c, A::ANGLE_90);
        if (i < 3) {
            EXPECT_NE(c, start);
        }
    }
    EXPECT_EQ(c, start);
    c = BlockConfigures::GetBlockCoordinatesWithAngles(start, A::ANGLE_90);
    EXPECT_EQ(BlockConfigures::GetBlockCoordinatesWithAngles(c, A::ANGLE_270), start);
    c = BlockConfigures::GetBlockCoordinatesWithAngles(start, A::ANGLE_180);
    EXPECT_EQ(BlockConfigures::GetBlockCoordinatesWithAngles(c, A::ANGLE_180), start);
}

// The arguments are the angle the sprite is at, the angle it should go to, and its position at the
// first angle. It is turned by the second angle less the first, with the same formula as the
// cells.
TEST(RotationFormula, SpritePositionsTurnByTheDifferenceOfAngles) {
    const engine::Vec2 p{0.5f, -1.5f};
    EXPECT_EQ(Block::GetChildLocalPositionByAngle(A::ANGLE_0, A::ANGLE_90, p),
              engine::Vec2(-1.5f, -0.5f));
    // 90 to 0 is -90, taken as 270.
    EXPECT_EQ(Block::GetChildLocalPositionByAngle(A::ANGLE_90, A::ANGLE_0, p),
              engine::Vec2(1.5f, 0.5f));
    // 90 less 270 is -180, taken as 180, so both signs flip.
    EXPECT_EQ(Block::GetChildLocalPositionByAngle(A::ANGLE_270, A::ANGLE_90, p),
              engine::Vec2(-0.5f, 1.5f));
    EXPECT_EQ(Block::GetChildLocalPositionByAngle(A::ANGLE_180, A::ANGLE_180, p), p);
}

// Addresses are compared, not contents, to show that the catalogue's own entry is returned and to
// tell the two entries named Two apart. The fallback needs a catalogue with at least one entry.
TEST(BlockConfigures, GetBlockByIdFallsBackToTheFirstEntry) {
    BlockConfigures c = MakeCatalogue(
        3, {{"One", {{0, 0}}}, {"Two", {{0, 0}, {1, 0}}, 4}, {"Two", {{0, 0}, {0, 1}}, 7}});
    EXPECT_EQ(&c.GetBlockById(""), &c.blocks[0]);
    EXPECT_EQ(&c.GetBlockById("Gone"), &c.blocks[0]);
    EXPECT_EQ(&c.GetBlockById("two"), &c.blocks[0]);  // ids are exact
    EXPECT_EQ(&c.GetBlockById("Two"), &c.blocks[1]);  // the earlier of two
}

// For each entry the callback looks up the template piece by name. Its cells are shifted so that
// the first lands on 0,0, then stored once per quarter turn, and the id is set from the template's
// name.
TEST(BlockConfigures, GenerateBlockDatasStoresAllFourOrientationsFromTheTemplate) {
    engine::Node holder("Templates");
    // A template whose cells are not at the lattice origin, with a child that is not a cell.
    Block& corner = MakePiece(holder, "Corner", {{3, 5}, {4, 5}, {3, 6}});
    corner.GetNode().AddChild("Shadow");
    BlockConfigures c;
    c.blocks.resize(2);
    c.blocks[0].shapeTemplate = "Corner";
    c.blocks[0].availableAngles = {A::ANGLE_0};
    c.blocks[0].childrenCoordinateByAngleList = {{A::ANGLE_90, {{9, 9}}}};  // replaced
    c.GenerateBlockDatas([&](const BlockData& d) -> Block* {
        return d.shapeTemplate == "Corner" ? &corner : nullptr;
    });

    const BlockData& d = c.blocks[0];
    EXPECT_EQ(d.id, "Corner");
    // The template's cells less its first cell (3, 5): (4, 5) becomes (1, 0) and (3, 6) becomes
    // (0, 1).
    const Cells base{{0, 0}, {1, 0}, {0, 1}};
    ASSERT_EQ(d.childrenCoordinateByAngleList.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(d.childrenCoordinateByAngleList[i].angle, kAllBlockAngles[i]);
        EXPECT_EQ(d.childrenCoordinateByAngleList[i].childrenCoordinate,
                  BlockConfigures::GetBlockCoordinatesWithAngles(base, kAllBlockAngles[i]));
    }
    // No template: no id and no cells, but still the four orientations.
    EXPECT_EQ(c.blocks[1].id, "");
    ASSERT_EQ(c.blocks[1].childrenCoordinateByAngleList.size(), 4u);
    EXPECT_TRUE(c.blocks[1].childrenCoordinateByAngleList[3].childrenCoordinate.empty());
}

// The second shape has values other than the defaults in its rule fields, so a field lost in
// writing or reading shows up as a difference.
TEST(BlockConfigures, FileTextReadsBackAsWritten) {
    BlockConfigures c = MakeCatalogue(
        4,
        {{"One", {{0, 0}}}, {"Ell", {{0, 0}, {0, 1}, {1, 0}}, 6, 2, {A::ANGLE_90, A::ANGLE_270}}});
    BlockConfigures back;
    std::string error;
    ASSERT_TRUE(back.FromJSON(c.ToJSON(), &error)) << error;
    EXPECT_EQ(back.blockSpawnCountPerRow, 4);
    ASSERT_EQ(back.blocks.size(), 2u);
    const BlockData& ell = back.blocks[1];
    EXPECT_EQ(ell.id, "Ell");
    EXPECT_EQ(ell.shapeTemplate, "Ell");
    EXPECT_EQ(ell.availableFromSpawnCount, 6);
    EXPECT_EQ(ell.limitCountOnARow, 2);
    EXPECT_EQ(ell.availableAngles, (std::vector<A>{A::ANGLE_90, A::ANGLE_270}));
    EXPECT_EQ(ell.childrenCoordinateByAngleList, c.blocks[1].childrenCoordinateByAngleList);
}

TEST(BlockConfigures, FileWithWhatTheGameCannotDealFromIsRefused) {
    // A valid entry with one cell in all four orientations; the cases below each spoil one part of
    // it or of the text around it.
    const std::string one = R"({"id":"One","availableAngles":[0],"childrenCoordinateByAngleList":[)"
                            R"({"angle":0,"childrenCoordinate":[{"x":0,"y":0}]},)"
                            R"({"angle":90,"childrenCoordinate":[{"x":0,"y":0}]},)"
                            R"({"angle":180,"childrenCoordinate":[{"x":0,"y":0}]},)"
                            R"({"angle":270,"childrenCoordinate":[{"x":0,"y":0}]}]})";
    // Replaces the first occurrence of a piece of the valid entry and wraps the result as a whole
    // file. The searched text must occur exactly as written in the entry, otherwise replace throws
    // out_of_range.
    auto with = [&](std::string from, std::string to) {
        std::string entry = one;
        entry.replace(entry.find(from), from.size(), to);
        return R"({"blockSpawnCountPerRow":3,"blocks":[)" + entry + "]}";
    };
    struct Bad {
        std::string text, says;
    };
    // The edits that include the next angle's key pick out the orientation before it. So the
    // anchor case moves the first cell of the 180 orientation to (1, 0), and the differ case gives
    // the 0 orientation two cells while the others keep one.
    const Bad cases[] = {
        {"{", "not a JSON object"},
        {R"({"blockSpawnCountPerRow":0,"blocks":[)" + one + "]}", "blockSpawnCountPerRow"},
        {R"({"blockSpawnCountPerRow":3,"blocks":[]})", "at least one shape"},
        {with(R"("availableAngles":[0])", R"("availableAngles":[])"), "availableAngles"},
        {with(R"("availableAngles":[0])", R"("availableAngles":[45])"), "an angle"},
        {with(R"("angle":90)", R"("angle":180)"), "order 0, 90, 180, 270"},
        {with(R"({"x":0,"y":0}]},{"angle":90)", R"({"x":0}]},{"angle":90)"), "cell list"},
        {with(R"([{"x":0,"y":0}]},{"angle":270)", R"([{"x":1,"y":0}]},{"angle":270)"), "anchor"},
        {with(R"([{"x":0,"y":0}]},{"angle":90)", R"([{"x":0,"y":0},{"x":1,"y":0}]},{"angle":90)"),
         "differ"},
        {with(R"("id":"One")", R"("id":1)"), "id"},
    };
    for (const Bad& bad : cases) {
        // Filled beforehand so that a reader which overwrote entries before finishing its checks
        // would be caught.
        BlockConfigures c = MakeCatalogue(3, {{"Kept", {{0, 0}}}});
        std::string error;
        EXPECT_FALSE(c.FromJSON(bad.text, &error)) << bad.text;
        EXPECT_NE(error.find(bad.says), std::string::npos) << error;
        EXPECT_EQ(c.blocks[0].id, "Kept");  // a refused file changes nothing
    }
    // Each entry here is valid by itself, but a catalogue needs a one-cell shape: the spawner's
    // continue reward deals three single cells.
    BlockConfigures two = MakeCatalogue(3, {{"Two", {{0, 0}, {1, 0}}}});
    std::string error;
    EXPECT_FALSE(BlockConfigures().FromJSON(two.ToJSON(), &error));
    EXPECT_NE(error.find("one-cell"), std::string::npos) << error;
}

// Reads in binary so that comparisons are byte for byte. A file that can't be opened gives an
// empty string, not an error, so callers have to check for that.
std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Rebuilds the catalogue from the shape list and compares it with the shipped file as text, so a
// change to the shapes, the rules or the JSON layout requires the file to be generated again.
TEST(BlockCatalogueFile, IsWhatTheToolMakesFromTheShapeList) {
    const std::string shapesPath = TENFOLD_ASSET_DIR "/../tools/blocks/shapes.txt";
    const std::string text = ReadText(shapesPath);
    ASSERT_FALSE(text.empty()) << shapesPath;
    BlockShapeList list;
    std::string error;
    ASSERT_TRUE(list.Parse(text, &error)) << error;
    EXPECT_EQ(ReadText(TENFOLD_ASSET_DIR "/data/blocks.json"), list.BuildCatalogue().ToJSON())
        << "blocks.json is stale: run tenfold_blocks";
}

TEST(BlockCatalogueFile, DealsSmallShapesFirstAndBigOnesRarely) {
    BlockConfigures c;
    std::string error;
    ASSERT_TRUE(c.FromJSON(ReadText(TENFOLD_ASSET_DIR "/data/blocks.json"), &error)) << error;
    EXPECT_EQ(c.blockSpawnCountPerRow, 3);  // a group is one tray
    // The first entry is also the fallback for unknown ids and for a deal in which no shape has
    // any weight, so it should be the easiest to place.
    EXPECT_EQ(c.blocks.front().childrenCoordinateByAngleList.front().childrenCoordinate.size(), 1u);
    int firstTray = 0;
    for (const BlockData& d : c.blocks) {
        // FromJSON refuses entries whose orientations differ in cell count, so the first one gives
        // the size for all.
        const size_t cells = d.childrenCoordinateByAngleList.front().childrenCoordinate.size();
        if (d.availableFromSpawnCount == 0) {
            ++firstTray;
            EXPECT_LE(cells, 4u) << d.id;
        }
        if (cells >= 5) {
            // Six pieces are two full trays of three, so big shapes can't come before the third
            // tray.
            EXPECT_GE(d.availableFromSpawnCount, 6) << d.id;
            EXPECT_EQ(d.limitCountOnARow, 1) << d.id;
        }
    }
    // Enough shapes without a waiting time to give the opening tray some variety.
    EXPECT_GE(firstTray, 3);
}

// The picture is read with its bottom row as y = 0 and each row from left to right, so Zed's lower
// row gives (1, 0) and (2, 0) before the upper row's (0, 1) and (1, 1). A blank line ends a shape,
// and lines starting with # are skipped.
TEST(BlockShapeList, NumbersCellsFromTheBottomRowUp) {
    BlockShapeList list;
    std::string error;
    ASSERT_TRUE(
        list.Parse("group 2\n"
                   "# comment\n"
                   "shape One from 0 limit -1 angles 0\n"
                   "X\n"
                   "\n"
                   "shape Zed from 4 limit 1 angles 0,90\n"
                   "XX.\n"
                   ".XX\n",
                   &error))
        << error;
    EXPECT_EQ(list.blockSpawnCountPerRow, 2);
    ASSERT_EQ(list.shapes.size(), 2u);
    EXPECT_EQ(list.shapes[1].cells, (Cells{{1, 0}, {2, 0}, {0, 1}, {1, 1}}));
    const BlockConfigures c = list.BuildCatalogue();
    EXPECT_EQ(c.blocks[1].id, "Zed");
    EXPECT_EQ(c.blocks[1].availableFromSpawnCount, 4);
    EXPECT_EQ(c.blocks[1].limitCountOnARow, 1);
    // BuildCatalogue subtracts the first cell (1, 0) from each, so (0, 1) becomes (-1, 1); cells
    // left of the anchor are negative.
    EXPECT_EQ(c.blocks[1].childrenCoordinateByAngleList[0].childrenCoordinate,
              (Cells{{0, 0}, {1, 0}, {-1, 1}, {0, 1}}));
}

// Some cases leave out from and limit and are refused for another reason, so those two rules are
// optional, while angles is required. An empty line right after a shape's header leaves it without
// cells, and the error names the header's line.
TEST(BlockShapeList, RefusesListsTheGameCouldNotDealFrom) {
    const std::string one = "shape One from 0 limit -1 angles 0\nX\n";
    struct Bad {
        std::string text, says;
    };
    const Bad cases[] = {
        {one, "group"},
        {"group 0\n" + one, "group"},
        {"group 3\n", "no shapes"},
        {"group 3\nshape Two angles 0\nXX\n", "one-cell"},
        {"group 3\n" + one + "shape One angles 0\nX\n", "taken"},
        {"group 3\nshape One angles 45\nX\n", "angles"},
        {"group 3\nshape One from 0\nX\n", "at least one angle"},
        {"group 3\nshape One angles 0 speed 3\nX\n", "unknown rule"},
        {"group 3\nshape One angles 0\n\nX\n", "line 2: the shape has no cells"},
        {"group 3\nX\n", "line 2"},
        {"group 3\nblock One\n", "unknown line"},
    };
    for (const Bad& bad : cases) {
        BlockShapeList list;
        std::string error;
        EXPECT_FALSE(list.Parse(bad.text, &error)) << bad.text;
        // The expected words are searched for anywhere in the message, so its wording can change
        // around them.
        EXPECT_NE(error.find(bad.says), std::string::npos) << bad.text << " -> " << error;
    }
}

}  // namespace
