#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Math.h"

namespace engine {

// One SVG asset, kept as text; a renderer rasterises it at the size it is drawn.
class Sprite {
public:
    Sprite(std::string name, std::string svg, Vec2 naturalSize);

    const std::string& Name() const { return m_name; }  // file stem, e.g. "cell_wood"
    Vec2 NaturalSize() const { return m_naturalSize; }  // from the SVG's width/height or viewBox
    const std::string& Svg() const { return m_svg; }
    // Unique for the life of the process, so renderer caches never mistake a new sprite for one
    // that used to live at the same address.
    uint64_t Id() const { return m_id; }
    // The document restated to fill exactly w x h pixels, stretched as a scaled copy stretches
    // it. False when its root cannot be restated so; it is then rasterised as it is.
    bool SvgSizedTo(int w, int h, std::string& out) const;

private:
    std::string m_name;
    std::string m_svg;
    Vec2 m_naturalSize;
    uint64_t m_id;
    // The document around the place where its root's size goes; empty when it cannot be sized.
    std::string m_sizedHead, m_sizedTail;
};

// The size an SVG document declares for itself, in CSS pixels (96 dpi): width/height when both
// are absolute lengths, otherwise the viewBox. Zero when it declares neither.
Vec2 SvgNaturalSize(std::string_view svg);

class SpriteLibrary {
public:
    // Every *.svg in the folder, named by file stem. False, with an error naming the file, when a
    // file cannot be read or is not an SVG the rasteriser accepts.
    bool LoadFolder(const std::string& folder, std::string* error);
    // Only the named sprites, each from the folder's NAME.svg (the extension in any case). Every
    // other entry of the folder is left unread and its file name added to `skipped`, so a stray
    // file cannot stop start-up; a named sprite that is missing or broken is an error naming
    // its file.
    bool LoadNamed(const std::string& folder, std::span<const std::string_view> names,
                   std::vector<std::string>* skipped, std::string* error);
    bool Load(const std::string& name, const std::string& path, std::string* error);
    const Sprite* Find(std::string_view name) const;  // null when unknown
    // Same, but a missing name is an error naming the sprite (start-up stops on it).
    const Sprite* Require(std::string_view name, std::string* error) const;
    size_t Count() const { return m_sprites.size(); }

private:
    // unique_ptr so the pointers handed out survive later loads.
    std::map<std::string, std::unique_ptr<Sprite>, std::less<>> m_sprites;
};

}  // namespace engine
