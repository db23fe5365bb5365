#include "engine/SpriteLibrary.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <vector>

#if !SDL_IMAGE_VERSION_ATLEAST(2, 6, 0)
#error "SDL2_image 2.6 or newer is needed for IMG_LoadSizedSVG_RW"
#endif

namespace engine {

namespace {

std::atomic<uint64_t> g_nextSpriteId{1};

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsSpace(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsSpace(s.back()))
        s.remove_suffix(1);
    return s;
}

// A number at the front of `s`, which is advanced past it.
std::optional<float> TakeNumber(std::string_view& s) {
    float value = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (ec != std::errc()) return std::nullopt;
    s.remove_prefix(static_cast<size_t>(end - s.data()));
    return value;
}

// Absolute lengths only: relative ones (%, em) say nothing about a standalone image's size.
std::optional<float> ParseLength(std::string_view text) {
    text = Trim(text);
    std::optional<float> number = TakeNumber(text);
    if (!number) return std::nullopt;
    std::string_view unit = Trim(text);
    static constexpr std::pair<std::string_view, float> kUnits[] = {
        {"", 1.f},    {"px", 1.f},          {"pt", 96.f / 72.f},  {"pc", 16.f},
        {"in", 96.f}, {"mm", 96.f / 25.4f}, {"cm", 96.f / 2.54f},
    };
    for (const auto& [name, scale] : kUnits) {
        if (unit == name) return *number * scale;
    }
    return std::nullopt;
}

std::optional<Vec2> ParseViewBoxSize(std::string_view text) {
    float values[4];
    for (float& v : values) {
        while (!text.empty() && (IsSpace(text.front()) || text.front() == ',')) {
            text.remove_prefix(1);
        }
        std::optional<float> number = TakeNumber(text);
        if (!number) return std::nullopt;
        v = *number;
    }
    return Vec2(values[2], values[3]);
}

// The attributes of the root <svg> element, as (name, value) views into `svg`.
std::vector<std::pair<std::string_view, std::string_view>> RootAttributes(std::string_view svg) {
    std::vector<std::pair<std::string_view, std::string_view>> attributes;
    size_t pos = 0;
    while ((pos = svg.find("<svg", pos)) != std::string_view::npos) {
        const size_t after = pos + 4;
        if (after < svg.size() && (IsSpace(svg[after]) || svg[after] == '>' || svg[after] == '/')) {
            break;
        }
        pos = after;
    }
    if (pos == std::string_view::npos) return attributes;
    std::string_view rest = svg.substr(pos + 4);
    for (;;) {
        rest = Trim(rest);
        if (rest.empty() || rest.front() == '>' || rest.front() == '/') break;
        const size_t eq = rest.find('=');
        if (eq == std::string_view::npos) break;
        std::string_view name = Trim(rest.substr(0, eq));
        rest = Trim(rest.substr(eq + 1));
        if (rest.empty() || (rest.front() != '"' && rest.front() != '\'')) break;
        const size_t close = rest.find(rest.front(), 1);
        if (close == std::string_view::npos) break;
        attributes.emplace_back(name, rest.substr(1, close - 1));
        rest.remove_prefix(close + 1);
    }
    return attributes;
}

bool ReadFile(const std::string& path, std::string* out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) return false;
    *out = std::move(text).str();
    return true;
}

void SetError(std::string* error, std::string message) {
    if (error) *error = std::move(message);
}

}  // namespace

Sprite::Sprite(std::string name, std::string svg, Vec2 naturalSize)
    : m_name(std::move(name)),
      m_svg(std::move(svg)),
      m_naturalSize(naturalSize),
      m_id(g_nextSpriteId.fetch_add(1, std::memory_order_relaxed)) {}

