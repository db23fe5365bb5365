#include "engine/SdlRenderer.h"

#include <SDL_image.h>
#include <SDL_ttf.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/FontFinder.h"
#include "engine/SpriteLibrary.h"

namespace engine {

namespace {

constexpr int kMinFontSize = 4;    // smaller text is drawn from this size, scaled down
constexpr int kMaxFontSize = 512;  // larger text is scaled up from this size
constexpr int kMaxRasterSide = 4096;
constexpr size_t kMaxTexturesPerSprite = 8;
constexpr size_t kMaxFollowedSizes = 64;  // per sprite; more at once are drawn from the nearest
constexpr size_t kMaxMeasuredTexts = 1024;
constexpr float kPi = 3.14159265358979f;

void SetError(std::string* error, std::string message) {
    if (error) *error = std::move(message);
}

Uint8 Channel(float v) {
    if (!(v > 0)) return 0;  // also catches NaN
    if (v >= 1) return 255;
    return static_cast<Uint8>(std::lround(v * 255.f));
}

void ApplyTint(SDL_Texture* texture, Color color) {
    SDL_SetTextureColorMod(texture, Channel(color.r), Channel(color.g), Channel(color.b));
    SDL_SetTextureAlphaMod(texture, Channel(color.a));
}

// A pixel value as SDL's software renderer takes a float rectangle: truncated. A 1:1 copy then
// covers the very pixels that a scaled copy of the same rectangle covered.
int Whole(float v) {
    constexpr float kFar = 1 << 24;
    return static_cast<int>(std::clamp(v, -kFar, kFar));
}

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

// Fonts open at whole sizes; anything in between is drawn from the nearest, scaled.
int FontSizeFor(float pixelSize) {
    return std::clamp(static_cast<int>(std::lround(std::min(pixelSize, 1e6f))), kMinFontSize,
                      kMaxFontSize);
}

size_t TextureBytes(int w, int h) {
    return static_cast<size_t>(w) * static_cast<size_t>(h) * 4;
}

// The 32-bit format with alpha whose colours lie where the target's do: the software renderer
// blends and copies between such formats on its fast paths, and between others pixel by pixel.
Uint32 TextureFormatFor(Uint32 target) {
    int bpp = 0;
    Uint32 r = 0, g = 0, b = 0, a = 0;
    if (SDL_PixelFormatEnumToMasks(target, &bpp, &r, &g, &b, &a) && bpp == 32 &&
        (r | g | b) == 0x00ffffff) {
        const Uint32 format = SDL_MasksToPixelFormatEnum(32, r, g, b, 0xff000000);
        if (format != SDL_PIXELFORMAT_UNKNOWN) return format;
    }
    return SDL_PIXELFORMAT_RGBA32;  // as the rasteriser makes them
}

// The pixels swapped in place between the two byte orders the rasteriser and the font give and
// the textures take (R G B A and B G R A), so that no second copy of a large raster is made.
bool SwapRedAndBlue(SDL_Surface* surface) {
    if (SDL_MUSTLOCK(surface) || surface->format->BytesPerPixel != 4) return false;
    for (int y = 0; y < surface->h; ++y) {
        Uint8* row = static_cast<Uint8*>(surface->pixels) + y * surface->pitch;
        for (int x = 0; x < surface->w; ++x)
            std::swap(row[x * 4], row[x * 4 + 2]);
    }
    return true;
}

// Consumes the surface's pixels (they may be left reordered).
SDL_Texture* UploadSurface(SDL_Renderer* renderer, SDL_Surface* surface, Uint32 format) {
    SDL_Surface* view = nullptr;
    const Uint32 from = surface->format->format;
    const bool swappable =
        (from == SDL_PIXELFORMAT_ABGR8888 && format == SDL_PIXELFORMAT_ARGB8888) ||
        (from == SDL_PIXELFORMAT_ARGB8888 && format == SDL_PIXELFORMAT_ABGR8888);
    if (from != format) {
        if (swappable && SwapRedAndBlue(surface))
            view = SDL_CreateRGBSurfaceWithFormatFrom(surface->pixels, surface->w, surface->h, 32,
                                                      surface->pitch, format);
        else
            view = SDL_ConvertSurfaceFormat(surface, format, 0);
        if (view) surface = view;
    }
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, surface);
    if (view) SDL_FreeSurface(view);
    if (texture) {
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    }
    return texture;
}

}  // namespace

