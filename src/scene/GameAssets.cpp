#include "scene/GameAssets.h"

namespace {
// Every sprite the scene asks for; checked at start so that a missing one is named up front.
constexpr const char* kRequiredSprites[] = {
    "background",      "board_frame",     "cell_empty",       "cell_wood",
    "cell_wood_star",  "cell_wood_bright", "cell_wood_bright_star", "cell_gray",
    "cell_gray_star",  "white",           "loading_bar_back", "loading_bar_fill",
    "logo_blocks",     "header_panel",    "icon_crown",       "button_pause",
    "tray_panel",
};
}  // namespace

bool GameAssets::Load(const std::string& assetDir, std::string* error) {
    s_Dir = assetDir;
    if (s_Sprites.Count() == 0 && !s_Sprites.LoadFolder(assetDir + "/sprites", error)) return false;
    for (const char* name : kRequiredSprites)
        if (!s_Sprites.Require(name, error)) return false;
    return true;
}
