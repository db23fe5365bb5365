/*
 * Loads SVG files into named sprites and prepares each one to be rasterised at any whole pixel
 * size. Loading lists a folder in sorted order, reads a file, works out its natural size from the
 * root tag and tries a tiny raster before keeping it. The Sprite constructor then splits the
 * document around its root tag's size attributes, and SvgSizedTo joins the halves again with a new
 * width and height. The parsing helpers return views into the document's text, so that text must
 * outlive them. Failures come back as false or null, with a message when the caller passes
 * somewhere to put it.
 */
#include "engine/SpriteLibrary.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <charconv>
#include <cmath>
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

// Ids are not reused, so a cache keyed by them cannot mix up two sprites. Relaxed order is enough,
// as only uniqueness matters.
std::atomic<uint64_t> g_nextSpriteId{1};

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The cast matters: isalnum is undefined for a negative char, which a byte above 127 can be.
bool IsNameChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == ':' ||
           c == '.';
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
    // from_chars ignores the locale, so the decimal mark is a point everywhere. It skips no
    // leading space and takes no plus sign, hence the trimming by callers. On failure `s` is left
    // as it was.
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
    // Factors to CSS pixels, at 96 to the inch: "72pt" gives 72 * 96 / 72 = 96. For "2em" the
    // number stops at 2, and the unit "em" matches no row, so the length is refused.
    static constexpr std::pair<std::string_view, float> kUnits[] = {
        {"", 1.f},    {"px", 1.f},          {"pt", 96.f / 72.f},  {"pc", 16.f},
        {"in", 96.f}, {"mm", 96.f / 25.4f}, {"cm", 96.f / 2.54f},
    };
    for (const auto& [name, scale] : kUnits) {
        if (unit == name) return *number * scale;
    }
    return std::nullopt;
}

// Reads four numbers parted by spaces or commas and keeps the last two: "0 0 24 12" gives (24,
// 12). The origin must be readable but is dropped.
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

struct RootAttribute {
    std::string_view name, value;
    size_t begin = 0, end = 0;  // the whole `name="value"` in the document
};

// The root <svg> element's attributes. `open` is where its attributes start and `close` where
// its tag ends ('>' or "/>"); `complete` says every attribute up to there was read.
struct RootTag {
    std::vector<RootAttribute> attributes;
    size_t open = std::string_view::npos, close = std::string_view::npos;
    bool complete = false;
};

// Finds the first "<svg" followed by a space, '>' or '/', so a longer element name is passed over,
// then reads name="value" pairs. Anything it cannot read ends the scan with `complete` false and
// the attributes found so far. Values are jumped over whole, so a '>' inside quotes does not end
// the tag.
RootTag ParseRootTag(std::string_view svg) {
    RootTag tag;
    size_t pos = 0;
    while ((pos = svg.find("<svg", pos)) != std::string_view::npos) {
        const size_t after = pos + 4;
        if (after < svg.size() && (IsSpace(svg[after]) || svg[after] == '>' || svg[after] == '/')) {
            break;
        }
        pos = after;
    }
    if (pos == std::string_view::npos) return tag;
    tag.open = pos + 4;
    size_t at = tag.open;
    for (;;) {
        while (at < svg.size() && IsSpace(svg[at]))
            ++at;
        if (at >= svg.size()) return tag;
        if (svg[at] == '>' || svg[at] == '/') {
            tag.close = at;
            tag.complete = true;
            return tag;
        }
        const size_t eq = svg.find('=', at);
        if (eq == std::string_view::npos) return tag;
        const std::string_view name = Trim(svg.substr(at, eq - at));
        // The '=' found may lie past a valueless attribute or even past the tag; the text before
        // it then holds a space or '>' and is refused here.
        if (name.empty() || !std::all_of(name.begin(), name.end(), IsNameChar)) return tag;
        size_t quote = eq + 1;
        while (quote < svg.size() && IsSpace(svg[quote]))
            ++quote;
        if (quote >= svg.size() || (svg[quote] != '"' && svg[quote] != '\'')) return tag;
        // Looks for the same kind of quote that opened the value, so the other kind may stand
        // inside it.
        const size_t close = svg.find(svg[quote], quote + 1);
        if (close == std::string_view::npos) return tag;
        // In `<svg width="8">` begin is 5 and end is 14, just past the closing quote, so cutting
        // that range removes the whole attribute.
        tag.attributes.push_back({name, svg.substr(quote + 1, close - quote - 1), at, close + 1});
        at = close + 1;
    }
}

// The attributes of the root <svg> element, as (name, value) views into `svg`.
std::vector<std::pair<std::string_view, std::string_view>> RootAttributes(std::string_view svg) {
    std::vector<std::pair<std::string_view, std::string_view>> attributes;
    for (const RootAttribute& a : ParseRootTag(svg).attributes)
        attributes.emplace_back(a.name, a.value);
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

// Gives the shortest text that reads back as the same float, with a point whatever the locale.
std::string Number(float value) {
    char text[32];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, value);
    return ec == std::errc() ? std::string(text, end) : std::string("0");
}

}  // namespace