Vec2 SvgNaturalSize(std::string_view svg) {
    std::optional<float> width, height;
    std::optional<Vec2> viewBox;
    for (const auto& [name, value] : RootAttributes(svg)) {
        if (name == "width") width = ParseLength(value);
        if (name == "height") height = ParseLength(value);
        if (name == "viewBox") viewBox = ParseViewBoxSize(value);
    }
    if (viewBox && (viewBox->x <= 0 || viewBox->y <= 0)) viewBox.reset();
    if (width && height) return {*width, *height};
    if (!viewBox) return {};
    // One absolute side keeps the viewBox's proportions.
    if (width) return {*width, *width * viewBox->y / viewBox->x};
    if (height) return {*height * viewBox->x / viewBox->y, *height};
    return *viewBox;
}

namespace {

// The folder's entries, sorted so that a broken folder always reports the same file first,
// with each marked as an SVG file or not.
bool ListFolder(const std::string& folder, std::vector<std::pair<std::filesystem::path, bool>>& out,
                std::string* error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::string ext = it->path().extension().string();
        std::transform(ext.begin(), ext.end(), ext.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        std::error_code typeError;
        out.emplace_back(it->path(), ext == ".svg" && !it->is_directory(typeError));
    }
    if (ec) {
        SetError(error, "cannot list sprite folder " + folder + ": " + ec.message());
        return false;
    }
    std::sort(out.begin(), out.end());
    return true;
}

}  // namespace

bool SpriteLibrary::LoadFolder(const std::string& folder, std::string* error) {
    std::vector<std::pair<std::filesystem::path, bool>> entries;
    if (!ListFolder(folder, entries, error)) return false;
    for (const auto& [file, svg] : entries) {
        if (svg && !Load(file.stem().string(), file.string(), error)) return false;
    }
    return true;
}

bool SpriteLibrary::LoadNamed(const std::string& folder, std::span<const std::string_view> names,
                              std::vector<std::string>* skipped, std::string* error) {
    std::vector<std::pair<std::filesystem::path, bool>> entries;
    if (!ListFolder(folder, entries, error)) return false;
    for (const auto& [file, svg] : entries) {
        const std::string stem = file.stem().string();
        const bool named = svg && std::find(names.begin(), names.end(), stem) != names.end();
        if (!named) {
            if (skipped) skipped->push_back(file.filename().string());
        } else if (!Load(stem, file.string(), error)) {
            return false;
        }
    }
    for (std::string_view name : names) {
        if (!Find(name)) {
            SetError(error,
                     "missing sprite file " +
                         (std::filesystem::path(folder) / (std::string(name) + ".svg")).string());
            return false;
        }
    }
    return true;
}

bool SpriteLibrary::Load(const std::string& name, const std::string& path, std::string* error) {
    if (m_sprites.count(name)) {
        SetError(error, path + ": sprite \"" + name + "\" is already loaded");
        return false;
    }
    std::string svg;
    if (!ReadFile(path, &svg)) {
        SetError(error, "cannot read sprite file " + path);
        return false;
    }
    // Checked before the rasteriser sees it: SDL_image 2.6 leaks on a document without a size.
    const Vec2 size = SvgNaturalSize(svg);
    if (!(size.x > 0 && size.y > 0)) {
        SetError(error, path + " is not an SVG with a width/height or viewBox");
        return false;
    }
    // Rasterise once, tiny, so a file the rasteriser rejects stops start-up rather than a frame.
    SDL_RWops* rw = SDL_RWFromConstMem(svg.data(), static_cast<int>(svg.size()));
    SDL_Surface* probe = rw ? IMG_LoadSizedSVG_RW(rw, 16, 16) : nullptr;
    if (rw) SDL_RWclose(rw);
    if (!probe) {
        SetError(error, path + " is not an SVG the rasteriser accepts: " + IMG_GetError());
        return false;
    }
    SDL_FreeSurface(probe);
    m_sprites.emplace(name, std::make_unique<Sprite>(name, std::move(svg), size));
    return true;
}

const Sprite* SpriteLibrary::Find(std::string_view name) const {
    auto it = m_sprites.find(name);
    return it == m_sprites.end() ? nullptr : it->second.get();
}

const Sprite* SpriteLibrary::Require(std::string_view name, std::string* error) const {
    const Sprite* sprite = Find(name);
    if (!sprite) SetError(error, "missing sprite \"" + std::string(name) + "\"");
    return sprite;
}

}  // namespace engine
