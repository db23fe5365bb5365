/*
 * Checks how pieces are dealt into the three-slot tray: which shape, angle and stars come up, how
 * slots empty and refill, and what a reset clears. SpawnerWorld builds a spawner, a pool and three
 * slot anchors over a catalogue chosen by the test; Deal draws single pieces and pools them again
 * at once, while Refill deals whole trays. Draws come from the shared random generator, so tests
 * whose outcome depends on chance seed it first, and several count the rare outcome to prove that
 * it occurred. Stored trays live in PrefsUtils, which outlasts a single world.
 */
#include "blocks/BlockSpawner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "blocks/BlockTestSupport.h"
#include "engine/Pool.h"
#include "engine/Random.h"
#include "foundation/Consts.h"
#include "foundation/Logger.h"
#include "foundation/PrefsUtils.h"
#include "support/TestWorld.h"

namespace {

using A = BlockAngle;
using engine::Vec3;

const Cells kOne{{0, 0}};
const Cells kTwo{{0, 0}, {1, 0}};
const Cells kFive{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}};

// A spawner over a small catalogue, wired as the scene wires the real one.
struct SpawnerWorld {
    explicit SpawnerWorld(BlockConfigures c) : catalogue(std::move(c)) {
        pool = &world.Root().AddChild("Pool").AddComponent<engine::Pool>();
        for (const BlockData& d : catalogue.blocks) {
            const Cells cells = d.childrenCoordinateByAngleList.front().childrenCoordinate;
            const std::string name = d.shapeTemplate;
            // The factory captures copies, because the pool calls it later, when the loop's name
            // and cells are gone.
            pool->Register(name, [name, cells](engine::Node& parent) -> engine::Node& {
                return MakePiece(parent, name, cells).GetNode();
            });
        }
        engine::Node& group = world.Root().AddChild("BlockGroup");
        // The spawner sits on the group and the pieces hang under the group's child, so moving the
        // group moves the whole tray.
        group.localPosition = {0, -7.5f, 0};
        container = &group.AddChild("Blocks");
        spawner = &group.AddComponent<BlockSpawner>();
        for (int i = 0; i < 3; ++i) {
            engine::Node& anchor = container->AddChild("Slot");
            // The anchors are centred on the middle slot: x is -3.6, 0 and 3.6.
            anchor.localPosition = {3.6f * static_cast<float>(i - 1), 0, 0};
            spawner->m_SpawningPositions[static_cast<size_t>(i)] = &anchor;
        }
        spawner->m_BlockContainer = container;
        spawner->m_Configures = &catalogue;
        types.m_Configures = {{GridElementType::Gray}, looks.wood};
        spawner->m_GridElementTypeConfigures = &types;
        bool configured = false;
        spawner->Configure([&] { configured = true; });
        // Configure reports back a frame later. Running that frame here also means the captured
        // local is still alive when the callback fires.
        world.Frame();
        EXPECT_TRUE(configured);
    }

    std::vector<std::string> Deal(int count) {
        std::vector<std::string> ids;
        for (int i = 0; i < count; ++i) {
            // Zero asks for no stars. The piece goes back to the pool once its id is noted, yet
            // the deal still counts for the spawn rules. A null piece is recorded as an empty id,
            // which keeps list positions equal to deal numbers.
            Block* b = spawner->SpawnRandomBlock(0);
            ids.push_back(b ? b->Id() : "");
            if (b) pool->Despawn(b->NodePtr());
        }
        return ids;
    }
    // Deals a tray and waits out its one-frame gap and its growing in.
    void Refill() {
        spawner->SpawnAndShowBlocks();
        // One frame of gap and 13 of growing, the same split that the refill test below steps
        // through.
        world.Frames(14);
    }

    BlockConfigures catalogue;  // outlives the rules that point into it
    WoodLooks looks;
    GridElementTypeConfigures types;
    // Declared after the catalogue, the looks and the types, so it is destroyed before them, while
    // its nodes may still point at them. The raw pointers below refer to objects inside this
    // world.
    TestWorld world;
    engine::Pool* pool = nullptr;
    engine::Node* container = nullptr;
    BlockSpawner* spawner = nullptr;
};

