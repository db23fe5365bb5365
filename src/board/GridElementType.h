#pragma once

#include <cstdint>
#include <vector>

namespace engine {
class Sprite;
}

// Stored as a plain integer in the board and tray saves.
enum class GridElementType : int32_t { Gray = 0, Wood = 1 };

struct GridElementTypeData {
    GridElementType type = GridElementType::Wood;
    const engine::Sprite* icon = nullptr;
    const engine::Sprite* iconWithStar = nullptr;
    const engine::Sprite* iconBright = nullptr;
    const engine::Sprite* iconBrightWithStar = nullptr;
};

// The looks of each cell type, authored with the game's assets.
class GridElementTypeConfigures {
public:
    std::vector<GridElementTypeData> m_Configures;

    // The first entry of that type; the second entry stands in for a type that is not listed.
    const GridElementTypeData* GetDataByType(GridElementType type) const {
        for (const auto& data : m_Configures)
            if (data.type == type) return &data;
        return m_Configures.size() > 1 ? &m_Configures[1] : nullptr;
    }
};
