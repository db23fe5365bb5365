/*
 * Plays the board's timed effects frame by frame and checks when each step falls: the greying of a
 * lost board, the wipe on replay, the flight of broken blocks, pooled nodes that put themselves
 * away and the knocks of splinters. The fixture gives the board one store, one recording sound
 * manager and one pool, so a test acts on a cell and reads the outcome from these. A second lasts
 * 60 frames, and limits are tested in pairs, one frame before and on the frame. Random flights are
 * foretold by a second generator with the same seed. The last test runs inside the whole game.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "board/AutoDespawn.h"
#include "board/BreakBlockAnimation.h"
#include "board/BrokenBlockParticle.h"
#include "engine/ParticleEmitter.h"
#include "engine/Pool.h"
#include "engine/Random.h"
#include "engine/Store.h"
#include "foundation/Consts.h"
#include "foundation/PrefsUtils.h"
#include "foundation/SceneNames.h"
#include "scene/BoardEffectTemplates.h"
#include "scene/GameAssets.h"
#include "sound/SoundManager.h"
#include "sound/SoundRecord.h"
#include "support/BoardFixture.h"
#include "support/GameFixture.h"

using engine::Node;
using engine::Vec3;

namespace {

const std::string kBreakEffect(Templates::BREAK_EFFECT);

// A board with the authored break effect in its pool, a sound manager that records, and a store.
struct BoardEffectsTest : ::testing::Test, BoardFixture {
    // PrefsUtils and Random are shared by the whole process, so what is set here and in the tests
    // must be undone in the destructor. The pool and the sound manager have to exist before the
    // templates are registered, because the registration takes both.
    BoardEffectsTest() {
        PrefsUtils::SetStore(&store);
        sound = &world.Root().AddChild("SoundManager").AddComponent<SoundManager>();
        sound->m_Record = &record;
        board->m_Sound = sound;
        pool = &world.Root().AddChild("Pool").AddComponent<engine::Pool>();
        RegisterBoardEffectTemplates(assets, *pool, sound);
        // Cells ask the pool for their effect by template name, so every cell gets the name that
        // was registered above.
        for (int x = 0; x < 10; ++x)
            for (int y = 0; y < 10; ++y)
                board->GetElement(x, y)->m_BreakEffectTemplate = kBreakEffect;
    }
    ~BoardEffectsTest() override {
        // The scene goes first, while the store, the assets and the sound record still exist. The
        // world belongs to the base class, so left alone it would outlive these members. The store
        // pointer is cleared last, so that nothing keeps pointing at a store that is gone.
        engine::Random::FixClockSeed(false);
        world.scene.reset();
        PrefsUtils::SetStore(nullptr);
    }

    // A cell's grey overlay starts fully transparent and fades in to at most 0.8.
    bool Greyed(int x, int y) { return board->GetElement(x, y)->m_GrayRenderer->color.a < 0.81f; }

    // Greys a board whose cells (x, 0..2) are filled and gives the cells in the order they greyed.
    std::vector<std::pair<int, int>> GreyingOrder(uint64_t clockSeed) {
        // A second run in the same test relies on this reset to undo the grey overlays as well. If
        // they stayed at 0.8, all 30 cells would count as greyed in the first scan and the order
        // would be lost.
        board->ResetAllElements();
        for (int x = 0; x < 10; ++x)
            for (int y = 0; y < 3; ++y)
                board->GetElement(x, y)->FillWithData(wood);
        // The seed has to be fixed before HandleLose, which picks its random order from it.
        engine::Random::FixClockSeed(true, clockSeed);
        bool done = false;
        board->HandleLose([&done] { done = true; });
        std::vector<std::pair<int, int>> order;
        std::set<std::pair<int, int>> seen;
        // 30 cells x 0.05 s + 0.5 s is 120 frames and one more, so 200 leaves room and still ends
        // the loop if the callback never comes.
        for (int frame = 0; frame < 200 && !done; ++frame) {
            // The scan runs before the frame advances, so a cell greyed within the HandleLose call
            // itself is caught too. Cells grey 3 frames apart, so a scan finds one new cell at
            // most and its own x, y order can't distort the result.
            for (int x = 0; x < 10; ++x)
                for (int y = 0; y < 3; ++y)
                    if (Greyed(x, y) && seen.insert({x, y}).second) order.push_back({x, y});
            world.Frame();
        }
        EXPECT_TRUE(done);
        return order;
    }

    engine::MemoryStore store;
    // None loaded: the effects play without their sprites. Kept past the scene, whose pooled
    // templates refer to it.
    const GameAssets assets;
    SoundRecord record;
    SoundManager* sound = nullptr;
    engine::Pool* pool = nullptr;
};

TEST_F(BoardEffectsTest, LoseOnAnEmptyBoardTakesHalfASecondAndAFrameAndClearsTheSave) {
    PrefsUtils::SetString(Consts::PREFS_BOARD_SAVED_DATA, "{\"saved\":1}");
    int calls = 0;
    board->HandleLose([&calls] { ++calls; });
    // The save must survive until the wait is over: 29 frames are just short of 0.5 s.
    world.Frames(29);
    EXPECT_EQ(PrefsUtils::GetString(Consts::PREFS_BOARD_SAVED_DATA), "{\"saved\":1}");
    world.Frame();  // 0.5 s
    EXPECT_EQ(PrefsUtils::GetString(Consts::PREFS_BOARD_SAVED_DATA), "");
    // The save is overwritten with an empty string and its key stays, so code that looks for a
    // saved board must check the value and not just the key.
    EXPECT_TRUE(PrefsUtils::HasKey(Consts::PREFS_BOARD_SAVED_DATA));
    EXPECT_EQ(calls, 0);
    world.Frame();
    EXPECT_EQ(calls, 1);
    // Further frames show that the callback fires once and not again on later frames.
    world.Frames(10);
    EXPECT_EQ(calls, 1);
}

TEST_F(BoardEffectsTest, LoseGreysFilledCellsOneByOneAColumnAtATimeWithOneRowOrder) {
    const auto order = GreyingOrder(11);
    // Stops the test here on a wrong size, because the loops below index up to order[29].
    ASSERT_EQ(order.size(), 30u);
    // Columns outside, the same row order inside every column.
    std::vector<int> rows;
    for (size_t i = 0; i < 3; ++i)
        rows.push_back(order[i].second);
    std::set<int> columns;
    // Entries c * 3 to c * 3 + 2 belong to one column. The insert fails for a column seen before,
    // so ten successes mean that each column comes exactly once.
    for (size_t c = 0; c < 10; ++c) {
        const int x = order[c * 3].first;
        EXPECT_TRUE(columns.insert(x).second);
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(order[c * 3 + i].first, x);
            EXPECT_EQ(order[c * 3 + i].second, rows[i]);
        }
    }
    // The cells keep their data: the board empties later.
    EXPECT_NE(board->GetElement(0, 0)->typeData(), nullptr);
    // The same seed must repeat the order and another seed must change it, which shows that the
    // order really comes from the clock seed.
    EXPECT_EQ(GreyingOrder(11), order);
    EXPECT_NE(GreyingOrder(12), order);
}

TEST_F(BoardEffectsTest, LoseWaitsAFifthOfATenthPerFilledCell) {
    for (int y = 0; y < 3; ++y)
        board->GetElement(4, y)->FillWithData(wood);
    // A cell far from the others shows that the wait depends on the number of filled cells and not
    // on columns or rows.
    board->GetElement(7, 9)->FillWithData(wood);
    int calls = 0;
    board->HandleLose([&calls] { ++calls; });
    // 4 cells x 0.05 s + 0.5 s = 42 frames, then one more.
    world.Frames(42);
    EXPECT_EQ(calls, 0);
    world.Frame();
    EXPECT_EQ(calls, 1);
    for (auto [x, y] : {std::pair{4, 0}, {4, 1}, {4, 2}, {7, 9}})
        EXPECT_TRUE(Greyed(x, y));
    // An untouched overlay keeps an alpha above the 0.81 limit, so an empty cell reads as not
    // greyed.
    EXPECT_FALSE(Greyed(0, 0));
}

// The board is empty from the replay on, so the new game never meets the old one; the wipe
// only shrinks the old pictures away and grows the cells back.
TEST_F(BoardEffectsTest, ReplayEmptiesTheBoardAtOnceAndCallsBackAFrameLater) {
    FillAllBut(3, 3);
    int calls = 0;
    board->Replay([&calls] { ++calls; });
    // Read before any frame passes: all 19 spin sounds are asked for within the Replay call.
    const auto sounds = record.TakePlayedNames();
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "PlaySpin"), 19);
    EXPECT_EQ(sounds.size(), 19u);
    EXPECT_EQ(calls, 0);
    // The data is gone at once while the sprites stay for the animation. At frame 17 cell (9, 9)
    // still shows its picture, at frame 18 it is dropped, and by frame 36 every cell is back at
    // scale 1.
    EXPECT_EQ(board->FilledBits(), 0u);
    EXPECT_EQ(board->GetElement(9, 9)->typeData(), nullptr);
    world.Frame();
    EXPECT_EQ(calls, 1);
    world.Frames(16);
    EXPECT_LT(board->GetElement(0, 0)->GetNode().localScale.x, 0.1f);
    EXPECT_NE(board->GetElement(9, 9)->m_ForegroundRenderer->sprite, nullptr);
    world.Frame();  // 0.3 s
    EXPECT_EQ(board->GetElement(9, 9)->m_ForegroundRenderer->sprite, nullptr);
    world.Frames(18);
    for (int x = 0; x < 10; ++x)
        for (int y = 0; y < 10; ++y)
            EXPECT_FLOAT_EQ(board->GetElement(x, y)->GetNode().localScale.x, 1);
    EXPECT_EQ(calls, 1);
}

// The shared source, seeded, gives the flight's draws in order: angle, dx, dy.
struct Draws {
    int angle;
    float dx, dy;
};
Draws NextDraws(uint64_t seed, float spread) {
    // A generator of its own leaves the shared source untouched. The three draws must keep the
    // order and the ranges used by the effect, or the values no longer match.
    engine::RandomGenerator g(seed);
    Draws d;
    d.angle = g.Range(-270, 270);
    d.dx = g.Range(-spread, spread);
    d.dy = g.Range(2.f, 3.f);
    return d;
}

Node* OnlyEffectOut(engine::Pool& pool) {
    // Nodes stay children of the pool when they are put away, so only the active flag tells which
    // one is in use. It also means that a test may go on reading the returned node after its
    // despawn. The first active child is taken, and null means that none is out.
    for (const auto& child : pool.GetNode().Children())
        if (child->ActiveSelf()) return child.get();
    return nullptr;
}

TEST_F(BoardEffectsTest, PlainBreakPopsUpThenFallsFifteenAndReturnsAtScaleOne) {
    GridElement& cell = *board->GetElement(2, 7);
    cell.FillWithData(wood);
    const Vec3 start = cell.WorldPosition();
    // Seeded right before the break, so that the flight gets the first draws of the sequence.
    // NextDraws(5, 4) then yields the same angle, dx and dy.
    engine::Random::Seed(5);
    const Draws d = NextDraws(5, 4);
    cell.Break(&wood);
    Node* effect = OnlyEffectOut(*pool);
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->Position(), start);
    world.Frames(12);
    EXPECT_FLOAT_EQ(effect->localScale.x, 1.1f);
    world.Frames(12);  // the top of the pop
    EXPECT_NEAR(effect->Position().y, start.y + d.dy, 1e-4f);
    world.Frames(47);
    EXPECT_TRUE(effect->ActiveSelf());
    EXPECT_LT(effect->Position().y, start.y - 13);
    world.Frame();  // 1.2 s
    EXPECT_FALSE(effect->ActiveSelf());
    EXPECT_NEAR(effect->Position().x, start.x + d.dx, 1e-4f);
    // The fall ends 15 below the start, not below the top of the pop, so dy has no part in the
    // final height.
    EXPECT_NEAR(effect->Position().y, start.y - 15, 1e-4f);
    EXPECT_FLOAT_EQ(effect->localRotation, static_cast<float>(d.angle));
    // The pop changed the scale, so it must be back at one before the node serves again.
    EXPECT_EQ(effect->localScale, Vec3::One());
    EXPECT_EQ(pool->FreeCount(kBreakEffect), 1);
}

TEST_F(BoardEffectsTest, BombBreakFliesFifteenAwayFromTheExplosion) {
    struct Case {
        Vec3 offset;  // of the explosion from the cell
        Vec3 away;    // the flight, before the spread
    };
    // The offset gives only a direction. An explosion 2 above still throws the block 15 down,
    // ending at start.y - 15 + dy. With the explosion on the cell itself there is no direction,
    // and only the spread moves the block.
    for (const Case& c :
         {Case{{0, 0, 0}, {0, 0, 0}}, Case{{-1, 0, 0}, {15, 0, 0}}, Case{{0, 2, 0}, {0, -15, 0}}}) {
        GridElement& cell = *board->GetElement(5, 5);
        cell.FillWithData(wood);
        const Vec3 start = cell.WorldPosition();
        // Seeded anew for each case, since the flight before has already used up draws.
        engine::Random::Seed(9);
        const Draws d = NextDraws(9, 1);
        cell.BreakByBomb(start + c.offset);
        Node* effect = OnlyEffectOut(*pool);
        ASSERT_NE(effect, nullptr);
        world.Frames(71);
        EXPECT_TRUE(effect->ActiveSelf());
        world.Frame();
        EXPECT_FALSE(effect->ActiveSelf());
        EXPECT_NEAR(effect->Position().x, start.x + c.away.x + d.dx, 1e-4f);
        EXPECT_NEAR(effect->Position().y, start.y + c.away.y + d.dy, 1e-4f);
        EXPECT_FLOAT_EQ(effect->localRotation, static_cast<float>(d.angle));
        EXPECT_EQ(effect->localScale, Vec3::One());
    }
}

TEST_F(BoardEffectsTest, AHalfScaleBreakGrowsToFiftyFiveHundredthsAndReturnsAtOne) {
    // As a piece's cells break: spawned, halved, then started.
    Node* effect = pool->Spawn(kBreakEffect, {1, 1, 0});
    // The pop multiplies the scale found at the start: 0.5 x 1.1 = 0.55. The scale must therefore
    // be set before Break is called.
    effect->localScale = {0.5f, 0.5f, 1};
    effect->GetComponent<BreakBlockAnimation>()->Break();
    world.Frames(12);
    EXPECT_FLOAT_EQ(effect->localScale.x, 0.55f);
    EXPECT_FLOAT_EQ(effect->localScale.y, 0.55f);
    world.Frames(60);
    EXPECT_FALSE(effect->ActiveSelf());
    EXPECT_EQ(effect->localScale, Vec3::One());
}

TEST_F(BoardEffectsTest, TwoLinesStartNineteenEffectsAndAWarmPoolMakesNoNewOnes) {
    auto clearRowAndColumn = [this] {
        // Row 3 and column 5 share cell (5, 3), so 10 + 10 - 1 = 19 cells break, and the shared
        // one must be listed only once.
        for (int i = 0; i < 10; ++i) {
            board->GetElement(i, 3)->FillWithData(wood);
            board->GetElement(5, i)->FillWithData(wood);
        }
        int dummy = 0;
        const auto& cells = board->HandleBreakingElements({board->GetElement(5, 3)}, wood, dummy);
        EXPECT_EQ(cells.size(), 19u);
        for (GridElement* c : cells)
            c->Break(&wood);
    };
    clearRowAndColumn();
    EXPECT_EQ(pool->CreatedCount(), 19);
    EXPECT_EQ(board->FilledBits(), 0u);
    // Each flying block throws its splinters.
    int splinters = 0;
    // No frame has passed yet, so the splinters must be thrown within the Break call: 6 for each
    // of the 19 blocks.
    for (const auto& child : pool->GetNode().Children())
        splinters += child->GetComponentInChildren<engine::ParticleEmitter>()->AliveCount();
    EXPECT_EQ(splinters, 19 * 6);
    world.Frames(72);
    EXPECT_EQ(pool->FreeCount(kBreakEffect), 19);

    clearRowAndColumn();
    EXPECT_EQ(pool->CreatedCount(), 19);
    // No free node and still 19 created means that each old node is out again.
    EXPECT_EQ(pool->FreeCount(kBreakEffect), 0);
    world.Frames(72);
    EXPECT_EQ(pool->FreeCount(kBreakEffect), 19);
}

TEST_F(BoardEffectsTest, AutoDespawnCountsAgainAtEveryReuse) {
    pool->Register("Timed", [](Node& parent) -> Node& {
        Node& n = parent.AddChild("Timed");
        n.AddComponent<AutoDespawn>().m_DelayTime = 1;
        return n;
    });
    Node* n = pool->Spawn("Timed", {});
    world.Frames(59);
    EXPECT_TRUE(n->ActiveSelf());
    world.Frame();
    EXPECT_FALSE(n->ActiveSelf());
    EXPECT_EQ(pool->FreeCount("Timed"), 1);

    // Given back early and taken again: the old countdown must not cut the new use short.
    ASSERT_EQ(pool->Spawn("Timed", {}), n);
    // The first countdown has 30 frames left here. If it survived the despawn, the node would
    // vanish halfway through the 59 frames below.
    world.Frames(30);
    pool->Despawn(n);
    ASSERT_EQ(pool->Spawn("Timed", {}), n);
    world.Frames(59);
    EXPECT_TRUE(n->ActiveSelf());
    world.Frame();
    EXPECT_FALSE(n->ActiveSelf());
}

TEST_F(BoardEffectsTest, OneSplinterHitInFiveKnocksAndTheDealIsUntouched) {
    engine::Random::Seed(3);
    Node& n = world.Root().AddChild("Splinters");
    auto& emitter = n.AddComponent<engine::ParticleEmitter>();
    auto& particle = n.AddComponent<BrokenBlockParticle>();
    particle.m_Sound = sound;
    // The particle has hooked itself to the emitter by the end of this frame; the assertion below
    // checks it before the callback is used.
    world.Frame();
    ASSERT_TRUE(emitter.onCollision);
    record.TakePlayedNames();
    for (int i = 0; i < 2000; ++i)
        emitter.onCollision({0, 0, 0});
    (void)particle;
    const auto sounds = record.TakePlayedNames();
    const auto knocks = std::count(sounds.begin(), sounds.end(), "PlayParticleCollision");
    EXPECT_EQ(static_cast<size_t>(knocks), sounds.size());
    // One in five of 2000 is 400. The standard deviation is about 18, so a margin of 60 leaves
    // room for chance but not for another rate.
    EXPECT_NEAR(static_cast<double>(knocks), 400, 60);
    // The shared source still gives the first number of seed 3, so the 2000 knock decisions took
    // nothing from it. Otherwise sounds would change which pieces are dealt.
    engine::RandomGenerator expected(3);
    EXPECT_EQ(engine::Random::Range(0, 1 << 30), expected.Range(0, 1 << 30));
}

}  // namespace

namespace {

TEST(BoardEffectsInGameTest, LoseGreysWithTheGrayLooksOfTheCellTypes) {
    GameFixture g;
    ASSERT_TRUE(g.RunUntil(GameState::Playing));
    Board& b = g.game().board();
    const auto& types = g.game().gridElementTypeConfigures();
    const GridElementTypeData& wood = *types.GetDataByType(GridElementType::Wood);
    const GridElementTypeData& gray = *types.GetDataByType(GridElementType::Gray);
    b.GetElement(1, 1)->FillWithData(wood);
    b.GetElement(6, 2)->FillWithData(wood);
    b.GetElement(6, 2)->FillStar();
    bool done = false;
    b.HandleLose([&done] { done = true; });
    // Two filled cells take 2 x 0.05 s + 0.5 s = 36 frames and one more, well within 60.
    for (int i = 0; i < 60 && !done; ++i)
        g.Frame();
    ASSERT_TRUE(done);
    // The overlay takes its picture from the Gray type and not from the cell's own Wood type. A
    // cell with a star needs the variant with the star, and an empty cell gets none.
    EXPECT_EQ(b.GetElement(1, 1)->m_GrayRenderer->sprite, gray.icon);
    EXPECT_EQ(b.GetElement(6, 2)->m_GrayRenderer->sprite, gray.iconWithStar);
    EXPECT_EQ(b.GetElement(0, 0)->m_GrayRenderer->sprite, nullptr);
}

}  // namespace