TEST(BlockSpawner, ConfigurationBuildsOneRulePerShapeAndEndsAFrameLater) {
    TestWorld world;
    // The entries after the cells are the deals that must come first, the limit per group and the
    // allowed angles: Late joins after 2 deals, at most once in a group of 3.
    BlockConfigures c = MakeCatalogue(3, {{"One", kOne}, {"Late", kTwo, 2, 1, {A::ANGLE_90}}});
    BlockSpawner& s = world.Root().AddChild("Spawner").AddComponent<BlockSpawner>();
    s.m_Configures = &c;
    int doneAt = -1;
    // Still -1 right after the call, so the callback did not run inside Configure; 1 then shows
    // that it came with the first frame.
    s.Configure([&] { doneAt = static_cast<int>(world.Clock().FrameCount()); });
    EXPECT_EQ(doneAt, -1);
    world.Frame();
    EXPECT_EQ(doneAt, 1);
    ASSERT_EQ(s.blockRules().size(), 2u);
    const BlockSpawnRule* late = s.GetSpawnRuleById("Late");
    ASSERT_NE(late, nullptr);
    EXPECT_EQ(late, &s.blockRules()[1]);
    EXPECT_EQ(late->probability, 0);  // not yet available
    EXPECT_EQ(s.blockRules()[0].probability, 1);
    EXPECT_EQ(late->availableAngles, &c.blocks[1].availableAngles);  // shared, not copied
    EXPECT_EQ(late->limitCountOnARow, 1);
    // A turn by 90 sends (x, y) to (y, -x), so the second cell (1, 0) becomes (0, -1).
    EXPECT_EQ(late->GetChildrenCoordinatesByAngle(A::ANGLE_90), (Cells{{0, 0}, {0, -1}}));
    EXPECT_EQ(s.GetSpawnRuleById("None"), nullptr);
    EXPECT_EQ(s.spawnedCount(), 0);
}

TEST(BlockSpawnRule, AnglesComeFromTheAllowedListAndUnknownAnglesGiveTheFirstOrientation) {
    BlockConfigures c = MakeCatalogue(3, {{"Two", kTwo, 0, -1, {A::ANGLE_90, A::ANGLE_270}}});
    BlockSpawnRule rule;
    rule.availableAngles = &c.blocks[0].availableAngles;
    rule.childrenCoordinatesByAngleList = &c.blocks[0].childrenCoordinateByAngleList;
    std::set<A> seen;
    engine::Random::Seed(5);
    // With two angles to choose from, 200 draws make it practically impossible to miss one by
    // chance.
    for (int i = 0; i < 200; ++i)
        seen.insert(rule.GetRandomAngle());
    EXPECT_EQ(seen, (std::set<A>{A::ANGLE_90, A::ANGLE_270}));
    // Addresses are compared: an angle that the list lacks gives a reference to the catalogue's
    // own first orientation, not a copy.
    EXPECT_EQ(&rule.GetChildrenCoordinatesByAngle(static_cast<A>(45)),
              &c.blocks[0].childrenCoordinateByAngleList[0].childrenCoordinate);
}

// Each case deals `deals` pieces per seed over its catalogue and checks the ids in deal order.
struct RuleCase {
    const char* name;
    int group;
    std::vector<ShapeSpec> shapes;
    int deals;
    std::function<void(const std::vector<std::string>&)> check;
};

// Counts id from deal `from` up to but not including `to`. The range must lie within ids, so the
// grouped cases deal a whole multiple of their group size: 30 in threes, 40 in fours.
int Count(const std::vector<std::string>& ids, size_t from, size_t to, const std::string& id) {
    return static_cast<int>(
        std::count(ids.begin() + static_cast<long>(from), ids.begin() + static_cast<long>(to), id));
}

