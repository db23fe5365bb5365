#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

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

    // The window must outlive the renderer. Nothing here calls SDL_Init.
    static std::unique_ptr<SdlRenderer> CreateForWindow(SDL_Window* window, bool vsync,
                                                        std::string* error);
    // Works with no display and without SDL_Init.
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
    bool SavePng(const std::string& path, std::string* error) override;

    // Forgets every cached texture; they come back on their next draw. For
    // SDL_RENDER_DEVICE_RESET, when the device has lost them.
    void DropTextures();
    // Trims the caches at once when the new limits are lower.
    void SetCacheLimits(const CacheLimits& limits);
    // Cache counters, for tests and the debug overlay.
    int SpriteRasterCount() const { return m_spriteRasters; }  // SVG rasterisations so far
    int TextRenderCount() const { return m_textRenders; }      // strings rendered by the font
    size_t SpriteTextureBytes() const { return m_spriteBytes; }
    size_t CachedTextCount() const { return m_textLru.size(); }

private:
    struct SpriteTexture {
        SDL_Texture* texture = nullptr;
        int w = 0, h = 0;
        uint64_t lastUse = 0;
    };
    struct TextTexture {
        std::string key;
        SDL_Texture* texture = nullptr;
        int w = 0, h = 0;
    };
    struct TextSize {
        std::string key;
        int w = 0, h = 0;
    };

    SdlRenderer() = default;
    bool OpenFonts(std::string* error);
    bool CreateSurfaceRenderer(int width, int height, std::string* error);
    TTF_Font* Font(int size, bool bold);
    const SpriteTexture* FindOrRasterise(const Sprite& sprite, float w, float h);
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
    std::unordered_map<uint64_t, std::vector<SpriteTexture>> m_spriteTextures;  // by Sprite::Id
    size_t m_spriteBytes = 0;
    uint64_t m_useClock = 0;
    int m_spriteRasters = 0;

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
