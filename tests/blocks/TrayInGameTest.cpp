/*
 * Runs the whole game from a fixture until play starts and checks the tray it deals: repeatable
 * for a seed, laid out under the board, and counted afresh after a replay. State is read both from
 * the script's JSON output and directly from the spawner.
 */
#include <gtest/gtest.h>

#include "blocks/Block.h"
#include "blocks/BlockSpawner.h"
#include "engine/Node.h"
#include "support/GameFixture.h"

namespace {

nlohmann::json TrayAtStart(uint64_t seed) {
    // Every call builds its own game, so equal trays can only come from the seed.
    GameFixture g(450, 800, seed);
    EXPECT_EQ(g.Script("until-state Playing\nstate\n"), 0) << g.err.str();
    return g.LastState()["tray"];
}

TEST(TrayInGame, SeededStartDealsTheSameTrayEveryTime) {
    const auto tray = TrayAtStart(1);
    ASSERT_EQ(tray.size(), 3u);
    for (const auto& piece : tray) {
        ASSERT_TRUE(piece.is_object()) << tray;
        EXPECT_TRUE(piece["active"]);
        EXPECT_TRUE(piece["stars"].empty());  // the first tray carries no stars
        EXPECT_EQ(piece["cells"][0], nlohmann::json::array({0, 0}));
    }
    EXPECT_EQ(TrayAtStart(1), tray);
    EXPECT_NE(TrayAtStart(7), tray);
}

TEST(TrayInGame, PiecesRestAtHalfSizeInThreeSlotsUnderTheBoard) {
    GameFixture g;
    // The extra 0.3 seconds let the dealt pieces grow to their resting size.
    ASSERT_EQ(g.Script("until-state Playing\nseconds 0.3\nstate\n"), 0) << g.err.str();
    BlockSpawner& spawner = g.game().spawner();
    const float boardBottom = g.game().m_BoardTransform->Position().y - 5;
    float lastX = -100;
    for (int slot = 0; slot < 3; ++slot) {
        Block* b = spawner.GetBlock(slot);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->GetNode().localScale, engine::Vec3(0.5f, 0.5f, 0.5f));
        const engine::Vec3 p = b->GetNode().Position();
        // The rect is in unscaled units, hence the factor 0.5: a height of 2 reaches 0.5 above the
        // piece's position.
        EXPECT_LT(p.y + 0.5f * b->blockRect().size.y / 2, boardBottom);
        EXPECT_GT(p.x, lastX);
        lastX = p.x;
        EXPECT_EQ(g.LastState()["tray"][slot]["id"], b->Id());
    }
    EXPECT_EQ(spawner.spawnedCount(), 3);
}

TEST(TrayInGame, ReplayDealsAFreshTrayCountedFromZero) {
    GameFixture g;
    ASSERT_TRUE(g.RunUntil(GameState::Playing));
    BlockSpawner& spawner = g.game().spawner();
    spawner.RemoveBlock(0);
    spawner.RemoveBlock(1);
    spawner.DespawnBlock(2);  // the tray refills
    // Three from the first deal and three from the refill.
    EXPECT_EQ(spawner.spawnedCount(), 6);
    g.game().Replay();
    g.Frames(2);  // the board calls back a frame later; the replay goes on the frame after
    EXPECT_EQ(g.game().state(), GameState::Playing);
    // A count carried over the replay would read 9 here.
    EXPECT_EQ(spawner.spawnedCount(), 3);
    for (int slot = 0; slot < 3; ++slot)
        EXPECT_NE(spawner.GetBlock(slot), nullptr);
}

}  // namespace
