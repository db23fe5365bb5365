/*
 * Loads the sprites and the shape catalogue from one asset folder and hands them out by name or by
 * reference. Load stops at the first failure and returns false, with the reason in the error text
 * if the caller gave one. The order matters: the cell types hold sprite pointers, so they are made
 * after the sprites, and the catalogue is read through TextResource, which needs the folder stored
 * first.
 */
#include "scene/GameAssets.h"

#include <cctype>
#include <fstream>
#include <sstream>
#include <string_view>
#include <vector>

#include "foundation/Logger.h"

namespace {
// Every sprite the scene asks for; checked at start so that a missing one is named up front.
constexpr std::string_view kRequiredSprites[] = {
    "background",
    "board_frame",
    "cell_empty",
    "cell_wood",
    "cell_wood_star",
    "cell_wood_bright",
    "cell_wood_bright_star",
    "cell_gray",
    "cell_gray_star",
    "white",
    "loading_bar_back",
    "loading_bar_fill",
    "logo_blocks",
    "header_panel",
    "icon_crown",
    "button_pause",
    "tray_panel",
    "splinter",
    "splinter_chip",
    "icon_rotate_small",
    "gameover_panel",
    "gameover_ribbon",
    "gameover_inset",
    "button_replay",
    "icon_replay",
    "cup",
    "highlight_rays",
    "spark",
    "glitter",
    "paper_rect",
    "paper_curl",
    "booster_button",
    "icon_rotate",
    "icon_switch",
    "icon_bomb",
    "booster_badge",
    "booster_plus",
    "booster_disabled",
    "booster_highlight",
    "booster_cancel",
    "booster_received",
    "star_bar_frame",
    "star_bar_rim",
    "star_bar_well",
    "star_bar_fill",
    "star_bar_divider",
    "star",
    "chest_closed",
    "chest_open",
    "chest_popup",
    "rotate_indicator",
    "bomb_piece",
    "bomb_bracket",
    "explosion_flash",
    "explosion_ring",
    "explosion_smoke",
    "tutorial_hand",
    "tutorial_corner",
    "button_wood",
    "button_red",
    "icon_sound_on",
    "icon_sound_off",
    "icon_rate",
    "icon_leaderboard",
    "icon_policy",
    "icon_play",
    "praise_good",
    "praise_great",
    "praise_perfect",
};

}  // namespace

bool GameAssets::Load(const std::string& assetDir, std::string* error) {
    m_Dir = assetDir;
    // A README or a draft left beside the sprites is no reason to refuse to start.
    std::vector<std::string> skipped;
    if (!m_Sprites.LoadNamed(assetDir + "/sprites", kRequiredSprites, &skipped, error))
        return false;
    for (const std::string& file : skipped)
        Logger::w("Game Assets: skipped sprites/" + file + ", not a sprite of the game");
    // Find answers a lacking name with null, so without this pass a missing picture would only
    // come to light when a scene is built.
    for (std::string_view name : kRequiredSprites)
        if (!m_Sprites.Require(name, error)) return false;
    // The constructor made these while the library was empty, so all their pictures were null
    // until now.
    MakeCellTypes();
    const std::optional<std::string> text = TextResource("blocks");
    if (!text) {
        if (error) *error = m_Dir + "/data/blocks.json: cannot be read";
        return false;
    }
    std::string reason;
    if (!m_Blocks.FromJSON(*text, &reason)) {
        if (error) *error = m_Dir + "/data/blocks.json: " + reason;
        return false;
    }
    return true;
}

// Assigns the whole list, so a second call replaces the first one's entries. Grey cells repeat
// their plain and star pictures where wood has bright ones.
void GameAssets::MakeCellTypes() {
    m_CellTypes.m_Configures = {
        {GridElementType::Gray, Sprite("cell_gray"), Sprite("cell_gray_star"), Sprite("cell_gray"),
         Sprite("cell_gray_star")},
        {GridElementType::Wood, Sprite("cell_wood"), Sprite("cell_wood_star"),
         Sprite("cell_wood_bright"), Sprite("cell_wood_bright_star")},
    };
}

std::optional<std::string> GameAssets::TextResource(std::string_view name) const {
    // A resource is named, never a path: nothing outside the data folder is reachable.
    if (name.empty()) return std::nullopt;
    // "blocks" passes, while "../blocks" and "blocks.json" are refused at their first dot. The
    // cast is needed because isalnum is undefined for negative char values.
    for (char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-')
            return std::nullopt;
    std::ifstream in(m_Dir + "/data/" + std::string(name) + ".json", std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    // An empty file is not a failure here: it comes back as an empty string, and judging the
    // content is left to the caller.
    if (in.bad()) return std::nullopt;
    return text.str();
}
