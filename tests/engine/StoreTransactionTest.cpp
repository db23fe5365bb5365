/*
 * Checks that the keys of one save reach the disk together or not at all. A test stores save 1,
 * writes save 2 or part of it inside a StoreTransaction, ends that transaction in some way, then
 * opens the folder again and compares what was kept. Save n gives its four keys values derived
 * from n, so a blend of two saves can be told from either one. Endings that would take down the
 * test process itself, a kill and a full disk, run in a forked child, and the parent reads the
 * folder afterwards.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/Store.h"
#include "support/TempFolder.h"

using engine::OpenStore;
using engine::SqliteStore;
using engine::Store;
using engine::StoreTransaction;

namespace {

// What one event saves together, as the focus-loss save writes it.
void WriteSave(Store& s, int n) {
    s.SetString("board", "board " + std::to_string(n));
    s.SetString("tray", "tray " + std::to_string(n));
    s.SetInt("last", n);
    s.SetInt("best", n * 10);
}

// "n" when the four keys all hold save n, "mixed" otherwise.
std::string SaveOnDisk(Store& s) {
    // A missing "last" becomes -1, and the other keys are then compared with "board -1" and so on,
    // so an empty store answers "mixed" rather than passing for a save.
    const int n = s.GetInt("last").value_or(-1);
    const bool whole = s.GetString("board") == "board " + std::to_string(n) &&
                       s.GetString("tray") == "tray " + std::to_string(n) &&
                       s.GetInt("best") == n * 10;
    return whole ? std::to_string(n) : "mixed";
}

struct StoreTransactionTest : ::testing::Test {
    std::unique_ptr<Store> Open() {
        // The error callback captures the fixture, so the store must be gone before the fixture
        // is.
        auto store =
            OpenStore(m_Folder.string(), [this](const std::string& m) { errors.push_back(m); });
        // Another kind of Store would say nothing about SQLite transactions, so the test fails if
        // OpenStore hands one back.
        EXPECT_NE(dynamic_cast<SqliteStore*>(store.get()), nullptr);
        return store;
    }
    // Runs `body` in a child process on the store holding save 1, and waits for it to end.
    int InChild(const std::function<void(Store&)>& body) {
        {
            // The inner scope closes this store before fork(). An SQLite connection must not be
            // carried into a child process, so parent and child each open their own.
            auto store = Open();
            WriteSave(*store, 1);
        }
        const pid_t child = fork();
        if (child == 0) {
            auto store = OpenStore(m_Folder.string(), nullptr);
            body(*store);
            // _exit ends the child on the spot: no destructors run, and control does not return
            // into the test runner, which would otherwise carry on with the remaining tests in two
            // processes.
            _exit(0);
        }
        // This is the raw wait status. Callers take it apart with WIFSIGNALED or WIFEXITED before
        // they trust the signal or exit code in it.
        int status = 0;
        waitpid(child, &status, 0);
        return status;
    }

    TempFolder m_Temp;
    // Initialised from m_Temp, so it has to stay declared after it.
    std::filesystem::path m_Folder = m_Temp.Path();
    std::vector<std::string> errors;
};

struct Ending {
    const char* name;
    std::function<void(Store&)> save;
    // What SaveOnDisk must answer once the store has been closed and opened again.
    const char* onDisk;
};
void PrintTo(const Ending& e, std::ostream* os) {
    *os << e.name;
}

struct TransactionEnding : StoreTransactionTest, ::testing::WithParamInterface<Ending> {};

TEST_P(TransactionEnding, ReachesTheDiskWholeOrNotAtAll) {
    {
        // The scope closes this store, so the last check reads the folder through a new one and
        // cannot be answered from what the first still holds in memory.
        auto store = Open();
        WriteSave(*store, 1);
        GetParam().save(*store);
        // Reads answer the latest writes however the transaction ended.
        EXPECT_EQ(SaveOnDisk(*store), "2");
    }
    EXPECT_EQ(SaveOnDisk(*Open()), GetParam().onDisk);
}

INSTANTIATE_TEST_SUITE_P(Endings, TransactionEnding,
                         ::testing::Values(Ending{"Committed",
                                                  [](Store& s) {
                                                      StoreTransaction t(s);
                                                      WriteSave(s, 2);
                                                      EXPECT_TRUE(t.Commit());
                                                  },
                                                  "2"},
                                           Ending{"LeftWithoutCommit",
                                                  [](Store& s) {
                                                      // Leaving the lambda destroys t with no Commit: the
                                                      // disk stays at save 1, although the open store goes
                                                      // on answering save 2.
                                                      StoreTransaction t(s);
                                                      WriteSave(s, 2);
                                                  },
                                                  "1"},
                                           Ending{"InnerCommittedWithTheOuter",
                                                  [](Store& s) {
                                                      StoreTransaction outer(s);
                                                      // Written before the inner transaction opens, so the
                                                      // outer one has work of its own around the inner's
                                                      // four writes.
                                                      s.SetString("board", "board 2");
                                                      {
                                                          StoreTransaction inner(s);
                                                          WriteSave(s, 2);
                                                          EXPECT_TRUE(inner.Commit());
                                                      }
                                                      EXPECT_TRUE(outer.Commit());
                                                  },
                                                  "2"},
                                           Ending{"InnerLeftWithoutCommitDoomsTheOuter",
                                                  [](Store& s) {
                                                      // The outer transaction does ask to commit, but the
                                                      // abandoned inner one has already spoiled the whole:
                                                      // Commit returns false and save 1 stays.
                                                      StoreTransaction outer(s);
                                                      {
                                                          StoreTransaction inner(s);
                                                          WriteSave(s, 2);
                                                      }
                                                      EXPECT_FALSE(outer.Commit());
                                                  },
                                                  "1"},
                                           Ending{"ThrownThrough",
                                                  [](Store& s) {
                                                      try {
                                                          // Unwinding destroys t before the handler is
                                                          // entered, so the throw ends the transaction just as
                                                          // leaving without Commit does.
                                                          StoreTransaction t(s);
                                                          WriteSave(s, 2);
                                                          throw std::runtime_error("mid-save");
                                                      } catch (const std::runtime_error&) {
                                                      }
                                                  },
                                                  "1"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StoreTransactionTest, KillInTheMiddleLeavesTheOldSave) {
    const int status = InChild([](Store& s) {
        StoreTransaction t(s);
        // Two of the four keys are replaced before the kill. Had they landed by themselves, board
        // 2 would stand beside last 1 and SaveOnDisk would answer "mixed".
        s.SetString("board", "board 2");
        s.SetString("tray", "tray 2");
        kill(getpid(), SIGKILL);
    });
    // A child that got past the kill would exit with 0, so this proves the process really died
    // inside the transaction.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    EXPECT_EQ(SaveOnDisk(*Open()), "1");
}

TEST_F(StoreTransactionTest, FullDiskInTheMiddleLeavesTheOldSaveAndNothingCommitsAlone) {
    // The file size limit is process-wide, so the full disk is played out in a child.
    const int status = InChild([](Store& s) {
        StoreTransaction t(s);
        s.SetString("board", "board 2");
        // Writing past the size limit raises SIGXFSZ, which ends the process by default. With the
        // signal ignored the write fails with an error instead, as on a full disk.
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        const rlimit roomy = limit;
        // Lowers the soft limit alone. The hard limit stays put, so the process may raise the soft
        // one again below.
        limit.rlim_cur = 1;
        // Failed expectations in the child would not reach the parent's results, so outcomes
        // travel as exit codes: 11 and 12 for a limit that could not be set, 13 and 14 for a store
        // that misbehaved.
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(11);
        s.SetString("tray", std::string(8 << 20, 't'));  // past the page cache: written now
        // The disk has room again: what is left of the save must still not land on its own.
        if (setrlimit(RLIMIT_FSIZE, &roomy) != 0) _exit(12);
        // These would succeed if they ran outside the failed transaction, and last 2 beside board
        // 1 would then read as "mixed".
        s.SetInt("last", 2);
        s.SetInt("best", 20);
        if (t.Commit()) _exit(13);
        if (s.GetInt("last") != 2) _exit(14);  // the game plays on with what it has
        // A write after the failed save commits as any other.
        s.SetInt("unused", 7);
        // Neither t nor the store is destroyed on this path, so "unused" must already be committed
        // by now for the parent to find it.
        _exit(0);
    });
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    auto store = Open();
    EXPECT_EQ(SaveOnDisk(*store), "1");
    EXPECT_EQ(store->GetInt("unused"), 7);
}

}  // namespace
