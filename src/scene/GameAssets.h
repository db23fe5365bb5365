#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "blocks/BlockConfigures.h"
#include "engine/SpriteLibrary.h"

// The game's authored assets, loaded once per run. A missing or broken file stops start-up
// with a message that names it.
class GameAssets {
public:
    static bool Load(const std::string& assetDir, std::string* error);
    static const engine::SpriteLibrary& Sprites() { return s_Sprites; }
    static const engine::Sprite* Sprite(std::string_view name) { return s_Sprites.Find(name); }
    static const std::string& Dir() { return s_Dir; }
    // The text of data/NAME.json; none for a name that is not a plain file name, or a file that
    // cannot be read.
    static std::optional<std::string> TextResource(std::string_view name);
    // The shape catalogue, data/blocks.json.
    static const BlockConfigures& Blocks() { return s_Blocks; }

private:
    static inline engine::SpriteLibrary s_Sprites;
    static inline std::string s_Dir;
    static inline BlockConfigures s_Blocks;
};
