// A second game in a window on a display says that one is already running in a message box; a
// signal that ends the program takes the box away with it, rather than wait for its OK.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/FolderLock.h"
#include "support/HeldChild.h"
#include "support/ProgramRun.h"
#include "support/TempFolder.h"

namespace {

constexpr const char* kXvfb = "/usr/bin/Xvfb";
constexpr const char* kXwininfo = "/usr/bin/xwininfo";

// The top-level windows' names on the display, as xwininfo lists them.
std::string Windows(const std::string& display) {
    const std::string command = std::string(kXwininfo) + " -display " + display + " -root -tree";
    std::unique_ptr<FILE, int (*)(FILE*)> in(popen(command.c_str(), "r"), pclose);
    std::string text;
    char buffer[4096];
    size_t n;
    while (in && (n = fread(buffer, 1, sizeof buffer, in.get())) > 0)
        text.append(buffer, n);
    return text;
}

// Ended as it asks to be, so that it takes its socket and its lock file with it.
struct XServer {
    explicit XServer(const ProgramRun::Setup& setup) : run(setup) {}
    ~XServer() {
        run.Signal(SIGTERM);
        run.Wait(10);
    }
    ProgramRun run;
};

bool WaitForWindows(const std::string& display, bool shown) {
    for (int i = 0; i < 3000; ++i) {
        if ((Windows(display).find("\"Tenfold\"") != std::string::npos) == shown) return true;
        usleep(10'000);
    }
    return false;
}

TEST(AlreadyRunningBox, ASignalEndsTheSecondGameWhileItsBoxIsUp) {
    namespace fs = std::filesystem;
    if (!fs::exists(kXvfb) || !fs::exists(kXwininfo)) GTEST_SKIP() << "needs Xvfb and xwininfo";
    TempFolder temp;
    ASSERT_FALSE(temp.Path().empty());

    // A display of our own: Xvfb picks a free number and writes it to the pipe once it is up.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    ProgramRun::Setup x;
    x.program = kXvfb;
    x.args = {"-displayfd", std::to_string(ready[1]), "-nolisten", "tcp", "-screen", "0",
              "800x600x24"};
    XServer server(x);
    close(ready[1]);
    ASSERT_TRUE(server.run.Started());
    char number[16] = {};
    const ssize_t got = read(ready[0], number, sizeof number - 1);
    close(ready[0]);
    ASSERT_GT(got, 0) << "Xvfb did not start";
    const std::string display = ":" + std::to_string(std::stoi(number));

    const std::string data = temp.File("data");
    std::unique_ptr<engine::FolderLock> lock;
    HeldChild first([&] {
        std::string error;
        return engine::FolderLock::Acquire(data, lock, error) == engine::FolderLock::Result::Taken
                   ? 't'
                   : 'n';
    });
    ASSERT_EQ(first.Report(), 't');

    ProgramRun::Setup setup;
    setup.args = {"--data", data};
    setup.env = {{"DISPLAY", display}, {"SDL_VIDEODRIVER", "x11"}};
    setup.errFile = temp.File("second.err");
    ProgramRun second(setup);
    ASSERT_TRUE(second.Started());
    ASSERT_TRUE(WaitForWindows(display, true)) << ProgramRun::Read(setup.errFile);
    ASSERT_TRUE(second.Signal(SIGTERM));
    EXPECT_EQ(second.Wait(10), 1) << "still waiting for the box's OK";
    EXPECT_NE(ProgramRun::Read(setup.errFile).find("Tenfold is already running"),
              std::string::npos);
    EXPECT_TRUE(WaitForWindows(display, false)) << "the box outlived its game";
}

}  // namespace