TEST(BlockSpawner, SpawnRules) {
    const RuleCase cases[] = {
        {"the first deal leaves out shapes that come later",
         3,
         {{"One", kOne}, {"Two", kTwo}, {"Late", kFive, 1}},
         1,
         [](const auto& ids) { EXPECT_NE(ids[0], "Late"); }},
        {"a late shape joins once enough pieces were dealt",
         3,
         {{"One", kOne}, {"Late", kFive, 4}},
         40,
         [](const auto& ids) {
             // Late needs 4 earlier deals, so indices 0 to 3 must be free of it, and index 4 is
             // the first where it may appear.
             EXPECT_EQ(Count(ids, 0, 4, "Late"), 0);
             EXPECT_GT(Count(ids, 4, ids.size(), "Late"), 0);
         }},
        {"a limited shape comes at most once in each group of three",
         3,
         {{"One", kOne}, {"Five", kFive, 0, 1}},
         30,
         [](const auto& ids) {
             int groupsWithOne = 0;
             for (size_t g = 0; g < ids.size(); g += 3) {
                 EXPECT_LE(Count(ids, g, g + 3, "Five"), 1) << "group at deal " << g;
                 // With at most one Five in a group, this sum is the number of groups that got
                 // one.
                 groupsWithOne += Count(ids, g, g + 3, "Five");
             }
             EXPECT_GT(groupsWithOne, 3);  // the limit bites, the shape is not shut out
         }},
        {"a limit of two in groups of four",
         4,
         {{"One", kOne}, {"Two", kTwo, 0, 2}},
         40,
         [](const auto& ids) {
             for (size_t g = 0; g < ids.size(); g += 4)
                 EXPECT_LE(Count(ids, g, g + 4, "Two"), 2);
         }},
        {"with every weight zero the first shape is dealt",
         3,
         {{"First", kTwo, 5}, {"Second", kOne, 5}},
         3,
         [](const auto& ids) {
             // Both shapes wait for 5 deals and only 3 are made, so neither ever has a weight; the
             // draw still has to give a piece and falls back to the first.
             EXPECT_EQ(ids, (std::vector<std::string>{"First", "First", "First"}));
         }},
        {"a shape with a zero limit is never dealt",
         3,
         {{"One", kOne}, {"Never", kTwo, 0, 0}},
         12,
         [](const auto& ids) { EXPECT_EQ(Count(ids, 0, ids.size(), "Never"), 0); }},
    };
    for (const RuleCase& c : cases) {
        SCOPED_TRACE(c.name);
        for (uint64_t seed = 1; seed <= 20; ++seed) {
            // A new world for each seed starts the deal count and the group at zero. Seeding comes
            // after it is built, so nothing drawn while building can shift the deals.
            SpawnerWorld w(MakeCatalogue(c.group, c.shapes));
            engine::Random::Seed(seed);
            c.check(w.Deal(c.deals));
        }
    }
}

TEST(BlockSpawner, GroupsCountAgainFromTheStartAfterAReset) {
    SpawnerWorld w(MakeCatalogue(3, {{"One", kOne}, {"Five", kFive, 0, 1}}));
    int fiveOnBothSides = 0;
    for (uint64_t seed = 1; seed <= 60; ++seed) {
        engine::Random::Seed(seed);
        // Two deals leave the group of three unfinished.
        const auto before = w.Deal(2);
        w.spawner->Reset();
        EXPECT_EQ(w.spawner->spawnedCount(), 0);
        const auto after = w.Deal(3);
        // Deals 1-2 and the fresh 1-3 are different groups: Five may come in both.
        EXPECT_LE(Count(after, 0, 3, "Five"), 1);
        // Without a restart, the first deal after the reset would be the third of the old group,
        // and a Five in the first two would bar another there. Seeing Five on both sides at least
        // once therefore proves that the group began anew.
        if (Count(before, 0, 2, "Five") && Count(after, 0, 1, "Five")) ++fiveOnBothSides;
        // The world is reused for the next seed, which has to begin at a group's start too.
        w.spawner->Reset();
    }
    EXPECT_GT(fiveOnBothSides, 0);
}

