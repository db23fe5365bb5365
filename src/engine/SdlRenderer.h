#pragma once

#include <SDL.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/DrawList.h"
#include "engine/Renderer.h"

typedef struct _TTF_Font TTF_Font;

namespace engine {

// One drawing path for the window (an SDL_Renderer on an SDL_Window) and for headless shots (the
// software renderer on its own RGBA surface).
class SdlRenderer : public Renderer {
public:
    struct CacheLimits {
        size_t spriteBytes = size_t{128} << 20;  // all rasterised sprite textures together
        size_t textBytes = size_t{32} << 20;
        size_t textEntries = 512;
    };

    // How many frames running a window's sprite keeps one pixel size before it gets a raster of
    // exactly that size: fewer, and a slow tween would rasterise at every step.
    static constexpr int WINDOW_STEADY_FRAMES = 3;

    // The window must outlive the renderer. Nothing here calls SDL_Init.
    static std::unique_ptr<SdlRenderer> CreateForWindow(SDL_Window* window, bool vsync,
                                                        std::string* error);
    // Works with no display and without SDL_Init. Its frames are taken as stills: every sprite
    // gets a raster of its exact size at once (SetSteadyFrames changes that).
    static std::unique_ptr<SdlRenderer> CreateSoftware(int width, int height, std::string* error);
    ~SdlRenderer() override;
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    // Whether presenting waits for the display's refresh; otherwise the loop paces itself.
    bool Vsynced() const { return m_vsync; }
    SDL_Renderer* Raw() const { return m_renderer; }
    SDL_Surface* Surface() const { return m_surface; }  // software only; null for a window

    Vec2Int OutputSize() const override;
    void Begin(Color clear) override;
    void Draw(const SpriteDraw& draw) override;
    void DrawText(const TextDraw& draw) override;
    Vec2 MeasureText(std::string_view text, float pixelSize, bool bold) override;
    void End() override;
    void Resize(int width, int height) override;
    void Invalidate() override { m_invalid = true; }
    // Of the last frame ended.
    bool SavePng(const std::string& path, std::string* error) override;

    // Draws each frame only where it differs from the last, over the last one's pixels, and
    // presents only that. On for a window drawn by the software renderer, whose pixels stay
    // from one frame to the next; a GPU's back buffer does not keep them, unless it is made to
    // (a web page's WebGL context with preserveDrawingBuffer).
    void SetPartialRedraw(bool on) { m_partial = on; }
    bool PartialRedraw() const { return m_partial; }
    // Where the last frame ended was drawn: the whole output, some of it, or nothing.
    const std::vector<PixelRect>& DrawnAreas() const { return m_drawn; }

    // Forgets every cached texture; they come back on their next draw. For
    // SDL_RENDER_DEVICE_RESET, when the device has lost them.
    void DropTextures();
    // Trims the caches at once when the new limits are lower.
    void SetCacheLimits(const CacheLimits& limits);
    // A sprite drawn at one pixel size in this many frames running is rasterised at exactly that
    // size and copied 1:1; until then (a tween, a piece growing from the tray) it is drawn scaled
    // from the nearest raster, so that an animation does not rasterise every frame. The first
    // draw of a sprite gets its own size at once; a passing draw (particles) and a sprite whose
    // rasters are all in use never get one. 0: every size at once.
    void SetSteadyFrames(int frames) { m_steadyFrames = std::max(0, frames); }

    // The copies since the last Begin, and how many of them were scaled.
    struct CopyCounts {
        int sprites = 0, scaledSprites = 0;
        int texts = 0, scaledTexts = 0;
    };
    const CopyCounts& Copies() const { return m_copies; }
    bool WantsFrames() const override { return m_wantsFrames; }
    // Cache counters, for tests and the debug overlay.
    int SpriteRasterCount() const { return m_spriteRasters; }  // SVG rasterisations so far
    int TextRenderCount() const { return m_textRenders; }      // strings rendered by the font
    size_t SpriteTextureBytes() const { return m_spriteBytes; }
    size_t CachedTextCount() const { return m_textLru.size(); }

private:
    // What the rasteriser was asked for: the document restated at exactly w x h, or in its own
    // proportions to the side asked for (the other is 0).
    struct RasterAsk {
        bool exact = false;
        int w = 0, h = 0;
    };
    struct SpriteTexture {
        SDL_Texture* texture = nullptr;
        int w = 0, h = 0;
        uint64_t lastUse = 0;
        uint64_t lastFrame = 0;      // the last Begin it was drawn after
        int drawnW = 0, drawnH = 0;  // the size it was last drawn at
        bool opaque = false;         // every pixel fully covered
        uint64_t serial = 0;
        RasterAsk asked;
        // Its pixels as well, for the turned copies TurnedCopy draws: kept from the raster when
        // it was made for one, else made again at the first.
        SDL_Surface* pixels = nullptr;
        bool noPixels = false;  // they could not be made
    };
    // A pixel size a sprite was drawn at with no raster of that size, and in how many frames
    // running.
    struct SizeSeen {
        int w = 0, h = 0;
        uint64_t frame = 0;
        int frames = 0;
    };
    struct SpriteCache {
        std::vector<SpriteTexture> rasters;
        std::vector<SizeSeen> seen;  // in this frame or the one before
        bool unsized = false;        // its document cannot be rasterised to an exact size
    };
    struct TextTexture {
        std::string key;
        SDL_Texture* texture = nullptr;
        int w = 0, h = 0;
        uint64_t serial = 0;
        uint64_t lastFrame = 0;
    };
    struct TextSize {
        std::string key;
        int w = 0, h = 0;
    };

