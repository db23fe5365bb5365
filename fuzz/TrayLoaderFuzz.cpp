// The tray's saved text, as a damaged or hand-edited store could hold it, loaded as start-up and
// replay load it: every slot must come back with a whole piece at a quarter turn whose stars lie
// on its own cells, and what was loaded must save and load back the same pieces.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "FuzzGame.h"
#include "blocks/Block.h"
#include "blocks/BlockSpawner.h"
#include "foundation/PrefsUtils.h"

namespace {

// The loader brings a deal count inside this; counting on from there may pass it.
constexpr int64_t kMaxSpawnedCount = 1'000'000'000;

std::string LoadAndSave(BlockSpawner& spawner, const std::string& text) {
    engine::Random::Seed(1);
    spawner.Reset();
    PrefsUtils::SetString(Consts::PREFS_BLOCK_SAVED_DATA, text);
    spawner.LoadSavedBlocks();
    if (spawner.spawnedCount() < 0) FuzzGame::Die("a negative deal count");
    for (int i = 0; i < BlockSpawner::SLOT_COUNT; ++i) {
        const Block* block = spawner.GetBlock(i);
        if (!block) continue;  // a record saved empty keeps its slot empty
        const auto& cells = block->relativeGridCoordinates();
        if (cells.empty() || cells.size() != block->elements().size())
            FuzzGame::Die("a piece without its cells");
        if (!IsValidBlockAngle(static_cast<int32_t>(block->blockAngle())))
            FuzzGame::Die("a piece at no quarter turn");
        const auto& stars = block->starCoordinates();
        for (size_t s = 0; s < stars.size(); ++s) {
            if (std::find(cells.begin(), cells.end(), stars[s]) == cells.end())
                FuzzGame::Die("a star off the piece's cells");
            if (std::find(stars.begin(), stars.begin() + static_cast<long>(s), stars[s]) !=
                stars.begin() + static_cast<long>(s))
                FuzzGame::Die("a star twice on one cell");
        }
    }
    spawner.SaveBlocks();
    return PrefsUtils::GetString(Consts::PREFS_BLOCK_SAVED_DATA, "");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzGame& fuzz = FuzzGame::Get();
    BlockSpawner& spawner = fuzz.game().spawner();
    const std::string saved =
        LoadAndSave(spawner, std::string(reinterpret_cast<const char*>(data), size));
    // An empty tray saves as nothing, and nothing loads as a freshly dealt tray.
    if (!saved.empty()) {
        const auto first = nlohmann::ordered_json::parse(saved, nullptr, false);
        const auto again =
            nlohmann::ordered_json::parse(LoadAndSave(spawner, saved), nullptr, false);
        if (first.is_discarded() || again.is_discarded()) FuzzGame::Die("the tray saved no JSON");
        const int64_t count = first.value("spawnedCount", int64_t{-1});
        if (again["blocks"] != first["blocks"] ||
            again.value("spawnedCount", int64_t{-1}) != std::min(count, kMaxSpawnedCount))
            FuzzGame::Die("the tray saved from a load does not load back the same");
    }
    fuzz.DropRecords();
    return 0;
}
