// The store survives a game killed at any moment while it saves: every key holds the value of
// its last write that returned, or of the one in flight, and never anything else.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/Store.h"
#include "foundation/Consts.h"
#include "foundation/PrefsUtils.h"
#include "support/BoardFixture.h"

namespace {

constexpr int kKeys = 5;
const std::array<const char*, kKeys> kKeyNames = {
    Consts::PREFS_BOARD_SAVED_DATA, Consts::PREFS_BLOCK_SAVED_DATA, Consts::PREFS_LAST_SCORE,
    Consts::PREFS_HIGH_SCORE, "prefs_volume"};

uint64_t Mix(uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

uint64_t Hash(int round, int n, int salt) {
    return Mix((static_cast<uint64_t>(round) << 40) ^ (static_cast<uint64_t>(n) << 8) ^
               static_cast<uint64_t>(salt));
}

// A board of write n of round r, different every time, saved by the board itself.
void FillBoard(Board& board, const GridElementTypeData& wood, int round, int n) {
    board.ResetAllElements();
    for (int x = 0; x < 10; ++x)
        for (int y = 0; y < 10; ++y) {
            const uint64_t h = Hash(round, n, 1000 + x * 10 + y);
            if (h % 3 != 0) continue;
            board.GetElement(x, y)->FillWithData(wood);
            if (h % 7 == 0) board.GetElement(x, y)->FillStar();
        }
}

// Up to 60 KB, so a write spans many database pages.
std::string TrayText(int round, int n) {
    const uint64_t h = Hash(round, n, 7);
    std::string text = std::to_string(round) + ":" + std::to_string(n) + ":";
    text.append(500 + h % 60000, static_cast<char>('a' + h % 26));
    return text;
}

int32_t Score(int round, int n) {
    return round * 100000 + n;
}
float Volume(int round, int n) {
    return static_cast<float>(round) + static_cast<float>(n) / 1024;
}

// Bit for bit, so that no two values read alike.
std::string FloatText(float v) {
    uint32_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    return "f" + std::to_string(bits);
}

// Values as comparable text, "-" for an absent key.
std::string Encode(const engine::Store& store, int key) {
    const char* name = kKeyNames[static_cast<size_t>(key)];
    if (!store.HasKey(name)) return "-";
    switch (key) {
        case 0:
        case 1:
            return "s" + store.GetString(name).value_or("<wrong kind>");
        case 2:
        case 3: {
            const auto v = store.GetInt(name);
            return v ? "i" + std::to_string(*v) : "<wrong kind>";
        }
        default: {
            const auto v = store.GetFloat(name);
            return v ? FloatText(*v) : "<wrong kind>";
        }
    }
}

struct Report {
    int32_t n;
    int32_t key;
};

// The child: saves forever, telling the parent after each write that has returned.
[[noreturn]] void SaveForever(const std::string& folder, int round, int fd) {
    auto store = engine::OpenStore(folder, nullptr);
    if (!dynamic_cast<engine::SqliteStore*>(store.get())) _exit(3);
    PrefsUtils::SetStore(store.get());
    BoardFixture f;
    const Report ready{-1, -1};
    if (write(fd, &ready, sizeof ready) != sizeof ready) _exit(4);
    for (int n = 0;; ++n) {
        for (int key = 0; key < kKeys; ++key) {
            switch (key) {
                case 0:
                    FillBoard(*f.board, f.wood, round, n);
                    f.board->SaveBoardData();  // stores, then checkpoints
                    break;
                case 1:
                    PrefsUtils::SetString(Consts::PREFS_BLOCK_SAVED_DATA, TrayText(round, n));
                    PrefsUtils::Save();
                    break;
                case 2:
                    PrefsUtils::SetInt(Consts::PREFS_LAST_SCORE, Score(round, n));
                    break;
                case 3:
                    PrefsUtils::SetInt(Consts::PREFS_HIGH_SCORE, -Score(round, n));
                    break;
                default:
                    PrefsUtils::SetFloat("prefs_volume", Volume(round, n));
                    break;
            }
            const Report done{n, key};
            if (write(fd, &done, sizeof done) != sizeof done) _exit(4);
        }
    }
}

struct KilledSaveTest : ::testing::Test {
    KilledSaveTest() {
        char name[] = "/tmp/tenfold_durability_XXXXXX";
        if (mkdtemp(name)) folder = name;
    }
    ~KilledSaveTest() override {
        std::error_code ec;
        if (!folder.empty()) std::filesystem::remove_all(folder, ec);
    }

    // What write n of key `key` in `round` stores, encoded as Encode reads it back.
    std::string Written(int round, int n, int key) {
        switch (key) {
            case 0:
                FillBoard(*board.board, board.wood, round, n);
                return "s" + board.board->GetBoardData();
            case 1:
                return "s" + TrayText(round, n);
            case 2:
                return "i" + std::to_string(Score(round, n));
            case 3:
                return "i" + std::to_string(-Score(round, n));
            default:
                return FloatText(Volume(round, n));
        }
    }

    std::string folder;
    BoardFixture board;  // works out the texts the child's board saves
};

TEST_F(KilledSaveTest, EveryKeyHoldsItsOldOrItsNewValueAfterAKill) {
    ASSERT_FALSE(folder.empty());
    std::mt19937 rng(20240611);
    std::array<std::string, kKeys> held;
    held.fill("-");
    int killedWhileWriting = 0;
    constexpr int kRounds = 60;
    for (int round = 1; round <= kRounds; ++round) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            SaveForever(folder, round, fds[1]);
        }
        close(fds[1]);
        // Now and then the kill comes while the store is still opening. Otherwise it comes a
        // few whole writes in, then at a random moment, so that it lands among the writes on a
        // slow machine as on a fast one.
        const bool duringOpen = round % 8 == 0;
        bool opened = true;
        std::vector<Report> reports;
        if (!duringOpen) {
            Report ready{};
            opened = read(fds[0], &ready, sizeof ready) == static_cast<ssize_t>(sizeof ready) &&
                     ready.n == -1;
            const int writesFirst = std::uniform_int_distribution<int>(0, 12)(rng);
            Report r{};
            while (opened && static_cast<int>(reports.size()) < writesFirst &&
                   read(fds[0], &r, sizeof r) == static_cast<ssize_t>(sizeof r))
                reports.push_back(r);
        }
        const long micros = std::uniform_int_distribution<long>(0, 3000)(rng);
        const timespec pause{0, micros * 1000};
        nanosleep(&pause, nullptr);
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(opened) << "the child could not open the store";
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the child ended by itself with status " << WEXITSTATUS(status);

        // The last write known to have returned; the one after it may or may not have landed.
        Report r{};
        while (read(fds[0], &r, sizeof r) == static_cast<ssize_t>(sizeof r))
            if (r.n >= 0) reports.push_back(r);
        close(fds[0]);
        std::array<std::string, kKeys> expected = held;
        int nextN = 0, nextKey = 0;
        if (!reports.empty()) {
            const Report last = reports.back();
            for (int key = 0; key < kKeys; ++key) {
                const int n = key <= last.key ? last.n : last.n - 1;
                if (n >= 0) expected[static_cast<size_t>(key)] = Written(round, n, key);
            }
            nextN = last.key + 1 < kKeys ? last.n : last.n + 1;
            nextKey = (last.key + 1) % kKeys;
            ++killedWhileWriting;
        }
        const std::string inFlight = Written(round, nextN, nextKey);

        std::vector<std::string> errors;
        auto store =
            engine::OpenStore(folder, [&errors](const std::string& m) { errors.push_back(m); });
        ASSERT_NE(dynamic_cast<engine::SqliteStore*>(store.get()), nullptr) << "round " << round;
        ASSERT_TRUE(errors.empty()) << "round " << round << ": " << errors.front();
        for (int key = 0; key < kKeys; ++key) {
            const std::string value = Encode(*store, key);
            const std::string& old = expected[static_cast<size_t>(key)];
            if (key == nextKey)
                EXPECT_TRUE(value == old || value == inFlight)
                    << "round " << round << ", key " << kKeyNames[static_cast<size_t>(key)]
                    << ": neither the old nor the new value (" << value.substr(0, 60) << ")";
            else
                EXPECT_EQ(value, old)
                    << "round " << round << ", key " << kKeyNames[static_cast<size_t>(key)];
            held[static_cast<size_t>(key)] = value;
        }
        ASSERT_FALSE(HasFailure()) << "stopped after round " << round;
    }
    EXPECT_GT(killedWhileWriting, kRounds / 2) << "most kills should land among the writes";
}

}  // namespace
