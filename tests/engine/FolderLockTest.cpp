/*
 * Checks that a folder can have one lock holder at a time, across processes and within one, and
 * that a lock file which is a symbolic link is refused. The tests go through Acquire, which hands
 * back a result and, when the lock is taken, the object that holds it.
 */
#include "engine/FolderLock.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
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

    // Must stay declared before m_root, whose initialiser calls Path on it.
    TempFolder m_temp;
    std::string m_root = m_temp.Path();
    std::string m_folder;
};

TEST_F(FolderLockTest, SecondHolderIsRefusedWhileTheFirstLivesAndAdmittedOnceItIsKilled) {
    std::unique_ptr<FolderLock> held;
    // The lambda's letter comes back through Report, so 't' tells that the holder has the lock
    // before this process tries for it.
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
    // Destroying the holder is what frees the folder, so the second try succeeds without any other
    // call.
    first.reset();
    EXPECT_EQ(Acquire(second), Result::Taken);
}

TEST_F(FolderLockTest, ALockThatIsASymbolicLinkIsRefusedAndWhatItNamesIsLeftAlone) {
    namespace fs = std::filesystem;
    const std::string elsewhere = m_root + "/elsewhere";
    fs::create_directories(elsewhere);
    struct Case {
        const char* name;
        std::string target;
        bool targetExists;
    };
    const Case cases[] = {
        // Followed, the link would make its target.
        {"a link to nothing", elsewhere + "/made-by-the-game", false},
        // Followed, the lock would be taken on a file that is not the game's.
        {"a link to a file", elsewhere + "/someone-elses", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the link left by the case before. remove_all deletes a symbolic link itself and
        // does not follow it, so the target stays.
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
        if (c.targetExists) std::ofstream(c.target) << "theirs";
        fs::create_symlink(c.target, m_folder + "/tenfold.lock");
        std::unique_ptr<FolderLock> lock;
        std::string error;
        EXPECT_EQ(FolderLock::Acquire(m_folder, lock, error), Result::Linked);
        EXPECT_EQ(lock, nullptr);
        EXPECT_NE(error.find("tenfold.lock is a symbolic link"), std::string::npos) << error;
        // A target that was missing must still be missing: following the link would have created
        // it.
        EXPECT_EQ(fs::exists(c.target), c.targetExists);
    }
}

}  // namespace
