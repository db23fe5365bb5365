#include "engine/SdlRenderer.h"

#include <SDL_image.h>
#include <SDL_ttf.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/FontFinder.h"

namespace engine {

namespace {

constexpr int kMinFontSize = 4;    // smaller text is drawn from this size, scaled down
constexpr int kMaxFontSize = 512;  // larger text is scaled up from this size
// Bounds the measured sizes by count alone: they hold no texture, so the byte limits do not apply
// to them.
constexpr size_t kMaxMeasuredTexts = 1024;
constexpr float kPi = 3.14159265358979f;

void SetError(std::string* error, std::string message) {
    if (error) *error = std::move(message);
}

// Fonts open at whole sizes; anything in between is drawn from the nearest, scaled.
int FontSizeFor(float pixelSize) {
    // The cap comes before rounding, so a huge or infinite size still fits an int. 20.4 gives 20,
    // 2 gives 4 and 900 gives 512. Both callers have already refused NaN and sizes of zero or
    // less.
    return std::clamp(static_cast<int>(std::lround(std::min(pixelSize, 1e6f))), kMinFontSize,
                      kMaxFontSize);
}

// The 32-bit format with alpha whose colours lie where the target's do: the software renderer
// blends and copies between such formats on its fast paths, and between others pixel by pixel.
Uint32 TextureFormatFor(Uint32 target) {
    int bpp = 0;
    Uint32 r = 0, g = 0, b = 0, a = 0;
    // Accepts a 32-bit target whose colours fill the low three bytes in some order, which leaves
    // the top byte for alpha. Red 0xff0000, green 0xff00 and blue 0xff, for instance, give
    // ARGB8888.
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
    // Returns false with the pixels untouched, and the caller then converts into a new surface
    // instead.
    if (SDL_MUSTLOCK(surface) || surface->format->BytesPerPixel != 4) return false;
    for (int y = 0; y < surface->h; ++y) {
        Uint8* row = static_cast<Uint8*>(surface->pixels) + y * surface->pitch;
        for (int x = 0; x < surface->w; ++x)
            std::swap(row[x * 4], row[x * 4 + 2]);
    }
    return true;
}

}  // namespace

namespace {

// Without a GPU render node, GL would be rasterised on the CPU (llvmpipe), which costs far more
// memory and start-up than SDL's own 2D software renderer and draws this game no faster.
// SDL_RENDER_DRIVER, when set, still decides.
bool NoGpu() {
#ifdef __linux__
    if (SDL_getenv("SDL_RENDER_DRIVER")) return false;
    // Linux numbers render nodes from 128. Eight are tried, and the existence of one is enough;
    // whether it can be opened is not tested.
    for (int i = 128; i < 136; ++i)
        if (access(("/dev/dri/renderD" + std::to_string(i)).c_str(), F_OK) == 0) return false;
    return true;
#else
    return false;
#endif
}

// The index SDL_CreateRenderer takes. When no driver has that name the result is -1, which SDL
// reads as a free choice of driver.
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

// Maps 0..1 to 0..255 by rounding: 0.5 gives 128, and 0.001 gives 0. A small positive alpha can
// therefore still be invisible, which is why the draw methods test this result and not the float.
Uint8 SdlRenderer::Channel(float v) {
    if (!(v > 0)) return 0;  // also catches NaN
    if (v >= 1) return 255;
    return static_cast<Uint8>(std::lround(v * 255.f));
}

void SdlRenderer::Tint(DrawOp& op, Color color) {
    op.r = Channel(color.r), op.g = Channel(color.g), op.b = Channel(color.b);
    op.a = Channel(color.a);
}

// Both sides are widened before the multiplication, so the product is not formed in int.
size_t SdlRenderer::TextureBytes(int w, int h) {
    return static_cast<size_t>(w) * static_cast<size_t>(h) * 4;
}

// A raster with a copy of its pixels in memory counts twice. PixelsOf adds the second share when
// it makes that copy later, so the amount subtracted on eviction matches what was added.
size_t SdlRenderer::RasterBytes(const SpriteTexture& raster) {
    return TextureBytes(raster.w, raster.h) * (raster.pixels ? 2 : 1);
}

// May reorder the surface's bytes in place, so a caller that needs the original order must read it
// first. The surface stays the caller's to free, and its width and height do not change.
SDL_Texture* SdlRenderer::Upload(SDL_Surface* surface) const {
    const Uint32 format = m_textureFormat;
    SDL_Surface* view = nullptr;
    const Uint32 from = surface->format->format;
    const bool swappable =
        (from == SDL_PIXELFORMAT_ABGR8888 && format == SDL_PIXELFORMAT_ARGB8888) ||
        (from == SDL_PIXELFORMAT_ARGB8888 && format == SDL_PIXELFORMAT_ABGR8888);
    if (from != format) {
        // After the swap the surface still declares its old format. The view names the new order
        // over the same memory, without copying or owning it, so it must not outlive the surface.
        if (swappable && SwapRedAndBlue(surface))
            view = SDL_CreateRGBSurfaceWithFormatFrom(surface->pixels, surface->w, surface->h, 32,
                                                      surface->pitch, format);
        else
            view = SDL_ConvertSurfaceFormat(surface, format, 0);
        if (view) surface = view;
    }
    SDL_Texture* texture = SDL_CreateTextureFromSurface(m_renderer, surface);
    // The texture holds its own copy of the pixels by now, so the view or converted surface can
    // go.
    if (view) SDL_FreeSurface(view);
    if (texture) {
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    }
    return texture;
}

// On failure the half-built renderer is destroyed on return, and its destructor copes with parts
// never made. The window is only borrowed and must outlive the renderer.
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
    // Zeroed, so that if the query fails the flags are 0 and the name is null, and the tests on
    // them below come out false.
    SDL_RendererInfo info{};
    // Read back from the renderer, because SDL may not grant the vsync that was asked for.
    renderer->m_vsync = SDL_GetRendererInfo(renderer->m_renderer, &info) == 0 &&
                        (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    SDL_SetRenderDrawBlendMode(renderer->m_renderer, SDL_BLENDMODE_BLEND);
    // The software renderer draws into the window's own surface, which keeps its pixels.
    renderer->m_software = info.name && std::string(info.name) == "software";
    // Follows the driver actually in use and not NoGpu's answer, since SDL can settle on the
    // software driver even where a render node exists.
    renderer->m_partial = renderer->m_software;
    return renderer;
}

std::unique_ptr<SdlRenderer> SdlRenderer::CreateSoftware(int width, int height,
                                                         std::string* error) {
    std::unique_ptr<SdlRenderer> renderer(new SdlRenderer());
    if (!renderer->OpenFonts(error)) return nullptr;
    if (!renderer->CreateSurfaceRenderer(width, height, error)) return nullptr;
    // With zero steady frames Steady returns true at once, so a held size need not be drawn over
    // several frames before it gets a raster of its own.
    renderer->m_steadyFrames = 0;
    return renderer;
}

// Order matters: textures go before their renderer, the renderer before the surface it draws into,
// and fonts before TTF_Quit.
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
    // Set before anything below can fail, so that the destructor pairs this TTF_Init with a
    // TTF_Quit.
    m_ttfStarted = true;
    for (int bold = 0; bold < 2; ++bold) {
        m_fontPaths[bold] = FindFontFile(bold != 0, error);
        if (m_fontPaths[bold].empty()) return false;
        // The slot index is the font size itself, so the largest size needs one slot more than its
        // value.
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

// Builds the new surface and renderer completely before touching the old pair, so a failed Resize
// leaves the renderer working at its former size.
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
    m_software = true;
    m_outputSize = {width, height};
    m_textureFormat = TextureFormatFor(surface->format->format);
    return true;
}

// Opens a size when it is first asked for and keeps it until the destructor. Null means that the
// open failed, now or on an earlier call.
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
    // Cached entries record this number when drawn; Steady and RoomForExact compare against it to
    // tell this frame and the last from older ones.
    ++m_frame;
    m_copies = {};
    m_wantsFrames = false;
    // Rasters are made for the sizes drawn at one output size; at another they are waste.
    const Vec2Int size = OutputSize();
    if (size != m_outputSize) {
        DropTextures();
        m_outputSize = size;
    }
    // Cleared with the first draw, unless that draw covers the whole output itself.
    m_clear = clear;
    m_clearPending = true;
    m_ops.clear();  // of a frame that never ended
}

// Has to come before an op is emitted, or the clear would land on top of it. DrawSprite may cancel
// the pending clear first, when an opaque copy covers the whole output.
void SdlRenderer::FlushClear() {
    if (!m_clearPending) return;
    m_clearPending = false;
    DrawOp op;
    op.kind = DrawOp::Kind::Clear;
    Tint(op, m_clear);
    Emit(op);
}

void SdlRenderer::Draw(const SpriteDraw& draw) {
    const float fill = std::min(draw.fillAmount, 1.f);
    if (!(draw.w > 0 && draw.h > 0 && fill > 0) || Channel(draw.color.a) == 0) return;
    const float visibleW = draw.w * fill;

    if (draw.sprite) {
        DrawSprite(draw, fill);
        return;
    }
    FlushClear();
    DrawOp op;
    Tint(op, draw.color);
    if (draw.angle == 0) {
        // Each edge rounded to the pixel grid once: SDL's software renderer truncates a corner
        // and a size apart, which leaves a gap or a doubled row where two boxes share an edge.
        const float left = std::round(draw.x), top = std::round(draw.y);
        const float right = std::max(std::round(draw.x + visibleW), left + 1);
        const float bottom = std::max(std::round(draw.y + draw.h), top + 1);
        op.kind = DrawOp::Kind::Fill;
        op.dst = {left, top, right - left, bottom - top};
        Emit(op);
        return;
    }
    // Rotated solid: a quad turned about the centre of the whole rectangle, fill or not.
    const float radians = draw.angle * kPi / 180.f;
    const float c = std::cos(radians), s = std::sin(radians);
    const float cx = draw.x + draw.w * 0.5f, cy = draw.y + draw.h * 0.5f;
    const float left = -draw.w * 0.5f, right = left + visibleW;
    const float top = -draw.h * 0.5f, bottom = draw.h * 0.5f;
    const float corners[4][2] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
    op.kind = DrawOp::Kind::Quad;
    for (int i = 0; i < 4; ++i) {
        const float lx = corners[i][0], ly = corners[i][1];
        op.corners[i] = {cx + lx * c - ly * s, cy + lx * s + ly * c};
    }
    Emit(op);
}

void SdlRenderer::DrawText(const TextDraw& draw) {
    if (draw.text.empty() || !(draw.pixelSize > 0) || Channel(draw.color.a) == 0) return;
    const int fontSize = FontSizeFor(draw.pixelSize);
    const TextTexture* entry = FindOrRenderText(draw.text, fontSize, draw.bold);
    if (!entry) return;
    // Makes up for the whole font size: 20.4 is drawn from size 20 at 1.02, and 2 from size 4 at
    // 0.5.
    const float scale = draw.pixelSize / static_cast<float>(fontSize);
    const float w = static_cast<float>(entry->w) * scale * draw.widthScale;
    const float h = static_cast<float>(entry->h) * scale;
    // A widthScale of zero, below zero or NaN ends here, before the clear is flushed or a copy
    // counted.
    if (!(w > 0)) return;
    float left = draw.x;
    if (draw.align == TextAlign::Center) left -= w * 0.5f;
    if (draw.align == TextAlign::Right) left -= w;
    // An anchorY of 0 puts the top of the text at y, 0.5 its middle and 1 its bottom.
    const float top = draw.y - h * draw.anchorY;
    FlushClear();
    ++m_copies.texts;
    if (Whole(w) != entry->w || Whole(h) != entry->h) ++m_copies.scaledTexts;
    DrawOp op;
    op.kind = draw.angle == 0 ? DrawOp::Kind::CopyScaled : DrawOp::Kind::CopyTurned;
    op.texture = entry->serial;
    op.handle = entry->texture;
    Tint(op, draw.color);
    op.src = {0, 0, entry->w, entry->h};
    op.dst = {left, top, w, h};
    op.angle = draw.angle;
    // The pivot is the draw's own x and y measured from the corner of the destination, so text
    // turns about its anchor point. Centred text 100 wide has its pivot at 50.
    op.pivot = {draw.x - left, draw.y - top};
    Emit(op);
}

// Leaves the key in m_keyBuffer, which rendering and measuring share, so the next call overwrites
// it.
void SdlRenderer::BuildTextKey(std::string_view text, int fontSize, bool bold) {
    // The text, a separator SDL_ttf would stop at anyway, then size and weight.
    m_keyBuffer.assign(text);
    m_keyBuffer.push_back('\0');
    // Sizes go up to 512 and need two bytes: 300 is stored as 0x2C, then 0x01.
    m_keyBuffer.push_back(static_cast<char>(fontSize & 0xFF));
    m_keyBuffer.push_back(static_cast<char>(fontSize >> 8));
    m_keyBuffer.push_back(bold ? 'b' : 'r');
}

const SdlRenderer::TextTexture* SdlRenderer::FindOrRenderText(std::string_view text, int fontSize,
                                                              bool bold) {
    BuildTextKey(text, fontSize, bold);
    auto found = m_textIndex.find(std::string_view(m_keyBuffer));
    if (found != m_textIndex.end()) {
        // Splicing relinks the node without moving it, so the iterator in the index and the key it
        // views stay valid.
        m_textLru.splice(m_textLru.begin(), m_textLru, found->second);
        found->second->lastFrame = m_frame;
        return &*found->second;
    }

    TTF_Font* font = Font(fontSize, bold);
    if (!font) return nullptr;
    // A string_view need not end in a null character, so the text is copied to get one for
    // SDL_ttf.
    m_textBuffer.assign(text);
    // Rendered in white, with the colour carried by the op's tint, so colour is not part of the
    // key and one texture serves every colour of a text.
    SDL_Surface* surface = TTF_RenderUTF8_Blended(font, m_textBuffer.c_str(), {255, 255, 255, 255});
    ++m_textRenders;
    if (!surface) return nullptr;  // e.g. only characters of zero width
    TextTexture fresh;
    fresh.texture = Upload(surface);
    fresh.w = surface->w;
    fresh.h = surface->h;
    fresh.serial = ++m_serials;
    fresh.lastFrame = m_frame;
    SDL_FreeSurface(surface);
    if (!fresh.texture) return nullptr;
    const size_t bytes = TextureBytes(fresh.w, fresh.h);
    // Room is made before the new text joins the list, so it cannot evict itself. A text larger
    // than the whole byte limit empties the cache and is still kept.
    EvictTexts(bytes, 1);
    fresh.key = m_keyBuffer;
    m_textLru.push_front(std::move(fresh));
    // The index key is a view of the string inside the list node, so it is taken only after the
    // entry has been moved there.
    m_textIndex.emplace(std::string_view(m_textLru.front().key), m_textLru.begin());
    m_textBytes += bytes;
    return &m_textLru.front();
}

void SdlRenderer::EvictTexts(size_t incomingBytes, size_t incomingEntries) {
    while (!m_textLru.empty() && (m_textLru.size() + incomingEntries > m_limits.textEntries ||
                                  m_textBytes + incomingBytes > m_limits.textBytes)) {
        TextTexture& oldest = m_textLru.back();
        // The index entry goes first, while the string its key views still exists.
        m_textIndex.erase(std::string_view(oldest.key));
        m_textBytes -= TextureBytes(oldest.w, oldest.h);
        // Passed to Retire and not destroyed here, because an op already emitted may hold this
        // texture's handle.
        Retire(oldest.texture, oldest.lastFrame);
        m_textLru.pop_back();
    }
}

// Returns the size DrawText would use at a widthScale of 1, without making a texture. A size that
// is not positive, or a font or measuring failure, gives zero, and failures are not cached.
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
    // An unchanged size returns early, as rebuilding would throw away every cached texture.
    if (size.x == width && size.y == height) return;
    std::string error;
    if (!CreateSurfaceRenderer(width, height, &error)) SDL_Log("%s", error.c_str());
}