TEST(BlockSpawner, WeightedDrawMatchesTheRules) {
    // Groups of two, A at most once per group: A is dealt 5/18 of the time, B and C 13/36 each.
    SpawnerWorld w(MakeCatalogue(2, {{"A", kOne, 0, 1}, {"B", kOne}, {"C", kOne}}));
    engine::Random::Seed(2024);
    std::map<std::string, int> counts;
    const int deals = 36000;
    for (const auto& id : w.Deal(deals))
        ++counts[id];
    // About 10000 of the 36000 deals should be A. The tolerance is about five standard deviations,
    // wide enough for chance yet narrow enough to tell 5/18 from the plain third that an ignored
    // limit would give.
    EXPECT_NEAR(counts["A"] / double(deals), 5 / 18.0, 0.012);
    EXPECT_NEAR(counts["B"] / double(deals), 13 / 36.0, 0.012);
    EXPECT_NEAR(counts["C"] / double(deals), 13 / 36.0, 0.012);
}

TEST(BlockSpawner, StarsLandOnDistinctCellsOfThePiece) {
    SpawnerWorld w(MakeCatalogue(3, {{"One", kOne}, {"Five", kFive, 0, -1, {A::ANGLE_90}}}));
    engine::Random::Seed(9);
    // The set is given its own ordering, by x and then by y. The lambda captures nothing, so it
    // converts to the function pointer type named here.
    std::set<GridCoordinate, bool (*)(const GridCoordinate&, const GridCoordinate&)> cells(
        [](const GridCoordinate& a, const GridCoordinate& b) {
            return a.x != b.x ? a.x < b.x : a.y < b.y;
        });
    int twoStarPieces = 0;
    for (int i = 0; i < 200; ++i) {
        Block* b = w.spawner->SpawnRandomBlock(2);
        ASSERT_NE(b, nullptr);
        const auto& stars = b->starCoordinates();
        // Two stars are asked for, but a one-cell piece has room for one, so the smaller number
        // counts.
        ASSERT_EQ(stars.size(), std::min<size_t>(2, b->relativeGridCoordinates().size()));
        for (const auto& s : stars)
            EXPECT_NE(std::find(b->relativeGridCoordinates().begin(),
                                b->relativeGridCoordinates().end(), s),
                      b->relativeGridCoordinates().end());
        if (stars.size() == 2) {
            ++twoStarPieces;
            EXPECT_FALSE(stars[0].Compare(stars[1]));
            cells.insert(stars[0]);
            cells.insert(stars[1]);
        }
        // The star cells show the star look.
        for (size_t c = 0; c < b->elementRenderers().size(); ++c) {
            // Renderer c belongs to cell c, and stars and cells use the same turned coordinates,
            // so a lookup by coordinate tells which sprite to expect.
            const bool star = std::find(stars.begin(), stars.end(),
                                        b->relativeGridCoordinates()[c]) != stars.end();
            EXPECT_EQ(b->elementRenderers()[c]->sprite, star ? &w.looks.iconStar : &w.looks.icon);
        }
        w.pool->Despawn(b->NodePtr());
    }
    EXPECT_GT(twoStarPieces, 50);
    EXPECT_EQ(cells.size(), 5u);  // the shuffle reaches every cell
}

TEST(BlockSpawner, BudgetFallsByTheDrawnNumberEvenPastTheCells) {
    // One-cell pieces, one angle: each deal draws its star number, the shape and the angle.
    SpawnerWorld w(MakeCatalogue(3, {{"One", kOne}}));
    // The six equally likely entries give no star in half of the refills, one in a third and two
    // in a sixth.
    const int32_t table[6] = {0, 0, 0, 1, 1, 2};
    int pastTheCells = 0;
    for (uint64_t seed = 1; seed <= 300; ++seed) {
        engine::Random::Seed(seed);
        // A copy of the seeded generator, taken before the refill, yields the numbers that the
        // spawner will draw. It has to follow the same order of draws, including those whose
        // result is not used here, or it falls out of step.
        engine::RandomGenerator mirror = engine::Random::Shared();
        w.Refill();
        int32_t budget = table[mirror.Range(0, 6)];
        for (int slot = 0; slot < 3; ++slot) {
            // The upper bound is exclusive, so k runs from 0 to the budget. With a budget of 2 and
            // k = 2, a one-cell piece shows one star, yet the budget drops to 0 and the later
            // slots get none.
            const int32_t k = mirror.Range(0, budget + 1);
            mirror.Value();
            mirror.Range(0, 1);
            const Block* b = w.spawner->GetBlock(slot);
            ASSERT_NE(b, nullptr);
            EXPECT_EQ(b->starCoordinates().size(), std::min<size_t>(static_cast<size_t>(k), 1))
                << "seed " << seed << " slot " << slot;
            if (k == 2) ++pastTheCells;
            budget -= k;
        }
        w.spawner->Reset();
    }
    // Slot 0 alone draws 2 with chance 1/6 * 1/3 = 1/18, about 17 of the 300 seeds, so this bound
    // leaves plenty of room.
    EXPECT_GT(pastTheCells, 5);
}

