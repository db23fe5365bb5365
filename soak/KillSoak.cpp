// The kill soak: the real game plays itself on a data folder, saving at focus losses, losses,
// replays and quits, and is killed at a random moment, again and again. After every kill the
// folder must hold the saved game as it stood after one whole event (a frame of play, or a
// focus loss with its save), never part of one: a save whole, never a mix of two.
//
// The game runs in a child process over a store that records each commit, with the event it
// belongs to, before it reaches the disk and once it has; the parent replays those records to
// know what the disk may hold.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "app/Autoplay.h"
#include "app/Options.h"
#include "app/Runtime.h"
#include "engine/Random.h"
#include "engine/Store.h"
#include "engine/Time.h"
#include "foundation/Consts.h"
#include "foundation/PrefsUtils.h"

namespace {

using Json = nlohmann::json;
// Every key with its kind and value, as the disk holds them.
using Contents = std::map<std::string, Json>;

Json Value(engine::StoreKind kind, int32_t i, float f, std::string_view s) {
    switch (kind) {
        case engine::StoreKind::Int:
            return {{"int", i}};
        case engine::StoreKind::Float:
            return {{"float", f}};
        case engine::StoreKind::String:
            return {{"string", std::string(s)}};
    }
    return nullptr;
}

Contents Read(const engine::Store& store) {
    Contents c;
    for (const auto& e : store.Entries())
        c[e.key] = Value(e.kind, e.intValue, e.floatValue, e.stringValue);
    return c;
}

// Forwards to the real store and appends a line to the record file before each commit (with
// what it writes) and after it.
class RecordingStore : public engine::Store {
public:
    // `event` names the moment a write is made in: writes of one event are one save.
    RecordingStore(engine::Store& inner, int fd, std::function<std::string()> event)
        : m_Inner(inner), m_Fd(fd), m_Event(std::move(event)) {}

    std::optional<int32_t> GetInt(std::string_view key) const override {
        return m_Inner.GetInt(key);
    }
    std::optional<float> GetFloat(std::string_view key) const override {
        return m_Inner.GetFloat(key);
    }
    std::optional<std::string> GetString(std::string_view key) const override {
        return m_Inner.GetString(key);
    }
    bool HasKey(std::string_view key) const override { return m_Inner.HasKey(key); }
    std::vector<engine::StoreEntry> Entries() const override { return m_Inner.Entries(); }
    void Flush() override { m_Inner.Flush(); }

    void SetInt(std::string_view key, int32_t value) override {
        Write(key, Value(engine::StoreKind::Int, value, 0, {}),
              [&] { m_Inner.SetInt(key, value); });
    }
    void SetFloat(std::string_view key, float value) override {
        Write(key, Value(engine::StoreKind::Float, 0, value, {}),
              [&] { m_Inner.SetFloat(key, value); });
    }
    void SetString(std::string_view key, std::string_view value) override {
        Write(key, Value(engine::StoreKind::String, 0, 0, value),
              [&] { m_Inner.SetString(key, value); });
    }
    void DeleteKey(std::string_view key) override {
        Write(key, nullptr, [&] { m_Inner.DeleteKey(key); });
    }
    void DeleteAll() override {
        Write("*", nullptr, [&] { m_Inner.DeleteAll(); });
    }

protected:
    void OnBegin() override {
        m_Pending = Json::array();
        m_Inner.BeginTransaction();
    }
    bool OnCommit() override {
        Append({{"commit", ++m_Commits}, {"event", m_Event()}, {"writes", m_Pending}});
        const bool ok = m_Inner.CommitTransaction();
        Append({{"done", m_Commits}});
        return ok;
    }
    void OnRollback() override { m_Inner.RollbackTransaction(); }

private:
    template <typename Forward>
    void Write(std::string_view key, Json value, Forward forward) {
        Json write = Json::array({std::string(key), std::move(value)});
        if (InTransaction()) {
            m_Pending.push_back(std::move(write));
            forward();
            return;
        }
        Append({{"commit", ++m_Commits}, {"event", m_Event()}, {"writes", Json::array({write})}});
        forward();
        Append({{"done", m_Commits}});
    }
    void Append(const Json& record) {
        const std::string line = record.dump() + "\n";
        size_t at = 0;
        while (at < line.size()) {
            const ssize_t n = write(m_Fd, line.data() + at, line.size() - at);
            if (n <= 0) _exit(20);
            at += static_cast<size_t>(n);
        }
    }

