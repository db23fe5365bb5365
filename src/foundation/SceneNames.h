#pragma once

#include <string_view>

// The names that the scene gives and that the input, the script runner, the autoplay and the
// tests look things up by. A name changed here changes for all of them at once.

// Collider tags: what a press on the board's surroundings lands on.
namespace Tags {
inline constexpr int SELECTION_AREA_COUNT = 3;
// The tray slots' touch areas, slot 0 first.
inline constexpr std::string_view SELECTION_AREAS[SELECTION_AREA_COUNT] = {
    "Selection Area 1", "Selection Area 2", "Selection Area 3"};
inline constexpr std::string_view USE_ROTATE = "Use Rotate";
inline constexpr std::string_view BUY_ROTATE = "Buy Rotate";
inline constexpr std::string_view USE_SWITCH = "Use Switch";
inline constexpr std::string_view BUY_SWITCH = "Buy Switch";
inline constexpr std::string_view USE_BOMB = "Use Bomb";
inline constexpr std::string_view BUY_BOMB = "Buy Bomb";
inline constexpr std::string_view CHEST = "Chest";

// The slot whose selection area carries this tag, or -1.
constexpr int SelectionSlot(std::string_view tag) {
    for (int i = 0; i < SELECTION_AREA_COUNT; ++i)
        if (tag == SELECTION_AREAS[i]) return i;
    return -1;
}
}  // namespace Tags

// Pool templates, registered by the scene and spawned by name.
namespace Templates {
inline constexpr std::string_view BREAK_EFFECT = "BreakEffect";
inline constexpr std::string_view FLOATING_SCORE = "FloatingScore";
inline constexpr std::string_view HIGHLIGHT_TEXT = "HighlightText";
inline constexpr std::string_view ROTATE_INDICATOR = "RotateIndicator";
inline constexpr std::string_view BLOCK_BOMB = "BlockBomb";
inline constexpr std::string_view FLYING_STAR = "FlyingStar";
inline constexpr std::string_view ROTATE_ICON = "RotateIcon";
inline constexpr std::string_view SWITCH_ICON = "SwitchIcon";
inline constexpr std::string_view BOMB_ICON = "BombIcon";
}  // namespace Templates

// UI nodes found by name.
namespace NodeNames {
inline constexpr std::string_view REPLAY_BUTTON = "ReplayButton";
inline constexpr std::string_view PAUSE_BUTTON = "PauseButton";
inline constexpr std::string_view WATCH_VIDEO_BUTTON = "WatchVideoButton";
inline constexpr std::string_view NO_THANKS_BUTTON = "NoThanksButton";
inline constexpr std::string_view OFFER_WATCH_BUTTON = "OfferWatchButton";
inline constexpr std::string_view OFFER_CLOSE_BUTTON = "OfferCloseButton";
inline constexpr std::string_view PAUSE_SOUND_BUTTON = "PauseSoundButton";
inline constexpr std::string_view PAUSE_REPLAY_BUTTON = "PauseReplayButton";
inline constexpr std::string_view PAUSE_RESUME_BUTTON = "PauseResumeButton";
inline constexpr std::string_view PAUSE_RATE_BUTTON = "PauseRateButton";
inline constexpr std::string_view PAUSE_POLICY_BUTTON = "PausePolicyButton";
inline constexpr std::string_view PAUSE_LEADERBOARD_BUTTON = "PauseLeaderboardButton";
inline constexpr std::string_view RATE_BUTTON = "RateButton";
inline constexpr std::string_view REMIND_LATER_BUTTON = "RemindLaterButton";
inline constexpr std::string_view QUIT_RESUME_BUTTON = "QuitResumeButton";
inline constexpr std::string_view QUIT_RATE_BUTTON = "QuitRateButton";
inline constexpr std::string_view QUIT_BUTTON = "QuitButton";
// Direct children looked up by a popup (its animated part) and a resized screen (its panel kept
// inside the safe area).
inline constexpr std::string_view CONTENTS = "Contents";
inline constexpr std::string_view SAFE_AREA = "SafeArea";
}  // namespace NodeNames
