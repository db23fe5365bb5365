/*
 * Holds the text keys for stored settings as compile-time constants, so code that reads a value
 * and code that writes it share one spelling.
 */
#pragma once

// Keys of the saved settings. Renaming one loses the players' saved value.
struct Consts {
    // Each key must stay distinct, or two settings would overwrite one another.
    static constexpr const char* PREFS_BOARD_SAVED_DATA = "prefs_board_saved_data";
    static constexpr const char* PREFS_BLOCK_SAVED_DATA = "prefs_block_saved_data";
    static constexpr const char* PREFS_SHOWN_TUTORIAL = "prefs_shown_tutorial";
    static constexpr const char* PREFS_LAST_SCORE = "prefs_last_score";
    static constexpr const char* PREFS_HIGH_SCORE = "prefs_high_score";
    static constexpr const char* PREFS_SOUND_SWITCH = "prefs_sound_switch";
    static constexpr const char* PREFS_MUSIC_SWITCH = "prefs_music_switch";
    static constexpr const char* PREFS_RATED_5_STARS = "prefs_rated_5_stars";
};
