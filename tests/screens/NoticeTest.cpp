/*
 * Plays the whole game against a store that cannot be written, a damaged settings file and a
 * healthy store, and reads the notice on screen from the snapshot. Each script runs until play
 * begins, which is when the notice appears.
 */
#include <gtest/gtest.h>

#include "engine/Store.h"
#include "foundation/PrefsUtils.h"
#include "support/DamagedPage.h"
#include "support/GameFixture.h"
#include "support/TempFolder.h"

namespace {

nlohmann::json Notice(GameFixture& g, const std::string& script) {
    EXPECT_EQ(g.Script(script + "state\n"), 0) << g.err.str();
    return g.LastState()["screens"]["notice"];
}

TEST(SavingOffNotice, ShowsForAFewSecondsAsPlayBeginsWhenNothingCanBeSaved) {
    GameFixture g;
    engine::MemoryStore saved;
    saved.SetInt("prefs_high_score", 1200);
    saved.SetInt("prefs_shown_tutorial", 1);
    engine::ReadOnlyStore readOnly(std::move(saved), "disk I/O error");
    // The game now uses a store that lives on this test's stack, so the runtime's own store is put
    // back before the end.
    PrefsUtils::SetStore(&readOnly);
    EXPECT_FALSE(Notice(g, "frames 1\n")["visible"]);
    const auto shown = Notice(g, "until-state Playing\nseconds 1\n");
    EXPECT_TRUE(shown["visible"]);
    EXPECT_EQ(shown["text"], "Saving is off: progress will not be kept");
    EXPECT_EQ(g.LastState()["highScore"], 1200);  // what was saved is played on
    // It takes no touches: a drop goes on under it.
    EXPECT_EQ(g.Script("drag 0 4 4\nstate\n"), 0) << g.err.str();
    EXPECT_GT(g.LastState()["score"], 0);
    EXPECT_FALSE(Notice(g, "seconds 5\n")["visible"]);
    PrefsUtils::SetStore(&g.runtime->Store());
}

TEST(DamagedSaveNotice, SaysOnceWhatBecameOfTheSave) {
    TempFolder data;
    {
        // The inner block closes the store, so the file is complete and released before a page of
        // it is damaged.
        auto store = engine::OpenStore(data.Path(), nullptr);
        store->SetInt("prefs_high_score", 1200);
    }
    ASSERT_TRUE(DamagePage(data.File("settings.db"), "sqlite_autoindex_settings_1", false));
    GameFixture g(450, 800, 1, true, data.Path());
    const auto shown = Notice(g, "until-state Playing\nseconds 1\n");
    EXPECT_TRUE(shown["visible"]);
    EXPECT_EQ(shown["text"], "The saved game was damaged: all of it was read back");
    EXPECT_EQ(g.LastState()["highScore"], 1200);
    // The restart loads the same folder again and must stay quiet.
    EXPECT_FALSE(Notice(g, "restart\nuntil-state Playing\nseconds 1\n")["visible"]);
}

TEST(SavingOffNotice, NeverShowsWhenTheGameSaves) {
    GameFixture g;
    EXPECT_FALSE(Notice(g, "until-state Playing\nseconds 1\n")["visible"]);
}

}  // namespace
