#pragma once

// The ad units a build falls back on when the scene leaves an identifier empty, one for each
// kind. They are the house network's; a build for a real SDK puts its own units here.
namespace AdUnitIds {
inline constexpr const char* FALLBACK_BANNER = "tenfold-house/banner";
inline constexpr const char* FALLBACK_INTERSTITIAL = "tenfold-house/interstitial";
inline constexpr const char* FALLBACK_REWARDED = "tenfold-house/rewarded";
}  // namespace AdUnitIds
