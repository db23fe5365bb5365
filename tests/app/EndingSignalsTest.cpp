// The game ended from outside (a signal, a reader that has gone, a file-size limit) keeps its
// save, as when the player quits: in its window and headless alike.

#include <gtest/gtest.h>
#include <signal.h>

#include <cstring>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/Store.h"
#include "foundation/Consts.h"
#include "support/ProgramRun.h"
#include "support/TempFolder.h"

namespace {

constexpr int kEndingSignals[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGPIPE};

// A piece on the board, the game seen, then play that would go on for minutes.
constexpr const char* kPlay =
    "prefs-set prefs_shown_tutorial int 1\n"
    "until-state Playing\n"
    "drag 0 4 4\n"
    "state\n"
    "mark played\n";  // flushes the snapshot to the reader
constexpr const char* kForMinutes = "frames 100000000\n";

class EndingSignals : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(m_root.empty()); }

    std::string Script(const std::string& text) {
        const std::string path = m_temp.File("play" + std::to_string(++m_count) + ".tfs");
        std::ofstream(path) << text;
        return path;
    }
    std::string Folder() { return m_temp.File("data" + std::to_string(++m_count)); }
    ProgramRun::Setup Headless(const std::string& data, const std::string& script) {
        ProgramRun::Setup s;
        s.args = {"--headless", "--seed", "1", "--data", data, "--script", script};
        s.errFile = m_temp.File("err" + std::to_string(m_count));
        s.readOut = true;
        return s;
    }
    // Played as far as the first snapshot, which is then parsed.
    static nlohmann::json Played(ProgramRun& game) {
        const std::string line = game.ReadLine(60);
        EXPECT_EQ(game.ReadLine(10).rfind("mark played", 0), 0u);
        return line.empty() ? nlohmann::json() : nlohmann::json::parse(line, nullptr, false);
    }
    // The save a focus loss makes after the snapshot: its score and its board.
    static void ExpectSaved(const std::string& data, const nlohmann::json& snapshot) {
        ASSERT_TRUE(snapshot.is_object());
        auto store = engine::OpenStore(data, nullptr);
        EXPECT_EQ(store->GetInt(Consts::PREFS_LAST_SCORE), snapshot["score"].get<int>());
        EXPECT_NE(store->GetString(Consts::PREFS_BOARD_SAVED_DATA).value_or("").find("coordX"),
                  std::string::npos)
            << "no board saved";
    }

    TempFolder m_temp;
    std::string m_root = m_temp.Path();
    int m_count = 0;
};

TEST_F(EndingSignals, EachSignalThatEndsAScriptRunSavesTheGameAndEndsCleanly) {
    const std::string script = Script(std::string(kPlay) + kForMinutes);
    for (int signal : kEndingSignals) {
        SCOPED_TRACE(strsignal(signal));
        const std::string data = Folder();
        const ProgramRun::Setup setup = Headless(data, script);
        ProgramRun game(setup);
        ASSERT_TRUE(game.Started());
        const nlohmann::json snapshot = Played(game);
        ASSERT_TRUE(game.Signal(signal));
        EXPECT_EQ(game.Wait(60), 0) << ProgramRun::Read(setup.errFile);
        EXPECT_NE(ProgramRun::Read(setup.errFile).find("the run ends here, as at a quit"),
                  std::string::npos);
        ExpectSaved(data, snapshot);
    }
}

TEST_F(EndingSignals, OutputNobodyReadsEndsTheRunWithTheSave) {
    // Far more than a pipe holds, so that the writes go on once the reader has gone.
    std::string text = kPlay;
    for (int i = 0; i < 100; ++i)
        text += "state\n";
    const std::string script = Script(text + kForMinutes);
    for (bool ignored : {false, true}) {
        SCOPED_TRACE(ignored ? "SIGPIPE ignored by the parent" : "SIGPIPE at its default");
        const std::string data = Folder();
        ProgramRun::Setup setup = Headless(data, script);
        setup.pipeIgnored = ignored;
        ProgramRun game(setup);
        ASSERT_TRUE(game.Started());
        const nlohmann::json snapshot = Played(game);
        game.CloseOut();  // `| head -2` has had its lines
        EXPECT_EQ(game.Wait(60), 0) << ProgramRun::Read(setup.errFile);
        ExpectSaved(data, snapshot);
    }
}