bool SdlRenderer::SavePng(const std::string& path, std::string* error) {
    if (!m_surface) return Renderer::SavePng(path, error);
    // SDL may hold draw commands back in a batch; without the flush the saved surface could lack
    // the latest ones.
    SDL_RenderFlush(m_renderer);
    if (IMG_SavePNG(m_surface, path.c_str()) != 0) {
        SetError(error, "cannot save " + path + ": " + IMG_GetError());
        return false;
    }
    return true;
}

void SdlRenderer::SetCacheLimits(const CacheLimits& limits) {
    m_limits = limits;
    // Nothing is incoming, so this only trims what is already held down to the new limits.
    EvictSpriteTextures(0);
    EvictTexts(0, 0);
}

// Must run while the renderer that made the textures still exists. Measured sizes are kept, since
// they depend on the fonts and not on the renderer.
void SdlRenderer::DropTextures() {
    for (auto& [id, cache] : m_spriteTextures) {
        for (SpriteTexture& e : cache.rasters) {
            SDL_DestroyTexture(e.texture);
            SDL_FreeSurface(e.pixels);
        }
    }
    m_spriteTextures.clear();
    m_spriteBytes = 0;
    for (TextTexture& t : m_textLru) {
        SDL_DestroyTexture(t.texture);
    }
    // Cleared before the list, because its keys are views into the list's nodes.
    m_textIndex.clear();
    m_textLru.clear();
    m_textBytes = 0;
    for (const Retired& r : m_retired) {
        SDL_DestroyTexture(r.texture);
        SDL_FreeSurface(r.pixels);
    }
    m_retired.clear();
    // Nothing drawn from them may be drawn again, nor taken as what the output shows.
    m_ops.clear();
    m_lastOps.clear();
    m_invalid = true;
}

}  // namespace engine
