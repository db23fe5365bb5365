// What a write to the stored settings costs the frame it is made in.

#include <benchmark/benchmark.h>
#include <signal.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/Store.h"

namespace {

// A folder of its own, and a child that can hold the store's write lock in it.
class StoreFolder {
public:
    StoreFolder() {
        char name[] = "/tmp/tenfold_bench_XXXXXX";
        if (mkdtemp(name)) m_path = name;
    }
    ~StoreFolder() {
        Release();
        std::error_code ec;
        if (!m_path.empty()) std::filesystem::remove_all(m_path, ec);
    }
    StoreFolder(const StoreFolder&) = delete;
    StoreFolder& operator=(const StoreFolder&) = delete;

    const std::string& Path() const { return m_path; }

    // Another program takes the write lock, as a settings editor left open would, and keeps it.
    bool HoldWriteLock() {
        int fds[2];
        if (pipe(fds) != 0) return false;
        m_holder = fork();
        if (m_holder == 0) {
            close(fds[0]);
            sqlite3* db = nullptr;
            const std::string file = m_path + "/settings.db";
            char held = sqlite3_open(file.c_str(), &db) == SQLITE_OK &&
                        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
            if (write(fds[1], &held, 1) != 1) _exit(1);
            for (;;)
                pause();
        }
        close(fds[1]);
        char held = 0;
        if (m_holder < 0 || read(fds[0], &held, 1) != 1) held = 0;
        close(fds[0]);
        return held != 0;
    }
    void Release() {
        if (m_holder <= 0) return;
        kill(m_holder, SIGKILL);
        waitpid(m_holder, nullptr, 0);
        m_holder = -1;
    }

private:
    std::string m_path;
    pid_t m_holder = -1;
};

// One booster count stored, as a spent switch stores it, with or without another program holding
// the store's write lock.
void BM_StoreWrite(benchmark::State& state, bool locked) {
    StoreFolder folder;
    auto store = engine::OpenStore(folder.Path(), nullptr);
    if (!dynamic_cast<engine::SqliteStore*>(store.get())) {
        state.SkipWithError("no store on disk");
        return;
    }
    store->SetInt("prefs_switch_count", 3);
    if (locked && !folder.HoldWriteLock()) {
        state.SkipWithError("the lock could not be taken");
        return;
    }
    int32_t count = 0;
    for (auto _ : state)
        store->SetInt("prefs_switch_count", ++count);
    folder.Release();
}
BENCHMARK_CAPTURE(BM_StoreWrite, free, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StoreWrite, locked, true)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
