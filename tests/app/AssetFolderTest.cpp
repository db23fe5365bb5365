// Where the program finds its assets: beside an installed or an unpacked program first, then the
// folder compiled in; the folder given with --assets alone when there is one; and an error that
// names every place it looked.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/AssetFolder.h"

#include "support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

class AssetFolderTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(m_root.empty()); }
    // A folder that holds the assets, as far as the search can tell.
    std::string Assets(const std::string& path) {
        fs::create_directories(path + "/data");
        std::ofstream(path + "/data/blocks.json") << "{}";
        return path;
    }

    TempFolder m_temp;
    std::string m_root = m_temp.Path();
};

TEST_F(AssetFolderTest, LooksBesideTheProgramThenAtTheBuiltInFolder) {
    EXPECT_EQ(AssetFolderCandidates("/opt/tenfold/bin/", "/src/tenfold/assets"),
              (std::vector<std::string>{"/opt/tenfold/share/tenfold", "/opt/tenfold/bin/assets",
                                        "/src/tenfold/assets"}));
    // No program folder known, no folder compiled in: those places are left out.
    EXPECT_EQ(AssetFolderCandidates("", "/src/tenfold/assets"),
              (std::vector<std::string>{"/src/tenfold/assets"}));
    EXPECT_EQ(AssetFolderCandidates("/usr/bin/", ""),
              (std::vector<std::string>{"/usr/share/tenfold", "/usr/bin/assets"}));
}

TEST_F(AssetFolderTest, TheFirstPlaceThatHoldsThemWins) {
    const std::string bin = m_root + "/prefix/bin/";
    fs::create_directories(bin);
    const std::string installed = m_root + "/prefix/share/tenfold";
    const std::string beside = m_root + "/prefix/bin/assets";
    const std::string builtIn = m_root + "/source/assets";
    struct Case {
        const char* name;
        std::vector<std::string> holding;
        std::string given;
        std::string found;
    };
    const std::vector<Case> cases = {
        {"a copied binary finds ../share/tenfold", {installed, beside, builtIn}, "", installed},
        {"an unpacked folder", {beside, builtIn}, "", beside},
        {"the build tree", {builtIn}, "", builtIn},
        {"--assets wins", {installed, builtIn}, builtIn, builtIn},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(m_root + "/prefix/share");
        fs::remove_all(beside);
        fs::remove_all(builtIn);
        for (const std::string& place : c.holding)
            Assets(place);
        std::string folder, error;
        ASSERT_TRUE(FindAssetFolder(c.given, bin, builtIn, folder, error)) << error;
        EXPECT_EQ(folder, c.found);
    }
}

TEST_F(AssetFolderTest, NoneHoldsThemAndTheErrorNamesEveryPlaceTried) {
    const std::string bin = m_root + "/prefix/bin/";
    // A folder without the catalogue does not hold them, nor does a catalogue that is a folder.
    fs::create_directories(m_root + "/prefix/share/tenfold/sprites");
    fs::create_directories(m_root + "/source/assets/data/blocks.json");
    std::string folder, error;
    EXPECT_FALSE(FindAssetFolder("", bin, m_root + "/source/assets", folder, error));
    for (const std::string& place : AssetFolderCandidates(bin, m_root + "/source/assets"))
        EXPECT_NE(error.find(place), std::string::npos) << place << " not in: " << error;
    EXPECT_NE(error.find("--assets"), std::string::npos) << error;
}

TEST_F(AssetFolderTest, AFolderGivenWithAssetsIsTheOnlyOneLookedAt) {
    const std::string bin = m_root + "/prefix/bin/";
    Assets(m_root + "/prefix/share/tenfold");
    std::string folder, error;
    EXPECT_FALSE(FindAssetFolder(m_root + "/nothing", bin, "", folder, error));
    EXPECT_NE(error.find(m_root + "/nothing"), std::string::npos) << error;
    EXPECT_EQ(error.find("share/tenfold"), std::string::npos) << error;
}

// The program itself, copied into a prefix with the assets beside it, plays from another folder;
// with a damaged copy of the assets it fails on that copy, not on the source tree's.
class CopiedProgramTest : public AssetFolderTest {
protected:
    void SetUp() override {
        AssetFolderTest::SetUp();
        fs::create_directories(m_root + "/prefix/bin");
        fs::create_directories(m_root + "/elsewhere");
        m_program = m_root + "/prefix/bin/tenfold";
        fs::copy_file(TENFOLD_BINARY, m_program);
        fs::create_directories(m_root + "/prefix/share");
        fs::copy(TENFOLD_ASSET_DIR, m_root + "/prefix/share/tenfold", fs::copy_options::recursive);
        std::ofstream(m_root + "/elsewhere/start.tfs") << "until-state Playing\nstate\n";
    }
    // Runs the copy headless from the other folder; its stdout and stderr together.
    int Run(std::string& output) {
        const std::string command = "cd '" + m_root + "/elsewhere' && '" + m_program +
                                    "' --headless --script start.tfs 2>&1";
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe) return -1;
        char buffer[4096];
        size_t n = 0;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            output.append(buffer, n);
        const int status = pclose(pipe);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string m_program;
};

TEST_F(CopiedProgramTest, PlaysOnTheAssetsBesideIt) {
    std::string output;
    EXPECT_EQ(Run(output), 0) << output;
    EXPECT_NE(output.find("\"state\":\"Playing\""), std::string::npos) << output;
}

TEST_F(CopiedProgramTest, ReadsTheCopyNotTheSourceTree) {
    fs::remove(m_root + "/prefix/share/tenfold/sprites/cell_wood.svg");
    std::string output;
    EXPECT_EQ(Run(output), 1) << output;
    EXPECT_NE(output.find(m_root + "/prefix/share/tenfold/sprites"), std::string::npos) << output;
}

}  // namespace
