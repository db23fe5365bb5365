#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "AllocationCounter.h"
#include "app/Runtime.h"
#include "blocks/Block.h"
#include "blocks/BlockSpawner.h"
#include "board/Board.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/Store.h"
#include "engine/Time.h"
#include "foundation/Consts.h"
#include "game/GameManager.h"

namespace {

GameManager& Game() {
    return *engine::SceneManager::Active()->FindComponent<GameManager>();
}

std::unique_ptr<Runtime> BootToPlaying() {
    Options o;
    o.headless = true;
    o.seed = 1;
    auto runtime = std::make_unique<Runtime>(o);
    std::string error;
    if (!runtime->Init(error)) return nullptr;
    // The normal game, past the tutorial's boards.
    runtime->Store().SetInt(Consts::PREFS_SHOWN_TUTORIAL, 1);
    if (!runtime->Boot(error)) return nullptr;
    for (int i = 0; i < 1800 && Game().state() != GameState::Playing; ++i)
        runtime->Frame(1.f / 60.f);
    return runtime;
}

// One headless frame of the game at rest in Playing, null renderer.
void BM_HeadlessFramePlaying(benchmark::State& state) {
    auto runtime = BootToPlaying();
    if (!runtime) {
        state.SkipWithError("the game did not start");
        return;
    }
    for (int i = 0; i < 120; ++i)
        runtime->Frame(1.f / 60.f);  // settle
    const uint64_t before = bench::Allocations();
    for (auto _ : state)
        runtime->Frame(1.f / 60.f);
    state.counters["allocs/frame"] =
        benchmark::Counter(static_cast<double>(bench::Allocations() - before) /
                           static_cast<double>(state.iterations()));
}
BENCHMARK(BM_HeadlessFramePlaying);

// The fit test for a tray of three shapes at all four angles, on a board where none fits.
void BM_FitTestNothingFits(benchmark::State& state) {
    auto runtime = BootToPlaying();
    if (!runtime) {
        state.SkipWithError("the game did not start");
        return;
    }
    Board& board = Game().board();
    const GridElementTypeData wood{GridElementType::Wood};
    // A checkerboard: every empty cell is alone, so no shape of two or more cells fits.
    for (int x = 0; x < 10; ++x)
        for (int y = 0; y < 10; ++y)
            if ((x + y) % 2 == 0) board.GetElement(x, y)->FillWithData(wood);
    using Shape = std::vector<GridCoordinate>;
    auto turn = [](const Shape& s) {
        Shape r;
        for (auto c : s)
            r.push_back({c.y, -c.x});
        return r;
    };
    std::vector<Shape> shapes;
    for (Shape s : {Shape{{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}, {0, 2}, {1, 2}, {2, 2}},
                    Shape{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}},
                    Shape{{0, 0}, {0, 1}, {0, 2}, {1, 0}, {2, 0}}})
        for (int a = 0; a < 4; ++a) {
            shapes.push_back(s);
            s = turn(s);
        }
    const uint64_t before = bench::Allocations();
    for (auto _ : state) {
        bool any = false;
        for (const Shape& s : shapes)
            any |= board.CheckIfAvailableForBlock(s);
        benchmark::DoNotOptimize(any);
    }
    state.counters["allocs/check"] =
        benchmark::Counter(static_cast<double>(bench::Allocations() - before) /
                           static_cast<double>(state.iterations()));
}
BENCHMARK(BM_FitTestNothingFits);

// A busy board: a checkerboard-ish pattern with every row and column nearly full.
void FillBusy(Board& board) {
    const GridElementTypeData& wood =
        *Game().gridElementTypeConfigures().GetDataByType(GridElementType::Wood);
    for (int x = 0; x < 10; ++x)
        for (int y = 0; y < 10; ++y)
            if ((x * 7 + y * 3) % 5 != 0) board.GetElement(x, y)->FillWithData(wood);
}

// One move step of a dragged piece over a busy board: the board's look reset, the cell
// look-ups under the piece and the line test.
void BM_MoveStepBusyBoard(benchmark::State& state) {
    auto runtime = BootToPlaying();
    if (!runtime) {
        state.SkipWithError("the game did not start");
        return;
    }
    GameManager& gm = Game();
    FillBusy(gm.board());
    Block* piece = gm.spawner().GetBlock(0);
    gm.SelectBlock(0, piece->GetNode().Position());
    for (int i = 0; i < 60; ++i)
        runtime->Frame(1.f / 60.f);
    const engine::Vec3 over = gm.board().GetElement(5, 5)->WorldPosition();
    gm.HandleMovingBlock(*piece, over);
    const uint64_t before = bench::Allocations();
    for (auto _ : state)
        gm.HandleMovingBlock(*piece, over);
    state.counters["allocs/step"] =
        benchmark::Counter(static_cast<double>(bench::Allocations() - before) /
                           static_cast<double>(state.iterations()));
}
BENCHMARK(BM_MoveStepBusyBoard);

// The tray's fit check after a drop, with a rotate turn in stock, on a board with no room.
void BM_CheckAvailableSpaceRotateInStock(benchmark::State& state) {
    auto runtime = BootToPlaying();
    if (!runtime) {
        state.SkipWithError("the game did not start");
        return;
    }
    GameManager& gm = Game();
    Board& board = gm.board();
    const GridElementTypeData wood{GridElementType::Wood};
    for (int x = 0; x < 10; ++x)
        for (int y = 0; y < 10; ++y)
            if ((x + y) % 2 == 0) board.GetElement(x, y)->FillWithData(wood);
    const uint64_t before = bench::Allocations();
    for (auto _ : state)
        benchmark::DoNotOptimize(gm.CheckAvailableSpaceForBlocks());
    state.counters["allocs/check"] =
        benchmark::Counter(static_cast<double>(bench::Allocations() - before) /
                           static_cast<double>(state.iterations()));
}
BENCHMARK(BM_CheckAvailableSpaceRotateInStock);

}  // namespace

BENCHMARK_MAIN();