TEST(BlockSpawner, BudgetOfTwoSpentBySlotZeroLeavesTheOthersBare) {
    SpawnerWorld w(MakeCatalogue(3, {{"One", kOne}, {"Two", kTwo}}));
    int spent = 0;
    for (uint64_t seed = 1; seed <= 400; ++seed) {
        engine::Random::Seed(seed);
        w.Refill();
        int total = 0;
        for (int slot = 0; slot < 3; ++slot)
            total += static_cast<int>(w.spawner->GetBlock(slot)->starCoordinates().size());
        EXPECT_LE(total, 2);
        // This needs the two-cell shape in slot 0, a budget of 2 and a draw that spends it all at
        // once.
        if (w.spawner->GetBlock(0)->starCoordinates().size() == 2) {
            ++spent;
            EXPECT_TRUE(w.spawner->GetBlock(1)->starCoordinates().empty());
            EXPECT_TRUE(w.spawner->GetBlock(2)->starCoordinates().empty());
        }
        w.spawner->Reset();
    }
    EXPECT_GT(spent, 5);
}

TEST(BlockSpawner, RefillFillsTheTrayAtOnceAndGrowsItInAFrameLater) {
    SpawnerWorld w(MakeCatalogue(3, {{"One", kOne}, {"Two", kTwo, 0, -1, {A::ANGLE_90}}}));
    engine::Random::Seed(3);
    EXPECT_TRUE(w.spawner->CheckIfShouldBeSpawnMore());
    w.spawner->SpawnAndShowBlocks();
    // The slots count as filled while the pieces are still hidden at scale zero, so a check made
    // during the gap does not ask for another tray.
    EXPECT_FALSE(w.spawner->CheckIfShouldBeSpawnMore());
    EXPECT_EQ(w.spawner->spawnedCount(), 3);
    for (int slot = 0; slot < 3; ++slot) {
        Block* b = w.spawner->GetBlock(slot);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->GetNode().Parent(), w.container);
        // Piece and anchor share the container as parent, so their local positions agree, while
        // originalPosition is compared in world coordinates.
        EXPECT_EQ(b->GetNode().localPosition, w.spawner->spawningPositions()[slot]->localPosition);
        EXPECT_EQ(b->originalPosition(), w.spawner->spawningPositions()[slot]->Position());
        EXPECT_EQ(b->GetNode().localScale, Vec3(0, 0, 0));
        EXPECT_EQ(b->typeData().icon, &w.looks.icon);
    }
    w.world.Frame();  // the gap: still hidden
    EXPECT_EQ(w.spawner->GetBlock(1)->GetNode().localScale, Vec3(0, 0, 0));
    w.world.Frames(13);
    for (int slot = 0; slot < 3; ++slot)
        EXPECT_EQ(w.spawner->GetBlock(slot)->GetNode().localScale, Vec3(0.5f, 0.5f, 0.5f));
}