// Every early return leaves m_sizedHead empty, which is how SvgSizedTo knows that the document
// cannot be restated at another size. The sprite itself is still usable with its original text.
Sprite::Sprite(std::string name, std::string svg, Vec2 naturalSize)
    : m_name(std::move(name)),
      m_svg(std::move(svg)),
      m_naturalSize(naturalSize),
      m_id(g_nextSpriteId.fetch_add(1, std::memory_order_relaxed)) {
    const RootTag tag = ParseRootTag(m_svg);
    if (!tag.complete || !(m_naturalSize.x > 0 && m_naturalSize.y > 0)) return;
    std::optional<Vec2> viewBox;
    // Proportions are compared only when both sides are declared, since SvgNaturalSize takes a
    // missing side from the viewBox. A 24 x 24 viewBox in a 48 x 24 size differs by 576, far over
    // the tolerance of 0.576, and is left unsized.
    bool width = false, height = false;
    for (const RootAttribute& a : tag.attributes) {
        if (a.name == "viewBox") {
            viewBox = ParseViewBoxSize(a.value);
            if (!viewBox) return;
        }
        width = width || a.name == "width";
        height = height || a.name == "height";
    }
    if (viewBox && !(viewBox->x > 0 && viewBox->y > 0)) return;
    // A viewBox of other proportions than the declared size sits letterboxed in it: stretching
    // the viewBox over a new size would move the picture.
    if (viewBox && width && height &&
        std::fabs(viewBox->x * m_naturalSize.y - viewBox->y * m_naturalSize.x) >
            1e-3f * viewBox->x * m_naturalSize.y)
        return;
    // Copies the tag without the three attributes that SvgSizedTo writes anew, since XML forbids
    // an attribute twice. `<svg width="8" height="8"><g/></svg>` becomes a head of `<svg`, spaces
    // and viewBox="0 0 8 8", and a tail of `><g/></svg>`.
    std::string head = m_svg.substr(0, tag.open);
    size_t at = tag.open;
    for (const RootAttribute& a : tag.attributes) {
        if (a.name != "width" && a.name != "height" && a.name != "preserveAspectRatio") continue;
        head.append(m_svg, at, a.begin - at);
        at = a.end;
    }
    head.append(m_svg, at, tag.close - at);
    // Without a viewBox the drawing is in CSS pixels of its natural size.
    if (!viewBox)
        head += " viewBox=\"0 0 " + Number(m_naturalSize.x) + " " + Number(m_naturalSize.y) + "\"";
    m_sizedHead = std::move(head);
    m_sizedTail = m_svg.substr(tag.close);
}

// With preserveAspectRatio="none" the viewBox fills exactly w x h, even when rounding to whole
// pixels has changed the proportions a little. On false `out` is untouched.
bool Sprite::SvgSizedTo(int w, int h, std::string& out) const {
    if (m_sizedHead.empty() || w <= 0 || h <= 0) return false;
    out = m_sizedHead;
    out += " width=\"" + std::to_string(w) + "\" height=\"" + std::to_string(h) +
           "\" preserveAspectRatio=\"none\"";
    out += m_sizedTail;
    return true;
}

// Two absolute sides win, then one side with the viewBox's proportions, then the viewBox alone.
// With width="48" and a viewBox of 24 x 12 the height is 48 * 12 / 24 = 24. Signs of declared
// sides are not checked here; Load does that.
Vec2 SvgNaturalSize(std::string_view svg) {
    std::optional<float> width, height;
    std::optional<Vec2> viewBox;
    for (const auto& [name, value] : RootAttributes(svg)) {
        if (name == "width") width = ParseLength(value);
        if (name == "height") height = ParseLength(value);
        if (name == "viewBox") viewBox = ParseViewBoxSize(value);
    }
    // Dropped before it can be a divisor below.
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
    // The error_code overloads keep the filesystem from throwing: a missing folder or a failed
    // step sets `ec`, ends the loop and is reported after it.
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::string ext = it->path().extension().string();
        std::transform(ext.begin(), ext.end(), ext.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        // Kept apart from `ec`, so that a failed type query does not count as a failed listing. A
        // folder named like an SVG file is marked false.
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

// Stops at the first file that fails; sprites loaded before it stay in the library.
bool SpriteLibrary::LoadFolder(const std::string& folder, std::string* error) {
    std::vector<std::pair<std::filesystem::path, bool>> entries;
    if (!ListFolder(folder, entries, error)) return false;
    for (const auto& [file, svg] : entries) {
        if (svg && !Load(file.stem().string(), file.string(), error)) return false;
    }
    return true;
}

// Walks the folder rather than the names, so that entries nobody asked for, subfolders included,
// can be reported in `skipped` by their full file name. The stem must match a name in exact case,
// while the extension may be in either.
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
    // Catches names that had no file in the folder. A sprite loaded earlier from elsewhere also
    // satisfies its name.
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

// The library changes only at the last step, so a refused file leaves no trace in it. Names are
// unique across all calls: "a.svg" and "a.SVG" share the stem "a", and the second is refused.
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
    // The loader does not close the stream itself. The stream reads straight from `svg`, so it has
    // to be finished with before the text is moved into the sprite.
    if (rw) SDL_RWclose(rw);
    if (!probe) {
        SetError(error, path + " is not an SVG the rasteriser accepts: " + IMG_GetError());
        return false;
    }
    SDL_FreeSurface(probe);
    // Each sprite is its own heap object, so a pointer from Find stays good while more sprites are
    // loaded.
    m_sprites.emplace(name, std::make_unique<Sprite>(name, std::move(svg), size));
    return true;
}

const Sprite* SpriteLibrary::Find(std::string_view name) const {
    auto it = m_sprites.find(name);
    return it == m_sprites.end() ? nullptr : it->second.get();
}

// For sprites the caller cannot do without: same result as Find, but a miss also fills in `error`,
// which may be null.
const Sprite* SpriteLibrary::Require(std::string_view name, std::string* error) const {
    const Sprite* sprite = Find(name);
    if (!sprite) SetError(error, "missing sprite \"" + std::string(name) + "\"");
    return sprite;
}

}  // namespace engine