    engine::Store& m_Inner;
    int m_Fd;
    std::function<std::string()> m_Event;
    Json m_Pending = Json::array();
    int64_t m_Commits = 0;
};

void Apply(Contents& c, const Json& writes) {
    for (const auto& w : writes) {
        const std::string key = w[0];
        if (key == "*" && w[1].is_null()) {
            c.clear();
        } else if (w[1].is_null()) {
            c.erase(key);
        } else {
            c[key] = w[1];
        }
    }
}

// What the disk may hold after the records: the saved game before the last event the records
// show, or after all of it, the commit the kill came in included.
struct Expected {
    Contents before;
    Contents after;
    bool killedInACommit = false;
};

Expected Replay(const Contents& start, const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string all = text.str();
    Expected e{start, start};
    std::string lastEvent;
    size_t from = 0;
    for (size_t nl; (nl = all.find('\n', from)) != std::string::npos; from = nl + 1) {
        // A line cut short by the kill has no newline, and is never read.
        const Json record = Json::parse(all.substr(from, nl - from));
        if (!record.contains("commit")) {
            e.killedInACommit = false;
            continue;
        }
        if (record["event"] != lastEvent) {
            e.before = e.after;
            lastEvent = record["event"];
        }
        Apply(e.after, record["writes"]);
        e.killedInACommit = true;
    }
    return e;
}

std::string Differences(const Contents& disk, const Contents& want) {
    std::string out;
    auto shown = [](const Json& v) {
        const std::string s = v.dump();
        return s.size() > 80 ? s.substr(0, 80) + "..." : s;
    };
    for (const auto& [key, value] : want) {
        auto it = disk.find(key);
        if (it == disk.end())
            out += "  " + key + ": missing, expected " + shown(value) + "\n";
        else if (it->second != value)
            out += "  " + key + ": " + shown(it->second) + ", expected " + shown(value) + "\n";
    }
    for (const auto& [key, value] : disk)
        if (!want.count(key)) out += "  " + key + ": " + shown(value) + ", expected none\n";
    return out;
}

// The game, playing itself on the folder until it is killed.
[[noreturn]] void PlayUntilKilled(const std::string& folder, const std::string& records,
                                  uint64_t seed, bool verbose) {
    const int fd = open(records.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND, 0644);
    if (fd < 0) _exit(21);
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0 && !verbose) {
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
    }
    Options options;
    options.headless = true;
    options.seed = seed;
    options.dataDir = folder;
    engine::Random::FixClockSeed(true, seed);
    Runtime runtime(options);
    std::string error;
    if (!runtime.Init(error)) _exit(22);
    // A frame's writes, or those of a focus change between frames: one event each.
    RecordingStore recording(runtime.Store(), fd, [&runtime] {
        return std::to_string(runtime.Clock().FrameCount()) +
               (runtime.Focused() ? "" : " unfocused");
    });
    PrefsUtils::SetStore(&recording);
    if (!runtime.Boot(error)) _exit(23);
    AutoplaySettings settings;
    settings.games = 1000000;
    settings.seed = seed;
    // A save every few drops, a quit now and then: most of the time goes on saving.
    settings.focusLossPerMille = 300;
    settings.restartPerMille = 40;
    settings.resumeFirst = true;  // the last child's game, as the kill left it
    settings.printGames = settings.printSummary = false;
    std::ostringstream discard;
    const int result = Autoplay(runtime, settings, discard, std::cerr).Run();
    _exit(30 + result);
}

bool ParseCount(const char* text, long long& out) {
    const char* end = text + std::strlen(text);
    auto r = std::from_chars(text, end, out);
    return r.ec == std::errc{} && r.ptr == end && out >= 0;
}

}  // namespace

int main(int argc, char** argv) {
    long long kills = 20, seed = 1, maxMs = 400;
    bool verbose = false;  // the game's own output, which is thrown away otherwise
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        long long n = 0;
        if (a == "--verbose") {
            verbose = true;
            continue;
        }
        const bool known = a == "--kills" || a == "--seed" || a == "--max-ms";
        if (!known || i + 1 >= argc || !ParseCount(argv[i + 1], n)) {
            std::cerr
                << "usage: tenfold_kill_soak [--kills N] [--seed S] [--max-ms M] [--verbose]\n";
            return 2;
        }
        ++i;
        if (a == "--kills")
            kills = n;
        else if (a == "--seed")
            seed = n;
        else
            maxMs = std::max(n, 20LL);
    }

    const auto folder =
        std::filesystem::temp_directory_path() / ("tenfold-kill-soak-" + std::to_string(getpid()));
    std::filesystem::remove_all(folder);
    const std::string records = (folder / "records.jsonl").string();
    Contents disk;
    {
        auto store = engine::OpenStore(folder.string(), nullptr);
        store->SetInt(Consts::PREFS_SHOWN_TUTORIAL, 1);
        disk = Read(*store);
    }

    std::mt19937_64 rng(static_cast<uint64_t>(seed));
    int inside = 0, torn = 0, saves = 0;
    for (long long round = 0; round < kills; ++round) {
        std::filesystem::remove(records);
        const pid_t child = fork();
        if (child < 0) return 1;
        if (child == 0)
            PlayUntilKilled(folder.string(), records, static_cast<uint64_t>(seed + round), verbose);
        std::this_thread::sleep_for(std::chrono::milliseconds(20 + rng() % (maxMs - 19)));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        if (!WIFSIGNALED(status)) {
            std::cerr << "kill soak: the game ended by itself (status " << status << ")\n";
            return 1;
        }
        const Expected expected = Replay(disk, records);
        auto store = engine::OpenStore(folder.string(), nullptr);
        const Contents now = Read(*store);
        store.reset();
        inside += expected.killedInACommit;
        if (now == expected.before || now == expected.after) {
            saves += now != disk;
            disk = now;
            continue;
        }
        ++torn;
        std::cerr << "kill soak: kill " << round + 1 << " left part of an event's save; against "
                  << "the whole of it:\n"
                  << Differences(now, expected.after);
        disk = now;
    }
    std::filesystem::remove_all(folder);
    std::cout << "kill soak: " << kills << " kills, " << inside << " inside a commit, " << saves
              << " changed the saved game, " << torn << " left a mix\n";
    return torn == 0 ? 0 : 1;
}
