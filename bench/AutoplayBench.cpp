// Whole games played headless by the autoplay: frames per second, and what memory a long run
// holds.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <unistd.h>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "AllocationCounter.h"
#include "app/Autoplay.h"
#include "app/Runtime.h"
#include "engine/Random.h"
#include "engine/Store.h"
#include "foundation/Consts.h"

namespace {

std::unique_ptr<Runtime> Boot(uint64_t seed) {
    engine::Random::FixClockSeed(true, seed);
    Options o;
    o.headless = true;
    o.seed = seed;
    auto runtime = std::make_unique<Runtime>(o);
    std::string error;
    if (!runtime->Init(error)) return nullptr;
    runtime->Store().SetInt(Consts::PREFS_SHOWN_TUTORIAL, 1);
    if (!runtime->Boot(error)) return nullptr;
    return runtime;
}

// A chest's booster may still be flying into the next game, and a new autoplay starts its
// ledger from what the game holds: it lands first.
void LetFlightsLand(Runtime& runtime) {
    for (int i = 0; i < 300; ++i)
        runtime.Frame(1.f / 60.f);
}

// Resident memory now, in MiB.
double ResidentMiB() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1048576.0;
}

double PeakMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// One greedy game an iteration, from the first tray to the replay: the frame rate of real play,
// with the null renderer on one thread.
void BM_AutoplayGreedyGame(benchmark::State& state) {
    auto runtime = Boot(1);
    if (!runtime) {
        state.SkipWithError("the game did not start");
        return;
    }
    std::ostringstream out, err;
    int64_t frames = 0;
    uint64_t seed = 1;
    const uint64_t before = bench::Allocations();
    for (auto _ : state) {
        AutoplaySettings settings;
        settings.seed = seed++;
        settings.printGames = settings.printSummary = false;
        Autoplay autoplay(*runtime, settings, out, err);
        if (autoplay.Run() != 0) {
            state.SkipWithError(err.str().c_str());
            return;
        }
        frames += autoplay.totals().frames;
        state.PauseTiming();
        LetFlightsLand(*runtime);
        state.ResumeTiming();
    }
    state.counters["frames/s"] =
        benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
    state.counters["frames/game"] =
        benchmark::Counter(static_cast<double>(frames) / static_cast<double>(state.iterations()));
    state.counters["allocs/frame"] = benchmark::Counter(
        static_cast<double>(bench::Allocations() - before) / static_cast<double>(frames));
}
BENCHMARK(BM_AutoplayGreedyGame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// A thousand games in one run: resident memory after the first hundred and after the thousandth.
// The program's own growth over the run is the difference; the peak is the whole process's.
void BM_AutoplayThousandGamesMemory(benchmark::State& state) {
    auto runtime = Boot(1);
    if (!runtime) {
        state.SkipWithError("the game did not start");
        return;
    }
    std::ostringstream out, err;
    for (auto _ : state) {
        double afterFirst = 0;
        for (int batch = 0; batch < 10; ++batch) {
            AutoplaySettings settings;
            settings.games = 100;
            settings.seed = 1 + static_cast<uint64_t>(batch) * 100;
            settings.printGames = settings.printSummary = false;
            Autoplay autoplay(*runtime, settings, out, err);
            if (autoplay.Run() != 0) {
                state.SkipWithError(err.str().c_str());
                return;
            }
            err.str("");
            LetFlightsLand(*runtime);
            if (batch == 0) afterFirst = ResidentMiB();
        }
        const double afterAll = ResidentMiB();
        state.counters["rss_after_100_MiB"] = afterFirst;
        state.counters["rss_after_1000_MiB"] = afterAll;
        state.counters["growth_MiB"] = afterAll - afterFirst;
        state.counters["peak_MiB"] = PeakMiB();
    }
}
BENCHMARK(BM_AutoplayThousandGamesMemory)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
