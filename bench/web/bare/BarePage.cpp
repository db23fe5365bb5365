// The bare SDL page: the web build's platform libraries at work, with nothing of the game, and
// the floor for the web game's frame rate. It draws as the game will: a frame is asked for with
// emscripten_request_animation_frame only while a finger or a mouse button is down (or the
// canvas was resized, which clears it), so a page at rest draws nothing. A square follows the
// pointer; a line of text (SDL2_ttf), one of the game's sprites (SDL2_image's SVG) and the tap
// sound (SDL2_mixer's WAV) show that each library links and works.
// window.bare.presented counts the frames presented since load, and window.bare.ready resolves
// after the first one; index.html makes both.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstdio>
#include <cstring>

namespace {

constexpr const char* FONT = "/bare/DejaVuSans.ttf";
constexpr const char* SPRITE = "/bare/cell_wood.svg";
constexpr const char* SOUND = "/bare/click.wav";
constexpr int TEXT_SIZE = 20;    // CSS pixels
constexpr int SPRITE_SIZE = 96;  // CSS pixels
constexpr int SQUARE_SIZE = 48;  // CSS pixels

struct Page {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* text = nullptr;
    SDL_Texture* sprite = nullptr;
    Mix_Chunk* click = nullptr;
    // The pointer in window (CSS) coordinates; the square waits in the middle until it moves.
    float x = -1.0f;
    float y = -1.0f;
    bool down = false;
    bool framePending = false;
};

Page g_page;

EM_JS(void, BarePresented, (), {
    window.bare.presented++;
    if (window.bare.presented == 1) window.bare.resolveReady();
});

EM_BOOL OnFrame(double, void*);

void RequestFrame() {
    if (g_page.framePending) return;
    g_page.framePending = true;
    emscripten_request_animation_frame(OnFrame, nullptr);
}

// Called by SDL as each event is queued, from the browser's own event handlers: the one place
// that can ask for a frame while none is coming.
int WatchEvents(void*, SDL_Event* event) {
    switch (event->type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_FINGERDOWN:
            RequestFrame();
            break;
        case SDL_WINDOWEVENT:
            if (event->window.event == SDL_WINDOWEVENT_SIZE_CHANGED) RequestFrame();
            break;
        default:
            break;
    }
    return 1;
}

void Handle(const SDL_Event& event) {
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(g_page.window, &w, &h);
    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN:
            g_page.down = true;
            g_page.x = static_cast<float>(event.button.x);
            g_page.y = static_cast<float>(event.button.y);
            if (g_page.click) Mix_PlayChannel(-1, g_page.click, 0);
            break;
        case SDL_MOUSEBUTTONUP:
            g_page.down = false;
            break;
        case SDL_MOUSEMOTION:
            g_page.x = static_cast<float>(event.motion.x);
            g_page.y = static_cast<float>(event.motion.y);
            break;
        // Fingers come as mouse events too; these keep the state right if that is turned off.
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
            g_page.down = true;
            g_page.x = event.tfinger.x * static_cast<float>(w);
            g_page.y = event.tfinger.y * static_cast<float>(h);
            break;
        case SDL_FINGERUP:
            g_page.down = false;
            break;
        default:
            break;
    }
}