namespace {

// Without a GPU render node, GL would be rasterised on the CPU (llvmpipe), which costs far more
// memory and start-up than SDL's own 2D software renderer and draws this game no faster.
// SDL_RENDER_DRIVER, when set, still decides.
bool NoGpu() {
#ifdef __linux__
    if (SDL_getenv("SDL_RENDER_DRIVER")) return false;
    for (int i = 128; i < 136; ++i)
        if (access(("/dev/dri/renderD" + std::to_string(i)).c_str(), F_OK) == 0) return false;
    return true;
#else
    return false;
#endif
}

int SoftwareDriverIndex() {
    for (int i = 0, n = SDL_GetNumRenderDrivers(); i < n; ++i) {
        SDL_RendererInfo info;
        if (SDL_GetRenderDriverInfo(i, &info) == 0 && info.name &&
            std::string(info.name) == "software")
            return i;
    }
    return -1;
}

}  // namespace

std::unique_ptr<SdlRenderer> SdlRenderer::CreateForWindow(SDL_Window* window, bool vsync,
                                                          std::string* error) {
    if (!window) {
        SetError(error, "cannot create a window renderer without a window");
        return nullptr;
    }
    std::unique_ptr<SdlRenderer> renderer(new SdlRenderer());
    if (!renderer->OpenFonts(error)) return nullptr;
    const bool software = NoGpu();
    // The window's own framebuffer would otherwise be backed by GL too.
    if (software) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    renderer->m_renderer = SDL_CreateRenderer(window, software ? SoftwareDriverIndex() : -1,
                                              vsync && !software ? SDL_RENDERER_PRESENTVSYNC : 0);
    if (!renderer->m_renderer) {
        SetError(error, std::string("cannot create a window renderer: ") + SDL_GetError());
        return nullptr;
    }
    renderer->m_window = window;
    renderer->m_outputSize = renderer->OutputSize();
    renderer->m_textureFormat = TextureFormatFor(SDL_GetWindowPixelFormat(window));
    SDL_RendererInfo info;
    renderer->m_vsync = SDL_GetRendererInfo(renderer->m_renderer, &info) == 0 &&
                        (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    SDL_SetRenderDrawBlendMode(renderer->m_renderer, SDL_BLENDMODE_BLEND);
    return renderer;
}

std::unique_ptr<SdlRenderer> SdlRenderer::CreateSoftware(int width, int height,
                                                         std::string* error) {
    std::unique_ptr<SdlRenderer> renderer(new SdlRenderer());
    if (!renderer->OpenFonts(error)) return nullptr;
    if (!renderer->CreateSurfaceRenderer(width, height, error)) return nullptr;
    renderer->m_steadyFrames = 0;
    return renderer;
}

SdlRenderer::~SdlRenderer() {
    DropTextures();
    for (auto& fonts : m_fonts) {
        for (TTF_Font* font : fonts) {
            if (font) TTF_CloseFont(font);
        }
    }
    if (m_renderer) SDL_DestroyRenderer(m_renderer);
    if (m_surface) SDL_FreeSurface(m_surface);
    if (m_ttfStarted) TTF_Quit();
}

bool SdlRenderer::OpenFonts(std::string* error) {
    if (TTF_Init() != 0) {
        SetError(error, std::string("cannot start SDL_ttf: ") + TTF_GetError());
        return false;
    }
    m_ttfStarted = true;
    for (int bold = 0; bold < 2; ++bold) {
        m_fontPaths[bold] = FindFontFile(bold != 0, error);
        if (m_fontPaths[bold].empty()) return false;
        m_fonts[bold].assign(kMaxFontSize + 1, nullptr);
        m_fontFailed[bold].assign(kMaxFontSize + 1, false);
        // Open one size now, so a font file that will not load fails start-up, not a frame.
        if (!Font(32, bold != 0)) {
            SetError(error, "cannot open font " + m_fontPaths[bold] + ": " + TTF_GetError());
            return false;
        }
    }
    return true;
}

bool SdlRenderer::CreateSurfaceRenderer(int width, int height, std::string* error) {
    if (width <= 0 || height <= 0) {
        SetError(error, "cannot create a " + std::to_string(width) + "x" + std::to_string(height) +
                            " software renderer");
        return false;
    }
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        SetError(error, std::string("cannot create the render surface: ") + SDL_GetError());
        return false;
    }
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    if (!renderer) {
        SetError(error, std::string("cannot create the software renderer: ") + SDL_GetError());
        SDL_FreeSurface(surface);
        return false;
    }
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    // Textures belong to the renderer they were made by.
    DropTextures();
    if (m_renderer) SDL_DestroyRenderer(m_renderer);
    if (m_surface) SDL_FreeSurface(m_surface);
    m_surface = surface;
    m_renderer = renderer;
    m_outputSize = {width, height};
    m_textureFormat = TextureFormatFor(surface->format->format);
    return true;
}