    SdlRenderer() = default;
    static Uint8 Channel(float v);
    static void Tint(DrawOp& op, Color color);
    static size_t TextureBytes(int w, int h);
    static size_t RasterBytes(const SpriteTexture& raster);
    static int Whole(float v);
    // A texture in the byte order of what it is drawn onto; the surface's pixels may be left
    // reordered.
    SDL_Texture* Upload(SDL_Surface* surface) const;
    bool OpenFonts(std::string* error);
    bool CreateSurfaceRenderer(int width, int height, std::string* error);
    TTF_Font* Font(int size, bool bold);
    void FlushClear();
    // A frame's operations are kept until it ends, then drawn where they are needed.
    void Emit(DrawOp op);
    // `target`: the surface drawn onto, for turned copies (Target); null through SDL.
    void Replay(const PixelRect* clip, SDL_Surface* target);
    void Present(bool whole);
    // Destroyed at once, or when it was drawn in this frame, once the frame has been drawn.
    void Retire(SDL_Texture* texture, uint64_t lastFrame, SDL_Surface* pixels = nullptr);
    void Retire(SpriteTexture& raster) { Retire(raster.texture, raster.lastFrame, raster.pixels); }
    // The surface the frame is drawn onto, when the renderer draws in memory; else null.
    SDL_Surface* Target() const;
    // The raster's pixels, made from its sprite at the first call; null when they cannot be.
    const SDL_Surface* PixelsOf(const Sprite& sprite, SpriteTexture& raster);
    SDL_Surface* Rasterise(const Sprite& sprite, RasterAsk asked);
    SDL_Surface* RasteriseDocument(const std::string& svg, RasterAsk asked);
    void DrawSprite(const SpriteDraw& draw, float fill);
    SpriteTexture* FindExact(SpriteCache& cache, int w, int h);
    bool Steady(SpriteCache& cache, int w, int h);
    bool RoomForExact(const SpriteCache& cache, int w, int h) const;
    void DropSuperseded(SpriteCache& cache, int w, int h);
    // `turned`: for a turned copy, whose raster keeps its pixels.
    SpriteTexture* RasteriseExact(const Sprite& sprite, SpriteCache& cache, int w, int h,
                                  bool turned);
    SpriteTexture* FindOrRasterise(const Sprite& sprite, SpriteCache& cache, float w, float h,
                                   bool turned);
    SpriteTexture* Keep(const Sprite& sprite, SpriteCache& cache, SDL_Surface* surface,
                        RasterAsk asked, bool turned);
    void BuildTextKey(std::string_view text, int fontSize, bool bold);
    const TextTexture* FindOrRenderText(std::string_view text, int fontSize, bool bold);
    void EvictSpriteTextures(size_t incomingBytes);
    void EvictTexts(size_t incomingBytes, size_t incomingEntries);

    SDL_Window* m_window = nullptr;
    bool m_vsync = false;
    SDL_Surface* m_surface = nullptr;
    SDL_Renderer* m_renderer = nullptr;
    bool m_ttfStarted = false;

    std::string m_fontPaths[2];
    std::vector<TTF_Font*> m_fonts[2];  // by integer pixel size, opened on first use
    std::vector<bool> m_fontFailed[2];

    CacheLimits m_limits;
    std::unordered_map<uint64_t, SpriteCache> m_spriteTextures;  // by Sprite::Id
    size_t m_spriteBytes = 0;
    uint64_t m_useClock = 0;
    int m_spriteRasters = 0;
    int m_steadyFrames = WINDOW_STEADY_FRAMES;
    uint64_t m_frame = 0;  // Begin calls so far
    Vec2Int m_outputSize;  // when the rasters were made
    CopyCounts m_copies;
    bool m_wantsFrames = false;
    Color m_clear;
    bool m_clearPending = false;
    std::string m_sizedSvg;         // reused for each exact raster
    uint64_t m_serials = 0;         // textures made so far
    std::vector<DrawOp> m_ops;      // this frame's, so far
    std::vector<DrawOp> m_lastOps;  // what the output shows
    std::vector<PixelRect> m_drawn;
    struct Retired {
        SDL_Texture* texture;
        SDL_Surface* pixels;
    };
    std::vector<Retired> m_retired;
    bool m_software = false;  // SDL's software renderer, on a surface or a window's
    bool m_partial = false;
    bool m_invalid = true;  // the output's pixels are not the last frame's
    Uint32 m_textureFormat = SDL_PIXELFORMAT_RGBA32;

    std::list<TextTexture> m_textLru;  // most recent first
    std::unordered_map<std::string_view, std::list<TextTexture>::iterator> m_textIndex;
    size_t m_textBytes = 0;
    int m_textRenders = 0;
    // SDL_ttf allocates while measuring, and layout measures the same strings every frame.
    std::list<TextSize> m_sizeLru;
    std::unordered_map<std::string_view, std::list<TextSize>::iterator> m_sizeIndex;
    std::string m_keyBuffer;   // reused so a cache hit allocates nothing
    std::string m_textBuffer;  // null-terminated copy for SDL_ttf
};

}  // namespace engine
