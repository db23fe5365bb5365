#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "blocks/BlockConfigures.h"
#include "board/GridElementType.h"
#include "engine/SpriteLibrary.h"

// The game's authored assets, loaded once per run by the program, which keeps them for every
// scene it builds: a live scene's sprites and spawn rules point into them. A missing or broken
// file stops start-up with a message that names it.
class GameAssets {
public:
    GameAssets() { MakeCellTypes(); }
    bool Load(const std::string& assetDir, std::string* error);
    const engine::SpriteLibrary& Sprites() const { return m_Sprites; }
    // Null for a name the assets lack, and for every name before a load.
    const engine::Sprite* Sprite(std::string_view name) const { return m_Sprites.Find(name); }
    const std::string& Dir() const { return m_Dir; }
    // The text of data/NAME.json; none for a name that is not a plain file name, or a file that
    // cannot be read.
    std::optional<std::string> TextResource(std::string_view name) const;
    // The shape catalogue, data/blocks.json.
    const BlockConfigures& Blocks() const { return m_Blocks; }
    // The looks of the board's cell types, from the sprites; without pictures before a load.
    const GridElementTypeConfigures& CellTypes() const { return m_CellTypes; }

private:
    void MakeCellTypes();
    engine::SpriteLibrary m_Sprites;
    std::string m_Dir;
    BlockConfigures m_Blocks;
    GridElementTypeConfigures m_CellTypes;
};
