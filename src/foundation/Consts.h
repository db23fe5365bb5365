#pragma once

#include <array>

// Keys of the saved settings. Renaming one loses the players' saved value.
struct Consts {
    static constexpr const char* PREFS_BOARD_SAVED_DATA = "prefs_board_saved_data";
    static constexpr const char* PREFS_BLOCK_SAVED_DATA = "prefs_block_saved_data";
    static constexpr const char* PREFS_SHOWN_TUTORIAL = "prefs_shown_tutorial";
    static constexpr const char* PREFS_LAST_SCORE = "prefs_last_score";
    static constexpr const char* PREFS_HIGH_SCORE = "prefs_high_score";
    static constexpr const char* PREFS_SOUND_SWITCH = "prefs_sound_switch";
    static constexpr const char* PREFS_MUSIC_SWITCH = "prefs_music_switch";
    static constexpr const char* PREFS_RATED_5_STARS = "prefs_rated_5_stars";

    // Every key the game keeps, its owners' own included (the boosters', the star bar's, the
    // window's): at start-up the store reads these and no others, so a key missing here reads
    // as absent.
    static constexpr std::array<const char*, 14> STORED_KEYS = {
        PREFS_BOARD_SAVED_DATA,
        PREFS_BLOCK_SAVED_DATA,
        PREFS_SHOWN_TUTORIAL,
        PREFS_LAST_SCORE,
        PREFS_HIGH_SCORE,
        PREFS_SOUND_SWITCH,
        PREFS_MUSIC_SWITCH,
        PREFS_RATED_5_STARS,
        "prefs_rotate_count",
        "prefs_switch_count",
        "prefs_bomb_count",
        "prefs_chest_collected_stars",
        "prefs_chest_reward_booster_type",
        "prefs_window_place",
    };
};
