// Where the runtime keeps the settings, and what it tells the game about them.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/DesktopWindow.h"
#include "app/Runtime.h"
#include "boosters/BoosterController.h"
#include "boosters/StarProgress.h"
#include "engine/FolderLock.h"
#include "engine/Store.h"
#include "foundation/Consts.h"

#include "support/TempFolder.h"

namespace {

// Googletest builds a new fixture for each test, so no test sees files that another left in its
// folder. A start that fails gives back a null pointer and leaves its reason in the caller's
// string, which lets a test check a refusal as easily as a success.
class RuntimeSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(m_root.empty());
        // The temporary stream closes at the end of this statement, so the file exists before the
        // test body runs. A path that goes on below it, such as /plain-file/data, can never be
        // made a folder.
        std::ofstream(m_root + "/plain-file") << "x";
    }
    std::unique_ptr<Runtime> Start(std::optional<std::string> data, std::string& error) {
        Options o;
        o.headless = true;
        o.dataDir = std::move(data);
        auto runtime = std::make_unique<Runtime>(o);
        if (!runtime->Init(error)) runtime.reset();
        return runtime;
    }

    TempFolder m_temp;
    // Members are initialised in the order they are declared, so this must stay below m_temp,
    // whose path it takes.
    std::string m_root = m_temp.Path();
};

TEST_F(RuntimeSettingsTest, SavingIsOffOnlyForAFolderThatTakesNoWrites) {
    struct Case {
        const char* name;
        std::optional<std::string> data;
        bool savingOff;
    };
    const Case cases[] = {
        {"in memory", std::nullopt, false},
        {"a folder", m_root + "/data", false},
        {"under a plain file", m_root + "/plain-file/data", true},
    };
    for (const Case& c : cases) {
        std::string error;
        auto runtime = Start(c.data, error);
        // The start must succeed in all three cases: a folder that cannot be written costs the
        // player the saving, not the game.
        ASSERT_TRUE(runtime) << c.name << ": " << error;
        EXPECT_EQ(runtime->SavingOff(), c.savingOff) << c.name;
    }
}

// Every owner's key comes back at the next start; a key the game does not keep is left in the
// file unread, however large its value.
TEST_F(RuntimeSettingsTest, AStartReadsBackEveryKeyTheGameKeepsAndNoOther) {
    const std::string data = m_root + "/data";
    const std::vector<std::string> kept = {
        Consts::PREFS_BOARD_SAVED_DATA,
        Consts::PREFS_BLOCK_SAVED_DATA,
        Consts::PREFS_SHOWN_TUTORIAL,
        Consts::PREFS_LAST_SCORE,
        Consts::PREFS_HIGH_SCORE,
        Consts::PREFS_SOUND_SWITCH,
        Consts::PREFS_MUSIC_SWITCH,
        Consts::PREFS_RATED_5_STARS,
        BoosterController::PREFS_ROTATE_COUNT,
        BoosterController::PREFS_SWITCH_COUNT,
        BoosterController::PREFS_BOMB_COUNT,
        StarProgress::PREFS_CHEST_COLLECTED_STARS,
        StarProgress::PREFS_CHEST_REWARD_BOOSTER_TYPE,
        DesktopWindow::PREFS_WINDOW_PLACE,
    };
    {
        // The enclosing block destroys this store before the runtime opens the same folder.
        auto store = engine::OpenStore(data, nullptr);
        // Each key gets a value of its own, from "value 0" to "value 13", so a value that came
        // back under the wrong key would show.
        for (size_t i = 0; i < kept.size(); ++i)
            store->SetString(kept[i], "value " + std::to_string(i));
        // 4 << 20 is 4,194,304 characters.
        store->SetString("prefs_of_another_version", std::string(4 << 20, 'x'));
    }
    std::string error;
    auto runtime = Start(data, error);
    ASSERT_TRUE(runtime) << error;
    for (size_t i = 0; i < kept.size(); ++i)
        EXPECT_EQ(runtime->Store().GetString(kept[i]), "value " + std::to_string(i)) << kept[i];
    EXPECT_FALSE(runtime->Store().HasKey("prefs_of_another_version"));
}

TEST_F(RuntimeSettingsTest, TakenFolderStopsTheStartAndAFreedOneDoesNot) {
    const std::string data = m_root + "/data";
    std::string error;
    {
        auto first = Start(data, error);
        ASSERT_TRUE(first) << error;
        // The first runtime is still alive here, so this start must return null and fill the
        // error.
        EXPECT_FALSE(Start(data, error));
        EXPECT_NE(error.find("Tenfold is already running"), std::string::npos) << error;
    }
    error.clear();
    // The runtime made here is a temporary that dies with the statement, which frees the folder
    // again for the holder below.
    EXPECT_TRUE(Start(data, error)) << error;
    // A headless run in memory takes no folder at all.
    auto holder = Start(data, error);
    ASSERT_TRUE(holder) << error;
    EXPECT_TRUE(Start(std::nullopt, error)) << error;
}

TEST_F(RuntimeSettingsTest, ALinkedLockStopsTheStartWithoutWritingInTheFolder) {
    namespace fs = std::filesystem;
    const std::string data = m_root + "/data";
    fs::create_directories(data);
    // The link's target does not exist. Creating the lock file through the link would make that
    // target, which the last check of this test would notice.
    fs::create_symlink(m_root + "/planted", data + "/tenfold.lock");
    std::string error;
    EXPECT_FALSE(Start(data, error));
    EXPECT_NE(error.find("tenfold.lock is a symbolic link"), std::string::npos) << error;
    // No database may appear either, so the lock has to be refused before the store is created.
    EXPECT_FALSE(fs::exists(data + "/settings.db"));
    EXPECT_FALSE(fs::exists(m_root + "/planted"));
}

}  // namespace