TTF_Font* SdlRenderer::Font(int size, bool bold) {
    size = std::clamp(size, kMinFontSize, kMaxFontSize);
    TTF_Font*& font = m_fonts[bold][static_cast<size_t>(size)];
    if (!font && !m_fontFailed[bold][static_cast<size_t>(size)]) {
        font = TTF_OpenFont(m_fontPaths[bold].c_str(), size);
        if (!font) {
            // Once: retrying would reopen the file every frame.
            m_fontFailed[bold][static_cast<size_t>(size)] = true;
            SDL_Log("cannot open font %s at %d px: %s", m_fontPaths[bold].c_str(), size,
                    TTF_GetError());
        }
    }
    return font;
}

Vec2Int SdlRenderer::OutputSize() const {
    int w = 0, h = 0;
    if (m_renderer) SDL_GetRendererOutputSize(m_renderer, &w, &h);
    return {w, h};
}

void SdlRenderer::Begin(Color clear) {
    ++m_frame;
    m_copies = {};
    m_wantsFrames = false;
    // Rasters are made for the sizes drawn at one output size; at another they are waste.
    const Vec2Int size = OutputSize();
    if (size != m_outputSize) {
        DropTextures();
        m_outputSize = size;
    }
    SDL_SetRenderDrawColor(m_renderer, Channel(clear.r), Channel(clear.g), Channel(clear.b),
                           Channel(clear.a));
    SDL_RenderClear(m_renderer);
}

void SdlRenderer::End() {
    if (m_window) {
        SDL_RenderPresent(m_renderer);
    } else {
        SDL_RenderFlush(m_renderer);
    }
}