void Draw() {
    int w = 0;
    int h = 0;
    int pw = 0;
    int ph = 0;
    SDL_GetWindowSize(g_page.window, &w, &h);
    SDL_GetRendererOutputSize(g_page.renderer, &pw, &ph);
    const float scale = w > 0 ? static_cast<float>(pw) / static_cast<float>(w) : 1.0f;

    SDL_SetRenderDrawColor(g_page.renderer, 24, 28, 36, 255);
    SDL_RenderClear(g_page.renderer);

    SDL_Rect textRect{static_cast<int>(16 * scale), static_cast<int>(16 * scale), 0, 0};
    SDL_QueryTexture(g_page.text, nullptr, nullptr, &textRect.w, &textRect.h);
    SDL_RenderCopy(g_page.renderer, g_page.text, nullptr, &textRect);

    const int sprite = static_cast<int>(SPRITE_SIZE * scale);
    SDL_Rect spriteRect{textRect.x, textRect.y + textRect.h + static_cast<int>(16 * scale), sprite,
                        sprite};
    SDL_RenderCopy(g_page.renderer, g_page.sprite, nullptr, &spriteRect);

    const float cx = g_page.x < 0 ? static_cast<float>(w) / 2 : g_page.x;
    const float cy = g_page.y < 0 ? static_cast<float>(h) / 2 : g_page.y;
    const float side = SQUARE_SIZE * scale;
    SDL_FRect square{cx * scale - side / 2, cy * scale - side / 2, side, side};
    SDL_SetRenderDrawColor(g_page.renderer, g_page.down ? 120 : 80, 200, 255, 255);
    SDL_RenderFillRectF(g_page.renderer, &square);

    SDL_RenderPresent(g_page.renderer);
    BarePresented();
}

EM_BOOL OnFrame(double, void*) {
    g_page.framePending = false;
    SDL_Event event;
    while (SDL_PollEvent(&event))
        Handle(event);
    Draw();
    if (g_page.down) RequestFrame();
    return EM_FALSE;
}

bool Fail(const char* what) {
    std::fprintf(stderr, "bare: %s failed: %s\n", what, SDL_GetError());
    return false;
}

bool Load() {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO) != 0) return Fail("SDL_Init");
    // The canvas's CSS fills the page: a resizable window takes that size, at the device pixel
    // ratio, and follows it.
    g_page.window = SDL_CreateWindow("bare", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 390,
                                     844, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!g_page.window) return Fail("SDL_CreateWindow");
    // No PRESENTVSYNC: there is no main loop for it to time; frames come from the browser.
    g_page.renderer = SDL_CreateRenderer(g_page.window, -1, SDL_RENDERER_ACCELERATED);
    if (!g_page.renderer) return Fail("SDL_CreateRenderer");
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(g_page.renderer, &info) != 0) return Fail("SDL_GetRendererInfo");
    if (std::strcmp(info.name, "opengles2") != 0) {
        SDL_SetError("the renderer is %s, not WebGL", info.name);
        return Fail("SDL_CreateRenderer");
    }

    const double ratio = emscripten_get_device_pixel_ratio();
    if (TTF_Init() != 0) return Fail("TTF_Init");
    TTF_Font* font = TTF_OpenFont(FONT, static_cast<int>(TEXT_SIZE * ratio));
    if (!font) return Fail("TTF_OpenFont");
    SDL_Surface* line =
        TTF_RenderUTF8_Blended(font, "Tenfold, bare SDL page", {240, 240, 240, 255});
    TTF_CloseFont(font);
    if (!line) return Fail("TTF_RenderUTF8_Blended");
    g_page.text = SDL_CreateTextureFromSurface(g_page.renderer, line);
    SDL_FreeSurface(line);
    if (!g_page.text) return Fail("SDL_CreateTextureFromSurface");

    if ((IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) == 0) return Fail("IMG_Init(PNG)");
    const int sprite = static_cast<int>(SPRITE_SIZE * ratio);
    SDL_Surface* svg = IMG_LoadSizedSVG_RW(SDL_RWFromFile(SPRITE, "rb"), sprite, sprite);
    if (!svg) return Fail("IMG_LoadSizedSVG_RW");
    g_page.sprite = SDL_CreateTextureFromSurface(g_page.renderer, svg);
    SDL_FreeSurface(svg);
    if (!g_page.sprite) return Fail("SDL_CreateTextureFromSurface");

    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) return Fail("Mix_OpenAudio");
    g_page.click = Mix_LoadWAV_RW(SDL_RWFromFile(SOUND, "rb"), 1);
    if (!g_page.click) return Fail("Mix_LoadWAV_RW");
    return true;
}

}  // namespace

int main() {
    if (!Load()) return 1;
    SDL_AddEventWatch(WatchEvents, nullptr);
    std::printf("bare: ok\n");
    RequestFrame();
    // The runtime stays alive after main returns: frames and events come from the browser.
    return 0;
}
