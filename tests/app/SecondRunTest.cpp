// Two games on one data folder: the second stops at once, saying so, and the first plays on.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/ProgramRun.h"
#include "support/TempFolder.h"

extern char** environ;

namespace {

class SecondRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(m_root.empty());
        m_data = m_root + "/data";
        m_script = m_root + "/quick.tfs";
        std::ofstream(m_script) << "frames 1\n";
    }
    // Starts the program headless on the data folder; stderr goes to `errFile`.
    pid_t Spawn(const std::string& script, const std::string& errFile) {
        std::vector<std::string> args = {TENFOLD_BINARY, "--headless", "--data",
                                         m_data,         "--script",   script};
        std::vector<char*> argv;
        for (auto& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        pid_t pid = -1;
        if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        return pid;
    }
    static int Wait(pid_t pid) {
        int status = 0;
        if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
        return WEXITSTATUS(status);
    }
    static std::string Read(const std::string& path) {
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    TempFolder m_temp;
    std::string m_root = m_temp.Path();
    std::string m_data, m_script;
};

TEST_F(SecondRunTest, SecondGameOnTheFolderExitsWithTheMessage) {
    // The first game holds its script open: it reads it whole before it plays, so it waits with
    // the folder taken until the script is written.
    const std::string fifo = m_root + "/held.tfs";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    pid_t first = Spawn(fifo, m_root + "/first.err");
    ASSERT_GT(first, 0);
    // The pipe takes a writer once the first game opens its script, after its start-up.
    int script = -1;
    while ((script = open(fifo.c_str(), O_WRONLY | O_NONBLOCK)) < 0) {
        ASSERT_EQ(errno, ENXIO);
        int status = 0;
        ASSERT_EQ(waitpid(first, &status, WNOHANG), 0) << Read(m_root + "/first.err");
        usleep(1000);
    }
    fcntl(script, F_SETFL, fcntl(script, F_GETFL) & ~O_NONBLOCK);

    pid_t second = Spawn(m_script, m_root + "/second.err");
    ASSERT_GT(second, 0);
    EXPECT_EQ(Wait(second), 1);
    EXPECT_NE(Read(m_root + "/second.err").find("Tenfold is already running"), std::string::npos)
        << Read(m_root + "/second.err");

    const std::string text = "frames 1\n";
    EXPECT_EQ(write(script, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    close(script);
    EXPECT_EQ(Wait(first), 0) << Read(m_root + "/first.err");

    // Once the first has gone, the folder is free again.
    pid_t third = Spawn(m_script, m_root + "/third.err");
    ASSERT_GT(third, 0);
    EXPECT_EQ(Wait(third), 0) << Read(m_root + "/third.err");
}

TEST_F(SecondRunTest, AScriptPipeWithNoWriterSaysSoAndASignalEndsTheWait) {
    const std::string fifo = m_root + "/never-written.tfs";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    ProgramRun::Setup setup;
    setup.args = {"--headless", "--data", m_data, "--script", fifo};
    setup.errFile = m_root + "/waiting.err";
    ProgramRun waiting(setup);
    ASSERT_TRUE(waiting.Started());
    EXPECT_TRUE(ProgramRun::WaitForText(setup.errFile, "waiting for the script", 60))
        << ProgramRun::Read(setup.errFile);
    ASSERT_TRUE(waiting.Signal(SIGTERM));
    EXPECT_EQ(waiting.Wait(60), 0) << ProgramRun::Read(setup.errFile);
    EXPECT_NE(ProgramRun::Read(setup.errFile).find("SIGTERM"), std::string::npos);

    pid_t next = Spawn(m_script, m_root + "/next.err");
    ASSERT_GT(next, 0);
    EXPECT_EQ(Wait(next), 0) << Read(m_root + "/next.err");
}

}  // namespace