TEST_F(EndingSignals, AFileSizeLimitFailsTheWritesAndTheGamePlaysOn) {
    struct Case {
        const char* name;
        rlim_t limit;
        std::string script;
        const char* logged;
    };
    const Case cases[] = {
        // Not even the store's first page fits: saving is off from the start.
        {"below the first page", 1024,
         "prefs-set prefs_shown_tutorial int 1\nuntil-state Playing\nstate\n", "will not be saved"},
        // The store opens; one write past the limit fails, and the saves after it wait with it.
        {"past a big write", 64 * 1024,
         std::string(kPlay) + "prefs-set big string " + std::string(200 * 1024, 'x') +
             "\nfocus lost\nstate\n",
         "could not save 'big'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string data = Folder();
        ProgramRun::Setup setup = Headless(data, Script(c.script));
        setup.errFile.clear();  // a file of its own would pass the limit too
        setup.fileSizeLimit = c.limit;
        ProgramRun game(setup);
        ASSERT_TRUE(game.Started());
        std::string last, line;
        while (!(line = game.ReadLine(60)).empty())
            if (line[0] == '{') last = line;
        EXPECT_EQ(game.Wait(60), 0);
        const auto snapshot = nlohmann::json::parse(last, nullptr, false);
        ASSERT_TRUE(snapshot.is_object()) << "no snapshot";
        EXPECT_EQ(snapshot["state"], "Playing");
        EXPECT_NE(snapshot["log"].dump().find(c.logged), std::string::npos) << snapshot["log"];
        if (c.limit > 1024) {
            // What failed goes with the next commit, so the focus loss's save cannot land
            // without it: the disk keeps the game as it stood before the big write.
            auto store = engine::OpenStore(data, nullptr);
            EXPECT_EQ(store->GetInt(Consts::PREFS_SHOWN_TUTORIAL), 1);
            EXPECT_FALSE(store->HasKey(Consts::PREFS_BOARD_SAVED_DATA));
        }
    }
}

TEST_F(EndingSignals, EachSignalThatEndsAWindowSavesTheGameAndEndsCleanly) {
    for (int signal : kEndingSignals) {
        SCOPED_TRACE(strsignal(signal));
        const std::string data = Folder();
        engine::OpenStore(data, nullptr)->SetInt(Consts::PREFS_SHOWN_TUTORIAL, 1);
        ProgramRun::Setup setup;
        setup.args = {"--data", data, "--seed", "3"};
        // The start-up benchmark's line says when the board is up.
        setup.env = {{"SDL_VIDEODRIVER", "dummy"}, {"TENFOLD_T0", "0"}};
        setup.errFile = m_temp.File("window" + std::to_string(m_count) + ".err");
        ProgramRun game(setup);
        ASSERT_TRUE(game.Started());
        ASSERT_TRUE(ProgramRun::WaitForText(setup.errFile, "board-frame-ms", 60))
            << ProgramRun::Read(setup.errFile);
        ASSERT_TRUE(game.Signal(signal));
        EXPECT_EQ(game.Wait(60), 0) << ProgramRun::Read(setup.errFile);
        // A fresh game's tray, as the focus loss stores it.
        auto store = engine::OpenStore(data, nullptr);
        EXPECT_TRUE(store->HasKey(Consts::PREFS_BLOCK_SAVED_DATA)) << "no tray saved";
        EXPECT_TRUE(store->HasKey(Consts::PREFS_BOARD_SAVED_DATA)) << "no board saved";
    }
}

}  // namespace
