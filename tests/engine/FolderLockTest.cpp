#include "engine/FolderLock.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "support/TempFolder.h"

using engine::FolderLock;
using Result = FolderLock::Result;

namespace {

class FolderLockTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(m_root.empty());
        // Missing, as the data folder is before the first run.
        m_folder = m_root + "/data/tenfold";
    }
    Result Acquire(std::unique_ptr<FolderLock>& lock) {
        std::string error;
        return FolderLock::Acquire(m_folder, lock, error);
    }

    TempFolder m_temp;
    std::string m_root = m_temp.Path();
    std::string m_folder;
};

TEST_F(FolderLockTest, SecondHolderIsRefusedWhileTheFirstLivesAndAdmittedOnceItIsKilled) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(fds[0]);
        std::unique_ptr<FolderLock> lock;
        char taken = Acquire(lock) == Result::Taken ? 't' : 'n';
        if (write(fds[1], &taken, 1) != 1) _exit(1);
        for (;;)
            pause();
    }
    close(fds[1]);
    char taken = 0;
    ASSERT_EQ(read(fds[0], &taken, 1), 1);
    close(fds[0]);
    EXPECT_EQ(taken, 't');

    std::unique_ptr<FolderLock> lock;
    EXPECT_EQ(Acquire(lock), Result::Busy);
    EXPECT_EQ(lock, nullptr);

    // A kill runs no destructor: the system alone lets the folder go.
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_EQ(Acquire(lock), Result::Taken);
    EXPECT_NE(lock, nullptr);
}

TEST_F(FolderLockTest, TwoHoldersInOneProcessAreRefusedTooAndTheLockEndsWithItsHolder) {
    std::unique_ptr<FolderLock> first, second;
    ASSERT_EQ(Acquire(first), Result::Taken);
    EXPECT_EQ(Acquire(second), Result::Busy);
    first.reset();
    EXPECT_EQ(Acquire(second), Result::Taken);
}

}  // namespace
