// The board's timed effects: the wipe of a restart and the greying of a lost game.
#include <algorithm>
#include <array>
#include <cstdint>
#include <numeric>

#include "board/Board.h"
#include "engine/Random.h"
#include "foundation/Logger.h"
#include "sound/SoundManager.h"

namespace {

// 0..9 ordered by one random key each, drawn in ascending order; ties keep ascending order.
std::array<int, Board::GRID_SIZE> ShuffledOrder(engine::RandomGenerator& rng) {
    std::array<uint32_t, Board::GRID_SIZE> keys{};
    for (uint32_t& k : keys)
        k = rng.NextU32();
    std::array<int, Board::GRID_SIZE> order{};
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&keys](int a, int b) {
        return keys[static_cast<size_t>(a)] < keys[static_cast<size_t>(b)];
    });
    return order;
}

}  // namespace

void Board::Replay(std::function<void()> onComplete) {
    StartSequence(DoReplay(std::move(onComplete)));
}

engine::Sequence Board::DoReplay(std::function<void()> onComplete) {
    // Every diagonal starts in this one frame: the cells shrink and regrow together, and the
    // spin sound is layered once per diagonal.
    for (int d = 0; d <= 2 * (GRID_SIZE - 1); ++d) {
        for (int x = 0; x <= d; ++x) {
            const int y = d - x;
            if (x >= GRID_SIZE || y >= GRID_SIZE) continue;
            if (GridElement* cell = GetElement(x, y)) cell->AnimateClean();
        }
        if (m_Sound) m_Sound->PlaySpin();
    }
    co_await engine::NextFrame();
    if (onComplete) onComplete();
}

void Board::HandleLose(std::function<void()> onComplete) {
    StartSequence(DoHandleLose(std::move(onComplete)));
}

engine::Sequence Board::DoHandleLose(std::function<void()> onComplete) {
    const GridElementTypeConfigures* types = m_GridElementTypeConfigures;
    const GridElementTypeData* gray = types ? types->GetDataByType(GridElementType::Gray) : nullptr;
    if (!gray) Logger::e("Board.HandleLose: no cell types configured, the board greys blank");
    const engine::Sprite* icon = gray ? gray->icon : nullptr;
    const engine::Sprite* iconWithStar = gray ? gray->iconWithStar : nullptr;

    // A generator of its own: a lost board greys differently every game, and the shared
    // source that deals the pieces is left alone.
    engine::RandomGenerator rng = engine::Random::ClockSeeded();
    const std::array<int, GRID_SIZE> columns = ShuffledOrder(rng);
    const std::array<int, GRID_SIZE> rows = ShuffledOrder(rng);
    for (int x : columns)
        for (int y : rows) {
            GridElement* cell = GetElement(x, y);
            if (!cell || !cell->typeData()) continue;
            cell->HandleLose(icon, iconWithStar);
            co_await engine::Seconds(0.05);
        }
    co_await engine::Seconds(0.5);
    ClearSavedData();  // stored at the loss already; harmless again
    co_await engine::NextFrame();
    if (onComplete) onComplete();
}
