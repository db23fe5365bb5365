/*
 * Checks that a group of key writes to the SQLite-backed store reaches the disk whole or not at
 * all, whether the group commits, is abandoned, is cut short by a kill, or meets a full disk or
 * another program's lock. The tests put save 1 on disk, disturb or complete the writing of save 2,
 * then open the folder afresh to see what a new start would find. Steps that kill the process or
 * fill its disk run in a forked child, which answers through its exit status because gtest
 * failures recorded there would not reach the parent. The live store keeps answering its latest
 * writes even after a refusal, so disk contents are judged through another store.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/Store.h"
#include "support/FullDisk.h"
#include "support/HeldChild.h"
#include "support/TempFolder.h"

using engine::OpenStore;
using engine::SqliteStore;
using engine::Store;
using engine::StoreTransaction;

namespace {

// What one event saves together, as the focus-loss save writes it.
void WriteSave(Store& s, int n) {
    // All four values derive from n, so keys left over from different saves can be told apart:
    // save 2 is "board 2", "tray 2", 2 and 20.
    s.SetString("board", "board " + std::to_string(n));
    s.SetString("tray", "tray " + std::to_string(n));
    s.SetInt("last", n);
    s.SetInt("best", n * 10);
}

// "n" when the four keys all hold save n, "mixed" otherwise.
std::string SaveOnDisk(Store& s) {
    // "last" names the save the other keys must match. If it is missing, -1 stands in, and a store
    // without the other keys then reads as "mixed".
    const int n = s.GetInt("last").value_or(-1);
    const bool whole = s.GetString("board") == "board " + std::to_string(n) &&
                       s.GetString("tray") == "tray " + std::to_string(n) &&
                       s.GetInt("best") == n * 10;
    return whole ? std::to_string(n) : "mixed";
}

// Gives each test its own folder and lets it open stores there as often as it likes.
struct StoreTransactionTest : ::testing::Test {
    std::unique_ptr<Store> Open() {
        // The callback captures this, so a store from here must not outlive the fixture.
        auto store =
            OpenStore(m_Folder.string(), [this](const std::string& m) { errors.push_back(m); });
        // OpenStore hands back the base type. Without this check a different kind of store could
        // be under test unnoticed.
        EXPECT_NE(dynamic_cast<SqliteStore*>(store.get()), nullptr);
        return store;
    }
    // Runs `body` in a child process on the store holding save 1, and waits for it to end.
    int InChild(const std::function<void(Store&)>& body) {
        {
            // The block closes this store before the fork, because an SQLite connection must not
            // be carried into a child process.
            auto store = Open();
            WriteSave(*store, 1);
        }
        const pid_t child = fork();
        if (child == 0) {
            // The child opens its own connection. It passes no callback, since messages collected
            // in the child's copy of errors would be lost with it.
            auto store = OpenStore(m_Folder.string(), nullptr);
            body(*store);
            // _exit runs no destructors and no exit handlers, so the store gets no orderly close
            // and the child does not go on into the parent's remaining tests.
            _exit(0);
        }
        // This is the raw wait status: callers must ask WIFEXITED or WIFSIGNALED before taking an
        // exit code or signal out of it.
        int status = 0;
        waitpid(child, &status, 0);
        return status;
    }

    // Must stay declared before m_Folder, whose initializer reads it.
    TempFolder m_Temp;
    std::filesystem::path m_Folder = m_Temp.Path();
    std::vector<std::string> errors;
};

// One way for a transaction to end. save runs on a store holding save 1, and onDisk is what
// SaveOnDisk must answer after a reopen.
struct Ending {
    const char* name;
    std::function<void(Store&)> save;
    const char* onDisk;
};
// gtest finds this by argument lookup and prints the case's name instead of its raw bytes.
void PrintTo(const Ending& e, std::ostream* os) {
    *os << e.name;
}

struct TransactionEnding : StoreTransactionTest, ::testing::WithParamInterface<Ending> {};

TEST_P(TransactionEnding, ReachesTheDiskWholeOrNotAtAll) {
    {
        // The block closes the store before the check below reopens the folder, so that check
        // reads the file and not this store's memory.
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
                                                      // t is destroyed at the end of the lambda without a
                                                      // Commit, so the disk stays at save 1 while the live
                                                      // store answers 2.
                                                      StoreTransaction t(s);
                                                      WriteSave(s, 2);
                                                  },
                                                  "1"},
                                           Ending{"InnerCommittedWithTheOuter",
                                                  [](Store& s) {
                                                      StoreTransaction outer(s);
                                                      s.SetString("board", "board 2");
                                                      {
                                                          // Transactions may nest. The outer one has already
                                                          // written "board", and both parts must land together
                                                          // once both have committed.
                                                          StoreTransaction inner(s);
                                                          WriteSave(s, 2);
                                                          EXPECT_TRUE(inner.Commit());
                                                      }
                                                      EXPECT_TRUE(outer.Commit());
                                                  },
                                                  "2"},
                                           Ending{"InnerLeftWithoutCommitDoomsTheOuter",
                                                  [](Store& s) {
                                                      StoreTransaction outer(s);
                                                      {
                                                          // Abandoning the inner one spoils the whole group:
                                                          // the outer Commit must answer false, and the writes
                                                          // must stay off the disk.
                                                          StoreTransaction inner(s);
                                                          WriteSave(s, 2);
                                                      }
                                                      EXPECT_FALSE(outer.Commit());
                                                  },
                                                  "1"},
                                           Ending{"ThrownThrough",
                                                  [](Store& s) {
                                                      try {
                                                          StoreTransaction t(s);
                                                          WriteSave(s, 2);
                                                          // Unwinding destroys t before the handler runs, so a
                                                          // throw ends like a transaction left without a
                                                          // commit.
                                                          throw std::runtime_error("mid-save");
                                                      } catch (const std::runtime_error&) {
                                                      }
                                                  },
                                                  "1"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StoreTransactionTest, KillInTheMiddleLeavesTheOldSave) {
    const int status = InChild([](Store& s) {
        StoreTransaction t(s);
        s.SetString("board", "board 2");
        s.SetString("tray", "tray 2");
        // SIGKILL cannot be caught, so no destructor gets to roll back. Two of the four keys are
        // written by now, and if either had landed the reopened store would read "mixed".
        kill(getpid(), SIGKILL);
    });
    // Confirms the child died at the intended point. A child that ended earlier for another reason
    // would also leave save 1 behind.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    EXPECT_EQ(SaveOnDisk(*Open()), "1");
}

TEST_F(StoreTransactionTest, FullDiskInTheMiddleLeavesTheOldSaveAndTheNextSaveTakesItWhole) {
    const int status = InChild([this](Store& s) {
        StoreTransaction t(s);
        s.SetString("board", "board 2");
        // Keep the returned limit: FreeTheDisk needs it to give the room back. Resource limits
        // belong to a process, so the parent is not affected.
        const rlimit roomy = FillTheDisk();
        // 8 << 20 is 8388608 characters. A short value could wait in memory until the commit, and
        // the failure would not fall in the middle of the save.
        s.SetString("tray", std::string(8 << 20, 't'));  // past the page cache: written now
        // The disk has room again: what is left of the save must still not land on its own.
        FreeTheDisk(roomy);
        s.SetInt("last", 2);
        s.SetInt("best", 20);
        // Each check has its own exit code, so the parent's failure message tells which one
        // stopped the child.
        if (t.Commit()) _exit(13);
        if (s.GetInt("last") != 2) _exit(14);  // the game plays on with what it has
        // A second store shows what is on disk. Asking s itself would give "mixed", because its
        // tray is the long string and not "tray 2".
        if (SaveOnDisk(*OpenStore(m_Folder.string(), nullptr)) != "1") _exit(15);
        // The next write that reaches the disk takes the whole of the failed save with it.
        s.SetInt("unused", 7);
        _exit(0);
    });
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    auto store = Open();
    // The keys are compared one by one because the long tray does not fit the pattern SaveOnDisk
    // expects.
    EXPECT_EQ(store->GetString("board"), "board 2");
    // EXPECT_TRUE keeps two 8 MB strings out of the failure message.
    EXPECT_TRUE(store->GetString("tray") == std::string(8 << 20, 't'));
    EXPECT_EQ(store->GetInt("best"), 20);
    EXPECT_EQ(store->GetInt("unused"), 7);
}

// A change the full disk turned away, then whatever comes once there is room again.
struct AfterAFullDisk {
    const char* name;
    // refused runs while the disk is full and must leave WritesFailing true; next runs with room
    // again and must clear it. expectOnDisk gets a newly opened store in the parent, where its
    // EXPECTs count.
    std::function<void(Store&)> refused;
    std::function<void(Store&)> next;
    std::function<void(Store&)> expectOnDisk;
};
void PrintTo(const AfterAFullDisk& c, std::ostream* os) {
    *os << c.name;
}

struct WhatAFullDiskRefused : StoreTransactionTest,
                              ::testing::WithParamInterface<AfterAFullDisk> {};

TEST_P(WhatAFullDiskRefused, GoesWithTheNextSaveThatCanBeMade) {
    const int status = InChild([](Store& s) {
        std::vector<bool> told;
        // The listener refers to a local of this lambda. That holds because every path leaves by
        // _exit, before told could go out of scope.
        s.SetWritesListener([&](bool failing) { told.push_back(failing); });
        const rlimit roomy = FillTheDisk();
        GetParam().refused(s);
        if (!s.WritesFailing()) _exit(13);
        FreeTheDisk(roomy);
        GetParam().next(s);
        if (s.WritesFailing()) _exit(14);
        // The listener hears changes of state: one true when writes begin to fail and one false
        // when they recover, however many writes each step made.
        if (told != std::vector<bool>{true, false}) _exit(15);
        _exit(0);
    });
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    GetParam().expectOnDisk(*Open());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WhatAFullDiskRefused,
    ::testing::Values(
        // A switch spent while the disk is full, then the focus-loss save of the switched tray.
        AfterAFullDisk{"WriteThenTransaction", [](Store& s) { s.SetInt("switches", 2); },
                       [](Store& s) {
                           StoreTransaction t(s);
                           WriteSave(s, 2);
                           t.Commit();
                       },
                       [](Store& s) {
                           EXPECT_EQ(s.GetInt("switches"), 2);
                           EXPECT_EQ(SaveOnDisk(s), "2");
                       }},
        AfterAFullDisk{"WriteThenWrite", [](Store& s) { s.SetInt("switches", 2); },
                       [](Store& s) { s.SetInt("stars", 4); },
                       [](Store& s) {
                           EXPECT_EQ(s.GetInt("switches"), 2);
                           EXPECT_EQ(s.GetInt("stars"), 4);
                       }},
        AfterAFullDisk{"WriteThenCheckpoint", [](Store& s) { s.SetInt("switches", 2); },
                       [](Store& s) { s.Flush(); },
                       [](Store& s) { EXPECT_EQ(s.GetInt("switches"), 2); }},
        AfterAFullDisk{"TransactionThenWrite",
                       [](Store& s) {
                           // The transaction is refused as a whole, and the single write that
                           // follows must bring all four of its keys along.
                           StoreTransaction t(s);
                           WriteSave(s, 2);
                           t.Commit();
                       },
                       [](Store& s) { s.SetInt("stars", 4); },
                       [](Store& s) {
                           EXPECT_EQ(SaveOnDisk(s), "2");
                           EXPECT_EQ(s.GetInt("stars"), 4);
                       }},
        AfterAFullDisk{"DeletionThenWrite", [](Store& s) { s.DeleteKey("board"); },
                       [](Store& s) { s.SetInt("stars", 4); },
                       [](Store& s) {
                           // A deletion has to wait like a value does. If it were forgotten, the
                           // board of save 1 would be back after the reopen.
                           EXPECT_FALSE(s.HasKey("board"));
                           EXPECT_EQ(s.GetInt("stars"), 4);
                       }},
        AfterAFullDisk{"DeleteAllThenWrite", [](Store& s) { s.DeleteAll(); },
                       [](Store& s) { s.SetInt("stars", 4); },
                       [](Store& s) {
                           // Only "stars" may remain: the refused DeleteAll must take the four
                           // keys of save 1 with it and still spare the write made after it.
                           ASSERT_EQ(s.Entries().size(), 1u);
                           EXPECT_EQ(s.GetInt("stars"), 4);
                       }}),
    [](const auto& info) { return std::string(info.param.name); });

// Another program holds the write lock: the game's save fails at once rather than stalling the
// frame, and goes with the next save once the lock is let go.
TEST_F(StoreTransactionTest, SaveRefusedByAnotherProgramsLockGoesWithTheNextOne) {
    auto store = Open();
    WriteSave(*store, 1);
    store->SetInt("switches", 3);
    const std::string file = (m_Folder / "settings.db").string();
    HeldChild holder([&] {
        sqlite3* db = nullptr;
        // BEGIN IMMEDIATE takes the write lock at once, where a plain BEGIN would wait for a first
        // write. The connection stays open, so the lock lasts as long as the child.
        const bool held =
            sqlite3_open(file.c_str(), &db) == SQLITE_OK &&
            sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
        return held ? 'h' : 'x';
    });
    // Without the lock the writes below would simply succeed, so the test stops here if it was not
    // taken.
    ASSERT_EQ(holder.Report(), 'h');
    store->SetInt("switches", 2);
    EXPECT_TRUE(store->WritesFailing());
    {
        StoreTransaction t(*store);
        WriteSave(*store, 2);
        EXPECT_FALSE(t.Commit());
    }
    EXPECT_EQ(SaveOnDisk(*OpenStore(m_Folder.string(), nullptr)), "1");
    // The system drops a dead process's file locks, which lets the next write through.
    ASSERT_TRUE(holder.Kill());
    store->SetInt("stars", 4);
    EXPECT_FALSE(store->WritesFailing());
    // Closes the old store first. Assigning directly would open the new one while the old one was
    // still alive.
    store.reset();
    store = Open();
    EXPECT_EQ(store->GetInt("switches"), 2);
    EXPECT_EQ(SaveOnDisk(*store), "2");
    EXPECT_EQ(store->GetInt("stars"), 4);
}

}  // namespace