TEST(BlockSpawner, SlotsEmptyOneByOneAndTheLastRefills) {
    SpawnerWorld w(MakeCatalogue(3, {{"One", kOne}}));
    w.Refill();
    Block* middle = w.spawner->GetBlock(1);
    w.spawner->RemoveBlock(1);  // the caller owns it now
    EXPECT_EQ(w.spawner->GetBlock(1), nullptr);
    EXPECT_TRUE(middle->GetNode().ActiveInHierarchy());
    // Emptying an empty slot, or a slot number outside 0 to 2, is ignored and leaves the other
    // slots as they were.
    w.spawner->RemoveBlock(1);
    w.spawner->RemoveBlock(-1);
    w.spawner->RemoveBlock(3);
    EXPECT_NE(w.spawner->GetBlock(0), nullptr);
    EXPECT_NE(w.spawner->GetBlock(2), nullptr);
    EXPECT_EQ(w.spawner->GetBlock(3), nullptr);
    EXPECT_FALSE(w.spawner->CheckIfShouldBeSpawnMore());

    w.spawner->DespawnBlock(0);
    EXPECT_EQ(w.spawner->GetBlock(0), nullptr);
    // Unlike RemoveBlock, DespawnBlock gives the piece back to the pool.
    EXPECT_EQ(w.pool->FreeCount("One"), 1);
    EXPECT_EQ(w.spawner->spawnedCount(), 3);
    w.spawner->DespawnBlock(2);  // the tray is empty: three new pieces at once
    EXPECT_EQ(w.spawner->spawnedCount(), 6);
    for (int slot = 0; slot < 3; ++slot)
        EXPECT_NE(w.spawner->GetBlock(slot), nullptr);
    // The middle piece was handed to the caller and never went back to the pool, so the pool
    // cannot deal it a second time.
    EXPECT_NE(w.spawner->GetBlock(1), middle);
}

TEST(BlockSpawner, ContinueRewardIsThreeSingleCellsWithAStar) {
    SpawnerWorld w(MakeCatalogue(3, {{"One", kOne}, {"Two", kTwo, 0, -1, {A::ANGLE_270}}}));
    engine::Random::Seed(4);
    w.Refill();
    // Rotate mode is switched on and slot 2 emptied first, so the reward is dealt over occupied
    // and empty slots alike, and a mode carried over from an earlier piece would show.
    w.spawner->GetBlock(0)->TurnRotateMode(true);
    w.spawner->RemoveBlock(2);
    const int before = w.spawner->spawnedCount();
    w.spawner->SpawnAndShow3SingleBlocksWithStar();
    EXPECT_EQ(w.spawner->spawnedCount(), before + 3);
    for (int slot = 0; slot < 3; ++slot) {
        Block* b = w.spawner->GetBlock(slot);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->Id(), "One");
        EXPECT_EQ(b->blockAngle(), A::ANGLE_0);
        EXPECT_EQ(b->starCoordinates(), (Cells{{0, 0}}));
        EXPECT_FALSE(b->isRotateMode());
        EXPECT_EQ(b->elementRenderers()[0]->sprite, &w.looks.iconStar);
    }
    w.world.Frames(13);  // shown at once, no frame gap
    EXPECT_EQ(w.spawner->GetBlock(2)->GetNode().localScale, Vec3(0.5f, 0.5f, 0.5f));
}

TEST(BlockSpawner, ResetEmptiesTheTrayAndTheStoredTray) {
    SpawnerWorld w(MakeCatalogue(3, {{"One", kOne}}));
    PrefsUtils::SetString(Consts::PREFS_BLOCK_SAVED_DATA, "{\"blocks\":[]}");
    w.Refill();
    w.spawner->Reset();
    EXPECT_TRUE(w.spawner->CheckIfShouldBeSpawnMore());
    EXPECT_EQ(w.spawner->spawnedCount(), 0);
    EXPECT_EQ(w.pool->FreeCount("One"), 3);
    EXPECT_TRUE(PrefsUtils::HasKey(Consts::PREFS_BLOCK_SAVED_DATA));
    // The default "x" would come back if the key were gone, so this tells a blanked entry from a
    // deleted one.
    EXPECT_EQ(PrefsUtils::GetString(Consts::PREFS_BLOCK_SAVED_DATA, "x"), "");

    PrefsUtils::SetString(Consts::PREFS_BLOCK_SAVED_DATA, "{\"blocks\":[]}");
    // Losing has to blank the entry too, or the tray of a finished game would stay stored.
    w.spawner->HandleLose();
    EXPECT_EQ(PrefsUtils::GetString(Consts::PREFS_BLOCK_SAVED_DATA, "x"), "");
    // The preferences outlast this world, so they are cleared for the tests that follow.
    PrefsUtils::DeleteAll();
}

