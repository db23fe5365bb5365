// Where the game keeps its save when it is started from some folder: never in that folder unless
// it is named.

#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "support/ProgramRun.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

// Each test starts the game in an empty folder of its own and then checks that the folder is still
// empty. Scripts and error logs go beside that folder, under the temporary root, so that the
// test's own files cannot spoil the check.
class DataFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(m_root.empty());
        m_cwd = m_root + "/started-from";
        fs::create_directories(m_cwd);
    }

    TempFolder m_temp;
    // Initialised from m_temp, so it has to stay declared after it.
    std::string m_root = m_temp.Path();
    std::string m_cwd;
};

TEST_F(DataFolderTest, AnEmptyDataFolderIsACommandLineError) {
    const std::string script = m_root + "/quick.tfs";
    // The unnamed stream closes at the end of the statement, so the script is fully on disk before
    // the game starts.
    std::ofstream(script) << "frames 1\n";
    ProgramRun::Setup setup;
    setup.args = {"--headless", "--data", "", "--script", script};
    setup.cwd = m_cwd;
    setup.errFile = m_root + "/err";
    ProgramRun game(setup);
    ASSERT_TRUE(game.Started());
    EXPECT_EQ(game.Wait(60), 2);
    EXPECT_NE(ProgramRun::Read(setup.errFile).find("--data takes a folder"), std::string::npos)
        << ProgramRun::Read(setup.errFile);
    EXPECT_TRUE(fs::is_empty(m_cwd));
}

TEST_F(DataFolderTest, TheUsersDataFolderFollowsAnAbsoluteXdgDataHomeAndIgnoresARelativeOne) {
    const std::string home = m_root + "/home";
    struct Case {
        const char* name;
        std::string xdg;
        std::string folder;  // where the save is to be
    };
    // With a relative value the save is expected under HOME, at .local/share, and not under the
    // working directory that the value would resolve against.
    const Case cases[] = {
        {"absolute", m_root + "/xdg", m_root + "/xdg/tenfold/tenfold"},
        {"relative", "relative-data", home + "/.local/share/tenfold/tenfold"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramRun::Setup setup;
        setup.args = {"--seed", "3"};
        setup.env = {{"HOME", home},
                     {"XDG_DATA_HOME", c.xdg},
                     {"SDL_VIDEODRIVER", "dummy"},
                     {"TENFOLD_T0", "0"}};  // its line says when the board is up
        setup.cwd = m_cwd;
        setup.errFile = m_root + "/" + c.name + ".err";
        ProgramRun game(setup);
        ASSERT_TRUE(game.Started());
        // The signal has to wait for this text: sent earlier, it would end a game whose board is
        // not up yet.
        ASSERT_TRUE(ProgramRun::WaitForText(setup.errFile, "board-frame-ms", 60))
            << ProgramRun::Read(setup.errFile);
        ASSERT_TRUE(game.Signal(SIGTERM));
        EXPECT_EQ(game.Wait(60), 0) << ProgramRun::Read(setup.errFile);
        EXPECT_TRUE(fs::exists(c.folder + "/settings.db"));
        EXPECT_TRUE(fs::is_empty(m_cwd));
    }
}

}  // namespace