void SdlRenderer::Draw(const SpriteDraw& draw) {
    const float fill = std::min(draw.fillAmount, 1.f);
    if (!(draw.w > 0 && draw.h > 0 && fill > 0) || Channel(draw.color.a) == 0) return;
    const float visibleW = draw.w * fill;

    if (draw.sprite) {
        DrawSprite(draw, fill);
        return;
    }
    SDL_SetRenderDrawColor(m_renderer, Channel(draw.color.r), Channel(draw.color.g),
                           Channel(draw.color.b), Channel(draw.color.a));
    if (draw.angle == 0) {
        const SDL_FRect rect{draw.x, draw.y, visibleW, draw.h};
        SDL_RenderFillRectF(m_renderer, &rect);
        return;
    }
    // Rotated solid: a quad turned about the centre of the whole rectangle, fill or not.
    const float radians = draw.angle * kPi / 180.f;
    const float c = std::cos(radians), s = std::sin(radians);
    const float cx = draw.x + draw.w * 0.5f, cy = draw.y + draw.h * 0.5f;
    const float left = -draw.w * 0.5f, right = left + visibleW;
    const float top = -draw.h * 0.5f, bottom = draw.h * 0.5f;
    const float corners[4][2] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
    const SDL_Color color{Channel(draw.color.r), Channel(draw.color.g), Channel(draw.color.b),
                          Channel(draw.color.a)};
    SDL_Vertex vertices[4];
    for (int i = 0; i < 4; ++i) {
        const float lx = corners[i][0], ly = corners[i][1];
        vertices[i].position = {cx + lx * c - ly * s, cy + lx * s + ly * c};
        vertices[i].color = color;
        vertices[i].tex_coord = {0, 0};
    }
    static constexpr int kIndices[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(m_renderer, nullptr, vertices, 4, kIndices, 6);
}

void SdlRenderer::DrawSprite(const SpriteDraw& draw, float fill) {
    if (!Reaches(draw, draw.w * fill, m_outputSize)) return;
    const int x = Whole(draw.x), y = Whole(draw.y), w = Whole(draw.w), h = Whole(draw.h);
    if (w <= 0 || h <= 0) return;  // covers no pixel
    SpriteCache& cache = m_spriteTextures[draw.sprite->Id()];
    SpriteTexture* entry = FindExact(cache, w, h);
    // A sprite's first draw, and a size held for a while, get a raster of exactly their size.
    if (!entry && !draw.passing && (cache.rasters.empty() || Steady(cache, w, h)))
        entry = RasteriseExact(*draw.sprite, cache, w, h);
    if (!entry) entry = FindOrRasterise(*draw.sprite, cache, draw.w, draw.h);
    if (!entry) return;
    entry->lastUse = ++m_useClock;
    entry->lastFrame = m_frame;
    entry->drawnW = w;
    entry->drawnH = h;
    ApplyTint(entry->texture, draw.color);
    // An opaque raster at full alpha hides what is under it, so the copy needs no blend (the same
    // pixels, sooner); a turned copy is resampled and has part-covered edges.
    const bool blend = !(entry->opaque && Channel(draw.color.a) == 255 && draw.angle == 0);
    if (blend != entry->blended) {
        SDL_SetTextureBlendMode(entry->texture, blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
        entry->blended = blend;
    }
    ++m_copies.sprites;

    if (entry->w == w && entry->h == h) {
        // Texel for pixel.
        SDL_Rect src{0, 0, w, h};
        if (fill < 1) src.w = std::clamp(static_cast<int>(std::lround(w * fill)), 1, w);
        const SDL_Rect dst{x, y, src.w, h};
        if (draw.angle == 0) {
            SDL_RenderCopy(m_renderer, entry->texture, &src, &dst);
        } else {
            const SDL_FRect turned{static_cast<float>(x), static_cast<float>(y),
                                   static_cast<float>(src.w), static_cast<float>(h)};
            const SDL_FPoint centre{w * 0.5f, h * 0.5f};
            SDL_RenderCopyExF(m_renderer, entry->texture, &src, &turned, draw.angle, &centre,
                              SDL_FLIP_NONE);
        }
        return;
    }

    ++m_copies.scaledSprites;
    SDL_Rect src{0, 0, entry->w, entry->h};
    SDL_FRect dst{draw.x, draw.y, draw.w, draw.h};
    if (fill < 1) {
        // Whole texels, and the destination cut to match, so the visible part is not squeezed.
        src.w = std::clamp(static_cast<int>(std::lround(entry->w * fill)), 1, entry->w);
        dst.w = draw.w * static_cast<float>(src.w) / static_cast<float>(entry->w);
    }
    if (draw.angle == 0) {
        SDL_RenderCopyF(m_renderer, entry->texture, &src, &dst);
    } else {
        const SDL_FPoint centre{draw.w * 0.5f, draw.h * 0.5f};
        SDL_RenderCopyExF(m_renderer, entry->texture, &src, &dst, draw.angle, &centre,
                          SDL_FLIP_NONE);
    }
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
                                                        int w, int h) {
    if (!RoomForExact(cache, w, h)) return nullptr;
    if (!sprite.SvgSizedTo(w, h, m_sizedSvg)) {
        cache.unsized = true;
        return nullptr;
    }
    DropSuperseded(cache, w, h);
    SDL_RWops* rw = SDL_RWFromConstMem(m_sizedSvg.data(), static_cast<int>(m_sizedSvg.size()));
    SDL_Surface* surface = rw ? IMG_LoadSizedSVG_RW(rw, w, h) : nullptr;
    if (rw) SDL_RWclose(rw);
    ++m_spriteRasters;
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
    return Keep(sprite, cache, surface);
}

// What drew this size scaled until now, and nothing else since, makes way before its own raster
// is made: a large sprite is not held twice.
void SdlRenderer::DropSuperseded(SpriteCache& cache, int w, int h) {
    std::vector<SpriteTexture>& rasters = cache.rasters;
    for (size_t i = rasters.size(); i-- > 0;) {
        const SpriteTexture& e = rasters[i];
        if (e.drawnW != w || e.drawnH != h || e.lastFrame == m_frame) continue;
        m_spriteBytes -= TextureBytes(e.w, e.h);
        SDL_DestroyTexture(e.texture);
        rasters.erase(rasters.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

SdlRenderer::SpriteTexture* SdlRenderer::FindOrRasterise(const Sprite& sprite, SpriteCache& cache,
                                                         float w, float h) {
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

    const std::string& svg = sprite.Svg();
    SDL_RWops* rw = SDL_RWFromConstMem(svg.data(), static_cast<int>(svg.size()));
    SDL_Surface* surface =
        rw ? IMG_LoadSizedSVG_RW(rw, alongX ? target : 0, alongX ? 0 : target) : nullptr;
    if (rw) SDL_RWclose(rw);
    ++m_spriteRasters;
    if (!surface) {
        SDL_Log("cannot rasterise sprite %s: %s", sprite.Name().c_str(), IMG_GetError());
        return nullptr;
    }
    return Keep(sprite, cache, surface);
}

// Uploads and frees the surface, and keeps the texture within the sprite's and the cache's
// limits.
SdlRenderer::SpriteTexture* SdlRenderer::Keep(const Sprite& sprite, SpriteCache& cache,
                                              SDL_Surface* surface) {
    SpriteTexture fresh;
    fresh.opaque = Opaque(surface);
    fresh.texture = UploadSurface(m_renderer, surface, m_textureFormat);
    fresh.w = surface->w;
    fresh.h = surface->h;
    SDL_FreeSurface(surface);
    if (!fresh.texture) {
        SDL_Log("cannot upload sprite %s: %s", sprite.Name().c_str(), SDL_GetError());
        return nullptr;
    }
    std::vector<SpriteTexture>& entries = cache.rasters;
    if (entries.size() >= kMaxTexturesPerSprite) {
        auto oldest = std::min_element(entries.begin(), entries.end(),
                                       [](auto& a, auto& b) { return a.lastUse < b.lastUse; });
        m_spriteBytes -= TextureBytes(oldest->w, oldest->h);
        SDL_DestroyTexture(oldest->texture);
        entries.erase(oldest);
    }
    const size_t bytes = TextureBytes(fresh.w, fresh.h);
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
        m_spriteBytes -= TextureBytes((*owner)[index].w, (*owner)[index].h);
        SDL_DestroyTexture((*owner)[index].texture);
        owner->erase(owner->begin() + static_cast<std::ptrdiff_t>(index));
    }
}

void SdlRenderer::DrawText(const TextDraw& draw) {
    if (draw.text.empty() || !(draw.pixelSize > 0) || Channel(draw.color.a) == 0) return;
    const int fontSize = FontSizeFor(draw.pixelSize);
    const TextTexture* entry = FindOrRenderText(draw.text, fontSize, draw.bold);
    if (!entry) return;
    const float scale = draw.pixelSize / static_cast<float>(fontSize);
    const float w = static_cast<float>(entry->w) * scale * draw.widthScale;
    const float h = static_cast<float>(entry->h) * scale;
    if (!(w > 0)) return;
    float left = draw.x;
    if (draw.align == TextAlign::Center) left -= w * 0.5f;
    if (draw.align == TextAlign::Right) left -= w;
    const float top = draw.y - h * draw.anchorY;
    ApplyTint(entry->texture, draw.color);
    ++m_copies.texts;
    if (Whole(w) != entry->w || Whole(h) != entry->h) ++m_copies.scaledTexts;
    const SDL_FRect dst{left, top, w, h};
    if (draw.angle == 0) {
        SDL_RenderCopyF(m_renderer, entry->texture, nullptr, &dst);
    } else {
        const SDL_FPoint anchor{draw.x - left, draw.y - top};
        SDL_RenderCopyExF(m_renderer, entry->texture, nullptr, &dst, draw.angle, &anchor,
                          SDL_FLIP_NONE);
    }
}

void SdlRenderer::BuildTextKey(std::string_view text, int fontSize, bool bold) {
    // The text, a separator SDL_ttf would stop at anyway, then size and weight.
    m_keyBuffer.assign(text);
    m_keyBuffer.push_back('\0');
    m_keyBuffer.push_back(static_cast<char>(fontSize & 0xFF));
    m_keyBuffer.push_back(static_cast<char>(fontSize >> 8));
    m_keyBuffer.push_back(bold ? 'b' : 'r');
}

const SdlRenderer::TextTexture* SdlRenderer::FindOrRenderText(std::string_view text, int fontSize,
                                                              bool bold) {
    BuildTextKey(text, fontSize, bold);
    auto found = m_textIndex.find(std::string_view(m_keyBuffer));
    if (found != m_textIndex.end()) {
        m_textLru.splice(m_textLru.begin(), m_textLru, found->second);
        return &*found->second;
    }

    TTF_Font* font = Font(fontSize, bold);
    if (!font) return nullptr;
    m_textBuffer.assign(text);
    SDL_Surface* surface = TTF_RenderUTF8_Blended(font, m_textBuffer.c_str(), {255, 255, 255, 255});
    ++m_textRenders;
    if (!surface) return nullptr;  // e.g. only characters of zero width
    TextTexture fresh;
    fresh.texture = UploadSurface(m_renderer, surface, m_textureFormat);
    fresh.w = surface->w;
    fresh.h = surface->h;
    SDL_FreeSurface(surface);
    if (!fresh.texture) return nullptr;
    const size_t bytes = TextureBytes(fresh.w, fresh.h);
    EvictTexts(bytes, 1);
    fresh.key = m_keyBuffer;
    m_textLru.push_front(std::move(fresh));
    m_textIndex.emplace(std::string_view(m_textLru.front().key), m_textLru.begin());
    m_textBytes += bytes;
    return &m_textLru.front();
}

void SdlRenderer::EvictTexts(size_t incomingBytes, size_t incomingEntries) {
    while (!m_textLru.empty() && (m_textLru.size() + incomingEntries > m_limits.textEntries ||
                                  m_textBytes + incomingBytes > m_limits.textBytes)) {
        TextTexture& oldest = m_textLru.back();
        m_textIndex.erase(std::string_view(oldest.key));
        m_textBytes -= TextureBytes(oldest.w, oldest.h);
        SDL_DestroyTexture(oldest.texture);
        m_textLru.pop_back();
    }
}

Vec2 SdlRenderer::MeasureText(std::string_view text, float pixelSize, bool bold) {
    if (!(pixelSize > 0)) return {};
    const int fontSize = FontSizeFor(pixelSize);
    BuildTextKey(text, fontSize, bold);
    int w = 0, h = 0;
    auto found = m_sizeIndex.find(std::string_view(m_keyBuffer));
    if (found != m_sizeIndex.end()) {
        m_sizeLru.splice(m_sizeLru.begin(), m_sizeLru, found->second);
        w = found->second->w;
        h = found->second->h;
    } else {
        TTF_Font* font = Font(fontSize, bold);
        if (!font) return {};
        m_textBuffer.assign(text);
        if (TTF_SizeUTF8(font, m_textBuffer.c_str(), &w, &h) != 0) return {};
        if (m_sizeLru.size() >= kMaxMeasuredTexts) {
            m_sizeIndex.erase(std::string_view(m_sizeLru.back().key));
            m_sizeLru.pop_back();
        }
        m_sizeLru.push_front({m_keyBuffer, w, h});
        m_sizeIndex.emplace(std::string_view(m_sizeLru.front().key), m_sizeLru.begin());
    }
    const float scale = pixelSize / static_cast<float>(fontSize);
    return {static_cast<float>(w) * scale, static_cast<float>(h) * scale};
}

void SdlRenderer::Resize(int width, int height) {
    if (m_window) return;  // a window renderer follows its window
    const Vec2Int size = OutputSize();
    if (size.x == width && size.y == height) return;
    std::string error;
    if (!CreateSurfaceRenderer(width, height, &error)) SDL_Log("%s", error.c_str());
}

bool SdlRenderer::SavePng(const std::string& path, std::string* error) {
    if (!m_surface) return Renderer::SavePng(path, error);
    SDL_RenderFlush(m_renderer);
    if (IMG_SavePNG(m_surface, path.c_str()) != 0) {
        SetError(error, "cannot save " + path + ": " + IMG_GetError());
        return false;
    }
    return true;
}

void SdlRenderer::SetCacheLimits(const CacheLimits& limits) {
    m_limits = limits;
    EvictSpriteTextures(0);
    EvictTexts(0, 0);
}

void SdlRenderer::DropTextures() {
    for (auto& [id, cache] : m_spriteTextures) {
        for (SpriteTexture& e : cache.rasters) {
            SDL_DestroyTexture(e.texture);
        }
    }
    m_spriteTextures.clear();
    m_spriteBytes = 0;
    for (TextTexture& t : m_textLru) {
        SDL_DestroyTexture(t.texture);
    }
    m_textIndex.clear();
    m_textLru.clear();
    m_textBytes = 0;
}

}  // namespace engine