TEST(BlockSpawner, WithNothingStoredATrayWithoutStarsIsDealtAndCounted) {
    SpawnerWorld w(MakeCatalogue(3, {{"One", kOne}, {"Two", kTwo}}));
    PrefsUtils::DeleteKey(Consts::PREFS_BLOCK_SAVED_DATA);
    for (uint64_t seed = 1; seed <= 20; ++seed) {
        engine::Random::Seed(seed);
        w.spawner->LoadSavedBlocks();
        for (int slot = 0; slot < 3; ++slot) {
            ASSERT_NE(w.spawner->GetBlock(slot), nullptr);
            EXPECT_TRUE(w.spawner->GetBlock(slot)->starCoordinates().empty());
            EXPECT_EQ(w.spawner->GetBlock(slot)->GetNode().localScale, Vec3(0, 0, 0));
        }
        EXPECT_EQ(w.spawner->spawnedCount(), 3);
        w.spawner->Reset();
    }
    // Each piece ever created must be free in the pool again; a smaller sum would mean that a
    // reset lost one.
    EXPECT_EQ(w.pool->CreatedCount(), w.pool->FreeCount("One") + w.pool->FreeCount("Two"));
}

TEST(BlockSpawner, SameSeedDealsTheSameTrays) {
    auto trays = [](uint64_t seed) {
        // Five joins after 3 deals, that is from the second tray on, so the comparison also covers
        // the deal count and the group limit.
        SpawnerWorld w(MakeCatalogue(3, {{"One", kOne},
                                         {"Two", kTwo, 0, -1, {A::ANGLE_0, A::ANGLE_90}},
                                         {"Five", kFive, 3, 1, {A::ANGLE_0, A::ANGLE_90}}}));
        engine::Random::Seed(seed);
        std::vector<std::string> out;
        for (int tray = 0; tray < 5; ++tray) {
            w.Refill();
            for (int slot = 0; slot < 3; ++slot) {
                const Block* b = w.spawner->GetBlock(slot);
                // The text holds the id, the angle and the stars, so equal texts mean equal deals.
                out.push_back(b->ToJSON().dump());
            }
            // DespawnBlock on the last slot would deal a tray by itself, and Reset would put the
            // deal count back to zero and so keep Five out.
            for (int slot = 0; slot < 3; ++slot)
                w.spawner->RemoveBlock(slot);
        }
        return out;
    };
    EXPECT_EQ(trays(11), trays(11));
    EXPECT_NE(trays(11), trays(12));
}

TEST(BlockSpawner, SlotPlacesAndShowingAndHiding) {
    SpawnerWorld w(MakeCatalogue(3, {{"One", kOne}}));
    EXPECT_EQ(w.spawner->GetTutorialBlockWorldPosition(), engine::Vec2(0, -7.5f));
    w.spawner->Hide(0.5f);
    // Half a second is 30 frames; one more makes sure that the move has ended.
    w.world.Frames(31);
    EXPECT_FLOAT_EQ(w.spawner->GetNode().localPosition.y, -15);
    w.spawner->Show(0.5f);
    w.world.Frames(15);
    // Out-cubic: well past halfway at half time.
    EXPECT_GT(w.spawner->GetNode().localPosition.y, -6.13f - (15 - 6.13f) * 0.2f);
    w.world.Frames(16);
    // Show ends at its own height of -6.13, not at the -7.5 where the group started.
    EXPECT_FLOAT_EQ(w.spawner->GetNode().localPosition.y, -6.13f);
}

TEST(BlockSpawner, FewerThanThreeSlotAnchorsAreReported) {
    SpawnerWorld w(MakeCatalogue(3, {{"One", kOne}}));
    Logger::SetCapture(true);
    // Drops what was captured earlier, so the checks see only the lines from OnValidate.
    Logger::TakeCapturedLines();
    w.spawner->OnValidate();
    EXPECT_TRUE(Logger::TakeCapturedLines().empty());
    w.spawner->m_SpawningPositions[2] = nullptr;
    w.spawner->OnValidate();
    const auto lines = Logger::TakeCapturedLines();
    // Capturing ends before the ASSERT, which returns from the test when it fails and would leave
    // it on for later tests.
    Logger::SetCapture(false);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("Block Spawner: need 3 spawning positions"), std::string::npos);
}

}  // namespace
