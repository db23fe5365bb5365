// Frames of the game drawn as a window without a GPU draws them, through SDL's software renderer
// with the window's raster policy: the start of play redrawn, a piece dragged over the board,
// and a four-line clear; each drawn whole, and only where it differs from the frame before, as
// the window draws. CPU time per frame, the game's step included (the present is not), how many
// of the sprite copies had to be scaled, and how much of the output was drawn.
#include <benchmark/benchmark.h>
#include <time.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <utility>

#include "app/Runtime.h"
#include "app/ScriptRunner.h"
#include "engine/Random.h"
#include "engine/SceneManager.h"
#include "engine/SceneRenderer.h"
#include "engine/SdlRenderer.h"

namespace {

double CpuSeconds() {
    timespec ts;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Four rows full but for column 5, and a vertical four to fill it.
std::string FourLineClearSetup() {
    std::string grid;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 10; ++x)
            if (x != 5)
                grid += std::string(grid.empty() ? "" : ",") + "{\"coordX\":" + std::to_string(x) +
                        ",\"coordY\":" + std::to_string(y) + ",\"type\":1}";
    return "prefs-set prefs_board_saved_data string {\"grid\":[" + grid +
           "]}\n"
           "prefs-set prefs_block_saved_data string {\"blocks\":[{\"id\":\"Line4\",\"type\":1,"
           "\"blockAngle\":90},{\"id\":\"Square2\",\"type\":1,\"blockAngle\":0},{\"id\":\"T4\","
           "\"type\":1,\"blockAngle\":0}],\"spawnedCount\":3}\n";
}

class DrawnGame {
public:
    DrawnGame(int width, int height, bool partial) {
        engine::Random::FixClockSeed(true, 1);
        Options o;
        o.headless = true;
        o.seed = 1;
        o.width = width;
        o.height = height;
        o.sizeGiven = true;
        m_runtime = std::make_unique<Runtime>(o);
        std::string error;
        if (!m_runtime->Init(error) || !m_runtime->Boot(error)) m_error = error;
        m_renderer = engine::SdlRenderer::CreateSoftware(width, height, &error);
        if (!m_renderer) m_error = error;
        if (m_renderer) m_renderer->SetSteadyFrames(engine::SdlRenderer::WINDOW_STEADY_FRAMES);
        if (m_renderer) m_renderer->SetPartialRedraw(partial);
        m_pixels = static_cast<double>(width) * height;
    }
    const std::string& Error() const { return m_error; }

    // Script lines, the frames they run left undrawn.
    bool Script(const std::string& text) {
        std::ostringstream out, err;
        ScriptRunner runner(*m_runtime, out, err);
        if (runner.RunText(text, "bench") == 0) return true;
        m_error = err.str();
        return false;
    }
    // One script line that runs one frame, and its draw.
    bool Frame(const std::string& line) {
        if (!Script(line)) return false;
        m_scene.Draw(engine::SceneManager::Active(), *m_renderer);
        ++m_frames;
        m_copies += m_renderer->Copies().sprites;
        m_scaled += m_renderer->Copies().scaledSprites;
        m_scaledTexts += m_renderer->Copies().scaledTexts;
        for (const engine::PixelRect& area : m_renderer->DrawnAreas())
            m_drawn += static_cast<double>(area.Area());
        return true;
    }
    void StartCounting() {
        m_frames = 0;
        m_copies = m_scaled = m_scaledTexts = m_drawn = 0;
        m_rasters = m_renderer->SpriteRasterCount();
        m_cpu = CpuSeconds();
    }
    void Report(benchmark::State& state) const {
        const double frames = m_frames > 0 ? m_frames : 1;
        state.counters["ms/frame"] = (CpuSeconds() - m_cpu) * 1000 / frames;
        state.counters["copies/frame"] = m_copies / frames;
        state.counters["scaled/frame"] = m_scaled / frames;
        state.counters["scaled texts/frame"] = m_scaledTexts / frames;
        state.counters["rasters"] = m_renderer->SpriteRasterCount() - m_rasters;
        state.counters["% drawn"] = 100 * m_drawn / (m_pixels * frames);
    }

private:
    std::unique_ptr<Runtime> m_runtime;
    std::unique_ptr<engine::SdlRenderer> m_renderer;
    engine::SceneRenderer m_scene;
    std::string m_error;
    int m_frames = 0, m_rasters = 0;
    double m_copies = 0, m_scaled = 0, m_scaledTexts = 0, m_cpu = 0;
    double m_drawn = 0, m_pixels = 1;
};

constexpr const char* kPlaying = "prefs-set prefs_shown_tutorial int 1\n";

// The start of play drawn again and again: every sprite at its steady size.
void BM_DrawPlaying(benchmark::State& state) {
    DrawnGame game(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
                   state.range(2) != 0);
    if (!game.Error().empty() || !game.Script(std::string(kPlaying) + "until-state Playing\n")) {
        state.SkipWithError(game.Error().c_str());
        return;
    }
    for (int i = 0; i < 60; ++i)
        game.Frame("seconds 0.016\n");
    game.StartCounting();
    for (auto _ : state)
        game.Frame("frames 1\n");
    game.Report(state);
}

// A piece held and moved around a circle over the board, a new point every frame.
void BM_DrawDrag(benchmark::State& state) {
    DrawnGame game(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
                   state.range(2) != 0);
    if (!game.Error().empty() ||
        !game.Script(std::string(kPlaying) +
                     "until-state Playing\nseconds 1\ntouch-down-tag \"Selection Area 2\"\n")) {
        state.SkipWithError(game.Error().c_str());
        return;
    }
    int step = 0;
    auto move = [&] {
        const double a = 0.05 * step++;
        return "touch-move " + std::to_string(3 * std::cos(a)) + " " +
               std::to_string(1 + 3 * std::sin(a)) + "\n";
    };
    for (int i = 0; i < 30; ++i)  // the piece grows as it leaves the tray
        game.Frame(move());
    game.StartCounting();
    for (auto _ : state)
        game.Frame(move());
    game.Report(state);
}

// The two seconds after a drop that clears four lines: flying cells, splinters, the praise and
// the floating score.
void BM_DrawClear(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        DrawnGame game(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
                       state.range(2) != 0);
        // The drag itself runs undrawn; its drop has just cleared the lines when it returns.
        bool ready =
            game.Error().empty() && game.Script(std::string(kPlaying) + FourLineClearSetup() +
                                                "until-state Playing\nseconds 1\n");
        for (int i = 0; ready && i < 10; ++i)
            ready = game.Frame("frames 1\n");
        if (!ready || !game.Script("drag 0 5 3\n")) {
            state.SkipWithError(game.Error().c_str());
            return;
        }
        state.ResumeTiming();
        game.StartCounting();
        for (int i = 0; i < 120; ++i)
            game.Frame("frames 1\n");
        game.Report(state);
    }
}

// Width, height, and 1 to draw only what changed.
void Sizes(benchmark::internal::Benchmark* b) {
    for (const auto& size : {std::pair{450, 800}, {1280, 720}, {1080, 1920}})
        for (int partial : {0, 1})
            b->Args({size.first, size.second, partial});
    b->Unit(benchmark::kMillisecond);
}

}  // namespace

BENCHMARK(BM_DrawPlaying)->Apply(Sizes)->Iterations(300);
BENCHMARK(BM_DrawDrag)->Apply(Sizes)->Iterations(300);
BENCHMARK(BM_DrawClear)->Apply(Sizes)->Iterations(1);
