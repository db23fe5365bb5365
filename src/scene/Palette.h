#pragma once

#include "engine/Math.h"

// The colours of the wooden look, for every screen the scene builds.
namespace Palette {
inline constexpr engine::Color BACKDROP = engine::Color::Rgba8(46, 26, 14);
inline constexpr engine::Color CREAM = engine::Color::Rgba8(255, 241, 214);
inline constexpr engine::Color GOLD = engine::Color::Rgba8(255, 206, 92);
inline constexpr engine::Color DIM_CREAM = engine::Color::Rgba8(236, 205, 160);

// Dark copies under the end screens' lettering, each tinted for what it sits on.
inline constexpr engine::Color TEXT_SHADOW = engine::Color::Rgba8(38, 16, 4, 200);
inline constexpr engine::Color RIBBON_SHADOW = engine::Color::Rgba8(90, 20, 4, 220);
inline constexpr engine::Color BUTTON_SHADOW = engine::Color::Rgba8(28, 70, 8, 210);
inline constexpr engine::Color WOOD_BUTTON_SHADOW = engine::Color::Rgba8(74, 34, 8, 210);
inline constexpr engine::Color RED_BUTTON_SHADOW = engine::Color::Rgba8(96, 14, 6, 210);

// The play feedback's world text is paler than the UI's, as it shows over the lit board.
inline constexpr engine::Color PALE_CREAM = engine::Color::Rgba8(255, 246, 226);
inline constexpr engine::Color PALE_GOLD = engine::Color::Rgba8(255, 214, 102);
inline constexpr engine::Color BANNER_PLATE = engine::Color::Rgba8(40, 22, 10, 200);
inline constexpr engine::Color NOTICE_STRIP = engine::Color::Rgba8(28, 14, 6, 210);
}  // namespace Palette
