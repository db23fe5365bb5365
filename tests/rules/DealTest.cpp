/*
 * Checks the dealing rules: which shape comes next, where stars land, and what a chest hands out.
 * DrawShape picks from the odds and the running count of dealt pieces, and CountDealt then moves
 * that count on, so the helper below calls them in turn for each piece. DealTray and DealContinue
 * go further and return whole pieces while advancing the same kind of count. The generators have
 * fixed seeds, so the statistical bounds give the same result on each run.
 */
#include "rules/Deal.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "rules/Chest.h"

namespace {

// Each pair gives the piece count at which a shape comes in and its limit within a group, with -1
// for no limit.
std::vector<rules::ShapeOdds> Shapes(std::vector<std::pair<int, int>> fromAndLimit) {
    std::vector<rules::ShapeOdds> shapes;
    for (auto [from, limit] : fromAndLimit)
        shapes.push_back({from, limit, 0, 0});
    return shapes;
}

// Deals `count` pieces in groups of three and counts each shape.
std::map<size_t, int> Deal(std::vector<rules::ShapeOdds>& shapes, int count, uint64_t seed,
                           std::vector<size_t>* order = nullptr) {
    // A new generator and a count from zero make the order depend on the seed and the odds passed
    // in.
    engine::RandomGenerator random(seed);
    std::map<size_t, int> dealt;
    int32_t spawned = 0;
    for (int i = 0; i < count; ++i) {
        // The draw comes before the count, so piece i is chosen with spawned equal to i.
        const size_t chosen = rules::DrawShape(shapes, spawned, 3, random);
        rules::CountDealt(shapes[chosen], spawned);
        ++dealt[chosen];
        if (order) order->push_back(chosen);
    }
    return dealt;
}

TEST(RulesDeal, ShapesComeInAtTheirCountAndKeepToTheirLimitInEachGroup) {
    // Shape 1 only from the sixth piece on, shape 2 at most once in each group of three.
    std::vector<rules::ShapeOdds> shapes = Shapes({{0, -1}, {6, -1}, {0, 1}});
    std::vector<size_t> order;
    const auto dealt = Deal(shapes, 600, 3, &order);
    // Pieces 0 to 5 are drawn with counts 0 to 5, below the 6 at which shape 1 comes in.
    for (size_t i = 0; i < 6; ++i)
        EXPECT_NE(order[i], 1u) << i;
    for (size_t group = 0; group + 3 <= order.size(); group += 3) {
        int twos = 0;
        for (size_t i = group; i < group + 3; ++i)
            twos += order[i] == 2;
        EXPECT_LE(twos, 1) << group;
    }
    EXPECT_GT(dealt.at(1), 100);
    // One in each group of three allows shape 2 at most 200 times in 600 pieces.
    EXPECT_GT(dealt.at(2), 100);
}

TEST(RulesDeal, TheSameSeedDealsTheSameAndNoShapeQualifyingTakesTheFirst) {
    std::vector<rules::ShapeOdds> a = Shapes({{0, -1}, {0, -1}, {0, 2}});
    // Copied before the first deal, so both runs start from equal odds even if dealing changes the
    // vector it gets.
    std::vector<rules::ShapeOdds> b = a;
    std::vector<size_t> first, second;
    Deal(a, 90, 42, &first);
    Deal(b, 90, 42, &second);
    EXPECT_EQ(first, second);
    // Both shapes come in at 5 and the count is 0, so neither qualifies and index 0 is the
    // fallback.
    std::vector<rules::ShapeOdds> late = Shapes({{5, -1}, {5, -1}});
    engine::RandomGenerator random(1);
    EXPECT_EQ(rules::DrawShape(late, 0, 3, random), 0u);
}

TEST(RulesDeal, StarsOfATrayAndOfAPiece) {
    engine::RandomGenerator random(5);
    std::map<int, int> trays;
    for (int i = 0; i < 6000; ++i)
        ++trays[rules::DrawTrayStars(random)];
    // The size is checked before the lookups below, because operator[] would add a missing key.
    // The expected split is a half, a third and a sixth of 6000.
    EXPECT_EQ(trays.size(), 3u);
    EXPECT_NEAR(trays[0], 3000, 200);
    EXPECT_NEAR(trays[1], 2000, 200);
    EXPECT_NEAR(trays[2], 1000, 150);
    for (int i = 0; i < 100; ++i) {
        const int32_t stars = rules::DrawSlotStars(2, random);
        EXPECT_GE(stars, 0);
        EXPECT_LE(stars, 2);
    }
    const std::vector<GridCoordinate> cells{{0, 0}, {1, 0}, {2, 0}};
    EXPECT_EQ(rules::DrawStarCells(cells, 2, random).size(), 2u);
    // Asking for more stars than there are cells gives one star a cell, and a negative count gives
    // none.
    EXPECT_EQ(rules::DrawStarCells(cells, 5, random).size(), 3u);
    EXPECT_TRUE(rules::DrawStarCells(cells, -1, random).empty());
}

TEST(RulesDeal, ATraysStarsKeepToItsBudgetAndAContinueDealsThreeStarredSingles) {
    const std::vector<BlockAngle> angles{BlockAngle::ANGLE_0};
    const std::vector<ChildrenCoordinateByAngle> one{{BlockAngle::ANGLE_0, {{0, 0}}}};
    const std::vector<ChildrenCoordinateByAngle> three{
        {BlockAngle::ANGLE_0, {{0, 0}, {1, 0}, {2, 0}}}};
    std::vector<rules::ShapeOdds> shapes = Shapes({{0, -1}, {0, -1}});
    // The odds keep pointers to these vectors, which therefore have to outlive the dealing.
    shapes[0].availableAngles = shapes[1].availableAngles = &angles;
    shapes[0].childrenCoordinatesByAngleList = &one;
    shapes[1].childrenCoordinatesByAngleList = &three;
    engine::RandomGenerator random(17);
    int32_t dealt = 0;
    std::map<size_t, int> trayStars;
    for (int i = 0; i < 3000; ++i) {
        size_t stars = 0;
        for (const rules::DealtPiece& piece : rules::DealTray(shapes, dealt, 3, random)) {
            EXPECT_LE(piece.stars.size(), piece.shape == 0 ? 1u : 2u);
            stars += piece.stars.size();
        }
        ++trayStars[stars];
    }
    EXPECT_EQ(dealt, 9000);
    // The map is sorted by star total, so its last key is the largest total seen.
    EXPECT_LE(trayStars.rbegin()->first, 2u) << "never more than the budget's two";
    EXPECT_GT(trayStars[0], 1400) << "half the trays carry none, and some budgets fall short";

    // The reward carries on with the same count, from 9000 to 9003.
    const auto reward = rules::DealContinue(shapes, dealt);
    EXPECT_EQ(dealt, 9003);
    for (const rules::DealtPiece& piece : reward) {
        EXPECT_EQ(piece.shape, 0u);
        EXPECT_EQ(piece.stars, (std::vector<GridCoordinate>{{0, 0}}));
    }
}

TEST(RulesChest, TheSixthStarOpensTheChestWithItsBoosterAndDrawsTheNext) {
    engine::RandomGenerator random(9);
    rules::Chest chest{0, BoosterType::SWITCH};
    // The loop stops one star short of opening; UNKNOWN stands for no booster won yet.
    for (int i = 1; i < rules::STAR_AMOUNT_PER_CHEST; ++i) {
        EXPECT_EQ(rules::CountStar(chest, random), BoosterType::UNKNOWN);
        EXPECT_EQ(chest.stars, i);
    }
    // The booster returned is the one the chest held before this star; the chest then starts again
    // from zero with a newly drawn one.
    EXPECT_EQ(rules::CountStar(chest, random), BoosterType::SWITCH);
    EXPECT_EQ(chest.stars, 0);
    EXPECT_NE(chest.booster, BoosterType::UNKNOWN);
    std::map<BoosterType, int> drawn;
    for (int i = 0; i < 300; ++i)
        ++drawn[rules::DrawChestBooster(random)];
    EXPECT_EQ(drawn.size(), 3u);
}

}  // namespace
