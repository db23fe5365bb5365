// A player whose disk fills up and frees again: what was done while it was full still counts
// after a restart, and the player is told when saving stops and when it works again.

#include <gtest/gtest.h>

#include <string>

#include "support/GameFixture.h"
#include "support/SmallDisk.h"

namespace {

nlohmann::json Played(GameFixture& g, const std::string& script) {
    EXPECT_EQ(g.Script(script + "state\n"), 0) << g.err.str();
    return g.LastState();
}

// What a restart must give back of a tray: its pieces and their angles.
nlohmann::json Pieces(const nlohmann::json& state) {
    nlohmann::json pieces = nlohmann::json::array();
    for (const auto& slot : state["tray"])
        pieces.push_back(slot.is_null() ? slot : nlohmann::json{slot["id"], slot["angle"]});
    return pieces;
}

TEST(FullDiskGame, ASwitchSpentWhileTheDiskIsFullStaysSpentAfterARestart) {
    SmallDisk disk(8 << 20);
    if (!disk.Mounted()) GTEST_SKIP() << "no tmpfs can be mounted here";
    const std::string data = disk.Path() + "/data";
    nlohmann::json switched;
    {
        GameFixture g(450, 800, 1, true, data);
        const auto started = Played(g, "until-state Playing\nseconds 5\n");
        ASSERT_EQ(started["boosters"]["switch"], 3);
        ASSERT_FALSE(started["screens"]["notice"]["visible"]);

        ASSERT_TRUE(disk.Fill());
        const auto spent = Played(g, "press-tag \"Use Switch\"\nseconds 1\n");
        EXPECT_EQ(spent["boosters"]["switch"], 2);
        EXPECT_TRUE(spent["screens"]["notice"]["visible"]);
        EXPECT_EQ(spent["screens"]["notice"]["text"],
                  "Saving is off: the game cannot be saved for now");

        disk.Free();
        const auto saved = Played(g, "focus lost\nfocus gained\nseconds 1\n");
        EXPECT_TRUE(saved["screens"]["notice"]["visible"]);
        EXPECT_EQ(saved["screens"]["notice"]["text"], "Saving works again: progress is kept");
        switched = Pieces(saved);
    }
    GameFixture again(450, 800, 2, true, data);
    const auto restarted = Played(again, "until-state Playing\n");
    EXPECT_EQ(restarted["boosters"]["switch"], 2);
    EXPECT_EQ(Pieces(restarted), switched);
}

}  // namespace
