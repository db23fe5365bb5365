/*
 * Checks that a folder lock admits one holder at a time, both between processes and within one,
 * and that it ends with its holder. Acquire fills the caller's pointer when the lock is taken and
 * leaves it null when the folder is busy.
 */
#include "engine/FolderLock.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "support/HeldChild.h"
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
    std::unique_ptr<FolderLock> held;
    // The holder tells by a letter whether it got the lock. Reading it first makes sure the folder
    // is held before the second attempt.
    HeldChild holder([&] { return Acquire(held) == Result::Taken ? 't' : 'n'; });
    EXPECT_EQ(holder.Report(), 't');

    std::unique_ptr<FolderLock> lock;
    EXPECT_EQ(Acquire(lock), Result::Busy);
    EXPECT_EQ(lock, nullptr);

    // A kill runs no destructor: the system alone lets the folder go.
    ASSERT_TRUE(holder.Kill());
    ASSERT_EQ(Acquire(lock), Result::Taken);
    EXPECT_NE(lock, nullptr);
}

TEST_F(FolderLockTest, TwoHoldersInOneProcessAreRefusedTooAndTheLockEndsWithItsHolder) {
    std::unique_ptr<FolderLock> first, second;
    ASSERT_EQ(Acquire(first), Result::Taken);
    EXPECT_EQ(Acquire(second), Result::Busy);
    // Destroying the lock object is what releases the folder, so the retry just below succeeds.
    first.reset();
    EXPECT_EQ(Acquire(second), Result::Taken);
}

}  // namespace
