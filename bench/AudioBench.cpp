// The sound device at rest: the CPU an open device costs with nothing playing, against a resting
// one, and the first sound after a rest against a sound on an awake device, from the play call
// to the first mix that carries it. SDL_AUDIODRIVER picks the driver; with no sound device the
// mixer falls back to SDL's dummy driver.
#include <SDL_mixer.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <thread>

#include <time.h>

#include "engine/Audio.h"

namespace {

using Clock = std::chrono::steady_clock;

std::atomic<bool> g_waiting{false};
std::atomic<int64_t> g_mixedAt{0};

int64_t Nanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
        .count();
}

// On the audio thread, after each mix.
void OnMix(void*, Uint8*, int) {
    if (g_waiting.load() && Mix_Playing(-1) > 0) {
        g_mixedAt = Nanoseconds();
        g_waiting = false;
    }
}

void BM_FirstSound(benchmark::State& state, bool afterRest) {
    if (!engine::Audio::Open(false, nullptr)) {
        state.SkipWithError("no mixer device, not even the dummy one");
        return;
    }
    std::string error;
    auto clip =
        engine::AudioClip::Load(std::string(TENFOLD_ASSET_DIR) + "/sounds/click.wav", &error);
    if (!clip) {
        state.SkipWithError(error.c_str());
        engine::Audio::Close();
        return;
    }
    Mix_SetPostMix(OnMix, nullptr);  // SDL_mixer keeps it when the device opens again
    engine::AudioSource source;
    std::mt19937 rng(7);
    // A play falls anywhere in the mixer's period, not just after a mix.
    std::uniform_int_distribution<int> offsetUs(0, 12000);
    double callSeconds = 0, slowest = 0;
    for (auto _ : state) {
        Mix_HaltChannel(-1);
        if (afterRest) engine::Audio::Rest();
        std::this_thread::sleep_for(std::chrono::microseconds(offsetUs(rng)));
        const int64_t start = Nanoseconds();
        g_waiting = true;
        source.PlayOneShot(clip.get());
        callSeconds += static_cast<double>(Nanoseconds() - start) * 1e-9;
        const int64_t giveUp = start + 3'000'000'000;
        while (g_waiting && Nanoseconds() < giveUp)
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        if (g_waiting.exchange(false)) {
            state.SkipWithError("no mix carried the sound within 3 s");
            break;
        }
        const double seconds = static_cast<double>(g_mixedAt - start) * 1e-9;
        slowest = std::max(slowest, seconds);
        state.SetIterationTime(seconds);
    }
    Mix_SetPostMix(nullptr, nullptr);
    Mix_HaltChannel(-1);
    const double n = static_cast<double>(std::max<int64_t>(1, state.iterations()));
    state.counters["play_call_ms"] = 1000 * callSeconds / n;
    state.counters["slowest_ms"] = 1000 * slowest;
    state.SetLabel(SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "?");
    clip.reset();
    engine::Audio::Close();
}
BENCHMARK_CAPTURE(BM_FirstSound, awake, false)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(50);
BENCHMARK_CAPTURE(BM_FirstSound, after_rest, true)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(50);

double ProcessCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Three seconds of silence, the whole process's CPU over them.
void BM_CpuWithNothingPlaying(benchmark::State& state, bool rested) {
    if (!engine::Audio::Open(false, nullptr)) {
        state.SkipWithError("no mixer device, not even the dummy one");
        return;
    }
    if (rested) engine::Audio::Rest();
    state.SetLabel(SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "?");
    double cpu = 0, wall = 0;
    for (auto _ : state) {
        const double cpu0 = ProcessCpuSeconds();
        const auto wall0 = Clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(3));
        cpu += ProcessCpuSeconds() - cpu0;
        wall += std::chrono::duration<double>(Clock::now() - wall0).count();
    }
    state.counters["core_percent"] = 100 * cpu / wall;
    engine::Audio::Close();
}
BENCHMARK_CAPTURE(BM_CpuWithNothingPlaying, open, false)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_CpuWithNothingPlaying, rested, true)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
