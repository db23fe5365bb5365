/*
 * Identifies the boosters by stored integer and gives each a printable name, with UNKNOWN for any
 * value outside the three real ones.
 */
#pragma once

#include <cstdint>
#include <string_view>

// Stored as its integer value.
enum class BoosterType : int32_t { UNKNOWN = -1, ROTATE = 0, SWITCH = 1, BOMB = 2 };

constexpr std::string_view BoosterTypeName(BoosterType type) {
    switch (type) {
        case BoosterType::ROTATE:
            return "ROTATE";
        case BoosterType::SWITCH:
            return "SWITCH";
        case BoosterType::BOMB:
            return "BOMB";
        default:
            return "UNKNOWN";
    }
}
