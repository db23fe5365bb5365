// The sprite cache: each sprite's rasters, the nearest one for a size in motion and one of
// exactly its size for a size held, and the copies made from them.
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "engine/SdlRenderer.h"
#include "engine/SpriteLibrary.h"
#include "engine/TurnedCopy.h"

namespace engine {

namespace {

constexpr int kMaxRasterSide = 4096;
constexpr size_t kMaxTexturesPerSprite = 8;
constexpr size_t kMaxFollowedSizes = 64;  // per sprite; more at once are drawn from the nearest

// Whether any of the draw can reach the output; what cannot is neither rasterised nor copied.
bool Reaches(const SpriteDraw& d, float visibleW, Vec2Int output) {
    float left = d.x, top = d.y, right = d.x + visibleW, bottom = d.y + d.h;
    if (d.angle != 0) {
        const float cx = d.x + d.w * 0.5f, cy = d.y + d.h * 0.5f;
        const float r = 0.5f * std::hypot(d.w, d.h);
        left = cx - r, right = cx + r, top = cy - r, bottom = cy + r;
    }
    // Written so that NaN reaches nothing.
    return right > 0 && bottom > 0 && left < static_cast<float>(output.x) &&
           top < static_cast<float>(output.y);
}

// Whether every pixel of a raster is fully covered.
bool Opaque(const SDL_Surface* surface) {
    if (surface->format->format != SDL_PIXELFORMAT_RGBA32) return false;
    for (int y = 0; y < surface->h; ++y) {
        const Uint8* row = static_cast<const Uint8*>(surface->pixels) + y * surface->pitch;
        for (int x = 0; x < surface->w; ++x)
            if (row[x * 4 + 3] != 255) return false;
    }
    return true;
}

// A multiple of 8 at or above x, so a slowly growing draw does not rasterise every frame.
int RoundUp8(float x) {
    const int n = static_cast<int>(std::ceil(x));
    return std::max(8, (n + 7) / 8 * 8);
}

}  // namespace

// A pixel value as SDL's software renderer takes a float rectangle: truncated. A 1:1 copy then
// covers the very pixels that a scaled copy of the same rectangle covered.
int SdlRenderer::Whole(float v) {
    constexpr float kFar = 1 << 24;
    return static_cast<int>(std::clamp(v, -kFar, kFar));
}

void SdlRenderer::DrawSprite(const SpriteDraw& draw, float fill) {
    if (!Reaches(draw, draw.w * fill, m_outputSize)) return;
    const int x = Whole(draw.x), y = Whole(draw.y), w = Whole(draw.w), h = Whole(draw.h);
    if (w <= 0 || h <= 0) return;  // covers no pixel
    SpriteCache& cache = m_spriteTextures[draw.sprite->Id()];
    SpriteTexture* entry = FindExact(cache, w, h);
    const bool turned = draw.angle != 0 && m_software;
    // A sprite's first draw, and a size held for a while, get a raster of exactly their size.
    if (!entry && !draw.passing && (cache.rasters.empty() || Steady(cache, w, h)))
        entry = RasteriseExact(*draw.sprite, cache, w, h, turned);
    if (!entry) entry = FindOrRasterise(*draw.sprite, cache, draw.w, draw.h, turned);
    if (!entry) return;
    entry->lastUse = ++m_useClock;
    entry->lastFrame = m_frame;
    entry->drawnW = w;
    entry->drawnH = h;
    DrawOp op;
    op.texture = entry->serial;
    op.handle = entry->texture;
    Tint(op, draw.color);
    // An opaque raster at full alpha hides what is under it, so the copy needs no blend (the same
    // pixels, sooner); a turned copy is resampled and has part-covered edges.
    const bool blend = !(entry->opaque && Channel(draw.color.a) == 255 && draw.angle == 0);
    op.blend = blend;
    if (turned) op.pixels = PixelsOf(*draw.sprite, *entry);
    // An opaque copy over the whole output (the backdrop) leaves nothing of the clear to see.
    const bool oneToOne = entry->w == w && entry->h == h;
    if (!blend && oneToOne && fill >= 1 && x <= 0 && y <= 0 && x + w >= m_outputSize.x &&
        y + h >= m_outputSize.y)
        m_clearPending = false;
    FlushClear();
    ++m_copies.sprites;

    op.angle = draw.angle;
    if (oneToOne) {
        // Texel for pixel.
        op.kind = draw.angle == 0 ? DrawOp::Kind::Copy : DrawOp::Kind::CopyTurned;
        op.src = {0, 0, w, h};
        if (fill < 1) op.src.w = std::clamp(static_cast<int>(std::lround(w * fill)), 1, w);
        op.dst = {static_cast<float>(x), static_cast<float>(y), static_cast<float>(op.src.w),
                  static_cast<float>(h)};
        op.pivot = {w * 0.5f, h * 0.5f};
        Emit(op);
        return;
    }

    ++m_copies.scaledSprites;
    op.kind = draw.angle == 0 ? DrawOp::Kind::CopyScaled : DrawOp::Kind::CopyTurned;
    op.src = {0, 0, entry->w, entry->h};
    op.dst = {draw.x, draw.y, draw.w, draw.h};
    if (fill < 1) {
        // Whole texels, and the destination cut to match, so the visible part is not squeezed.
        op.src.w = std::clamp(static_cast<int>(std::lround(entry->w * fill)), 1, entry->w);
        op.dst.w = draw.w * static_cast<float>(op.src.w) / static_cast<float>(entry->w);
    }
    op.pivot = {draw.w * 0.5f, draw.h * 0.5f};
    Emit(op);
}

SdlRenderer::SpriteTexture* SdlRenderer::FindExact(SpriteCache& cache, int w, int h) {
    for (SpriteTexture& e : cache.rasters)
        if (e.w == w && e.h == h) return &e;
    return nullptr;
}

// Whether the size has been drawn in enough frames running to get a raster of its own. Until it
// has, the renderer wants frames: a sprite that has come to rest is then drawn sharp, and one
// that keeps changing asks for frames anyway.
bool SdlRenderer::Steady(SpriteCache& cache, int w, int h) {
    if (m_steadyFrames == 0) return true;
    if (!RoomForExact(cache, w, h)) return false;
    SizeSeen* seen = nullptr;
    SizeSeen* stale = nullptr;
    for (SizeSeen& s : cache.seen) {
        if (s.w == w && s.h == h) seen = &s;
        if (s.frame + 1 < m_frame) stale = &s;
    }
    if (!seen) {
        if (!stale && cache.seen.size() >= kMaxFollowedSizes) return false;
        if (!stale) stale = &cache.seen.emplace_back();
        seen = stale;
        *seen = {w, h, m_frame, 1};
    } else if (seen->frame != m_frame) {
        seen->frames = seen->frame + 1 == m_frame ? seen->frames + 1 : 1;
        seen->frame = m_frame;
    }
    const bool steady = seen->frames >= m_steadyFrames;
    m_wantsFrames = m_wantsFrames || !steady;
    return steady;
}

// Whether a raster of exactly this size may be made: not when making room would drop a raster
// drawn this frame or the last, as more sizes are in use than the sprite keeps, and each would
// be rasterised again and again.
bool SdlRenderer::RoomForExact(const SpriteCache& cache, int w, int h) const {
    if (cache.unsized || w > kMaxRasterSide || h > kMaxRasterSide) return false;
    if (cache.rasters.size() < kMaxTexturesPerSprite) return true;
    const auto oldest = std::min_element(
        cache.rasters.begin(), cache.rasters.end(),
        [](const SpriteTexture& a, const SpriteTexture& b) { return a.lastUse < b.lastUse; });
    return oldest->lastFrame + 1 < m_frame;
}

SdlRenderer::SpriteTexture* SdlRenderer::RasteriseExact(const Sprite& sprite, SpriteCache& cache,
                                                        int w, int h, bool turned) {
    if (!RoomForExact(cache, w, h)) return nullptr;
    if (!sprite.SvgSizedTo(w, h, m_sizedSvg)) {
        cache.unsized = true;
        return nullptr;
    }
    DropSuperseded(cache, w, h);
    const RasterAsk asked{true, w, h};
    SDL_Surface* surface = RasteriseDocument(m_sizedSvg, asked);  // restated just above
    if (!surface) {
        SDL_Log("cannot rasterise sprite %s: %s", sprite.Name().c_str(), IMG_GetError());
        cache.unsized = true;  // once: scaled rasters serve it from now on
        return nullptr;
    }
    if (surface->w != w || surface->h != h) {
        // Not the size asked for: scaled rasters serve it from now on.
        SDL_Log("sprite %s rasterised at %dx%d for %dx%d", sprite.Name().c_str(), surface->w,
                surface->h, w, h);
        cache.unsized = true;
    }
    return Keep(sprite, cache, surface, asked, turned);
}

// What drew this size scaled until now, and nothing else since, makes way before its own raster
// is made: a large sprite is not held twice.
void SdlRenderer::DropSuperseded(SpriteCache& cache, int w, int h) {
    std::vector<SpriteTexture>& rasters = cache.rasters;
    for (size_t i = rasters.size(); i-- > 0;) {
        const SpriteTexture& e = rasters[i];
        if (e.drawnW != w || e.drawnH != h || e.lastFrame == m_frame) continue;
        m_spriteBytes -= RasterBytes(e);
        Retire(rasters[i]);
        rasters.erase(rasters.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

SdlRenderer::SpriteTexture* SdlRenderer::FindOrRasterise(const Sprite& sprite, SpriteCache& cache,
                                                         float w, float h, bool turned) {
    Vec2 natural = sprite.NaturalSize();
    if (!(natural.x > 0 && natural.y > 0)) natural = {w, h};
    // The rasteriser keeps the SVG's proportions, so sizes are compared along its longer side,
    // at the scale that covers the draw in both directions.
    const bool alongX = natural.x >= natural.y;
    const float scale = std::max(w / natural.x, h / natural.y);
    const float needed = std::min(scale * std::max(natural.x, natural.y), float{kMaxRasterSide});
    const int target = std::min(RoundUp8(needed), kMaxRasterSide);  // what a new raster measures
    // Anything from 1x to 2x of the need, drawn scaled down, looks the same; 1 px short is the
    // rasteriser's rounding. A tiny draw also accepts the raster it would be given.
    const float largest = std::max(2 * needed, static_cast<float>(target));

    SpriteTexture* best = nullptr;
    for (SpriteTexture& e : cache.rasters) {
        const float side = static_cast<float>(alongX ? e.w : e.h);
        if (side + 1 >= needed && side <= largest &&
            (!best || side < (alongX ? best->w : best->h))) {
            best = &e;
        }
    }
    if (best) return best;

    const RasterAsk asked{false, alongX ? target : 0, alongX ? 0 : target};
    SDL_Surface* surface = Rasterise(sprite, asked);
    if (!surface) {
        SDL_Log("cannot rasterise sprite %s: %s", sprite.Name().c_str(), IMG_GetError());
        return nullptr;
    }
    return Keep(sprite, cache, surface, asked, turned);
}

SDL_Surface* SdlRenderer::Rasterise(const Sprite& sprite, RasterAsk asked) {
    if (asked.exact && !sprite.SvgSizedTo(asked.w, asked.h, m_sizedSvg)) return nullptr;
    return RasteriseDocument(asked.exact ? m_sizedSvg : sprite.Svg(), asked);
}

SDL_Surface* SdlRenderer::RasteriseDocument(const std::string& svg, RasterAsk asked) {
    SDL_RWops* rw = SDL_RWFromConstMem(svg.data(), static_cast<int>(svg.size()));
    SDL_Surface* surface = rw ? IMG_LoadSizedSVG_RW(rw, asked.w, asked.h) : nullptr;
    if (rw) SDL_RWclose(rw);
    ++m_spriteRasters;
    return surface;
}

// Made again from the document as the raster was: the texture's own pixels cannot be read.
const SDL_Surface* SdlRenderer::PixelsOf(const Sprite& sprite, SpriteTexture& raster) {
    if (raster.pixels || raster.noPixels) return raster.pixels;
    SDL_Surface* surface = Rasterise(sprite, raster.asked);
    if (surface && surface->w == raster.w && surface->h == raster.h)
        raster.pixels = Premultiplied(surface, m_textureFormat);
    SDL_FreeSurface(surface);
    raster.noPixels = !raster.pixels;
    if (raster.pixels) m_spriteBytes += TextureBytes(raster.w, raster.h);
    return raster.pixels;
}

// Uploads and frees the surface, and keeps the texture within the sprite's and the cache's
// limits.
SdlRenderer::SpriteTexture* SdlRenderer::Keep(const Sprite& sprite, SpriteCache& cache,
                                              SDL_Surface* surface, RasterAsk asked, bool turned) {
    SpriteTexture fresh;
    fresh.asked = asked;
    fresh.opaque = Opaque(surface);
    if (turned) fresh.pixels = Premultiplied(surface, m_textureFormat);  // before Upload reorders
    fresh.noPixels = turned && !fresh.pixels;
    fresh.texture = Upload(surface);
    fresh.w = surface->w;
    fresh.h = surface->h;
    fresh.serial = ++m_serials;
    SDL_FreeSurface(surface);
    if (!fresh.texture) {
        SDL_Log("cannot upload sprite %s: %s", sprite.Name().c_str(), SDL_GetError());
        SDL_FreeSurface(fresh.pixels);
        return nullptr;
    }
    std::vector<SpriteTexture>& entries = cache.rasters;
    if (entries.size() >= kMaxTexturesPerSprite) {
        auto oldest = std::min_element(entries.begin(), entries.end(),
                                       [](auto& a, auto& b) { return a.lastUse < b.lastUse; });
        m_spriteBytes -= RasterBytes(*oldest);
        Retire(*oldest);
        entries.erase(oldest);
    }
    const size_t bytes = RasterBytes(fresh);
    EvictSpriteTextures(bytes);
    // Eviction may have emptied other sprites' lists but never rehashes, so `entries` holds.
    fresh.lastUse = ++m_useClock;
    fresh.lastFrame = m_frame;
    entries.push_back(fresh);
    m_spriteBytes += bytes;
    return &entries.back();
}

void SdlRenderer::EvictSpriteTextures(size_t incomingBytes) {
    while (m_spriteBytes > 0 && m_spriteBytes + incomingBytes > m_limits.spriteBytes) {
        std::vector<SpriteTexture>* owner = nullptr;
        size_t index = 0;
        for (auto& [id, cache] : m_spriteTextures) {
            std::vector<SpriteTexture>& entries = cache.rasters;
            for (size_t i = 0; i < entries.size(); ++i) {
                if (!owner || entries[i].lastUse < (*owner)[index].lastUse) {
                    owner = &entries;
                    index = i;
                }
            }
        }
        if (!owner) break;
        m_spriteBytes -= RasterBytes((*owner)[index]);
        Retire((*owner)[index]);
        owner->erase(owner->begin() + static_cast<std::ptrdiff_t>(index));
    }
}

}  // namespace engine
