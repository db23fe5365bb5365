// The least an SDL window costs: the floor for the window benchmark (bench/window.sh).
//   window_floor [--size WxH] [--software] [--drive SECONDS] [--repeat N]
// Plain, it opens the window, presents one cleared frame, then waits for events until closed.
// With --drive it does what the benchmark's script has the game do: it rests (waiting for events,
// drawing nothing) for a second, then one more while the benchmark moves the mouse over it,
// then N times (default 2) redraws every frame for SECONDS with a sprite moving in a circle, as a
// dragged piece moves, and exits a moment after its last mark, "end". Each step is marked on stdout
// as the game's script marks it: "mark NAME frames F cpu-ms C ms T". --software takes SDL's 2D
// software renderer, as the game does on a machine with no GPU; otherwise SDL's first (GL) renderer
// with vsync. With TENFOLD_T0 set (launch time in ns, CLOCK_REALTIME), it reports when the first
// frame showed.
#include <SDL.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

namespace {

unsigned long long g_Frames = 0;

double Ms(clockid_t clock) {
    timespec ts;
    clock_gettime(clock, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

void Mark(const char* name) {
    std::printf("mark %s frames %llu cpu-ms %.3f ms %.3f\n", name, g_Frames,
                Ms(CLOCK_PROCESS_CPUTIME_ID), Ms(CLOCK_MONOTONIC));
    std::fflush(stdout);
}

void Clear(SDL_Renderer* r) {
    SDL_SetRenderDrawColor(r, 46, 26, 14, 255);
    SDL_RenderClear(r);
}

// Waits for events for `seconds`, drawing nothing: a hovering mouse changes nothing here.
bool Rest(double seconds) {
    const double until = Ms(CLOCK_MONOTONIC) + seconds * 1e3;
    for (double now = Ms(CLOCK_MONOTONIC); now < until; now = Ms(CLOCK_MONOTONIC)) {
        SDL_Event e;
        if (SDL_WaitEventTimeout(&e, static_cast<int>(std::ceil(until - now))) &&
            e.type == SDL_QUIT)
            return false;
    }
    return true;
}

// A piece of four cells as the game's board shows them at this width, shaded and with alpha at
// its edges, so that its copy blends as a sprite's does.
SDL_Texture* MakePiece(SDL_Renderer* r, int width) {
    const int cell = width / 11, w = cell, h = 4 * cell;
    SDL_Texture* t = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, h);
    if (!t) return nullptr;
    std::vector<Uint32> pixels(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int cy = y % cell;
            const bool edge = x == 0 || cy == 0 || x == w - 1 || cy == cell - 1;
            const Uint32 a = edge ? 128 : 255;
            const Uint32 shade = 200 + 40 * (cell - cy) / cell;
            pixels[static_cast<size_t>(y) * w + x] =
                (a << 24) | (shade << 16) | ((shade * 3 / 5) << 8) | (shade / 4);
        }
    SDL_UpdateTexture(t, nullptr, pixels.data(), w * 4);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    return t;
}

// Redraws every frame for `seconds`, the piece going round as a finger drags it; vsync holds
// each present to the display's rate.
bool Drive(SDL_Renderer* r, SDL_Texture* piece, double seconds) {
    int ww = 0, wh = 0, pw = 0, ph = 0;
    SDL_GetRendererOutputSize(r, &ww, &wh);
    SDL_QueryTexture(piece, nullptr, nullptr, &pw, &ph);
    const double start = Ms(CLOCK_MONOTONIC);
    for (double now = start; now - start < seconds * 1e3; now = Ms(CLOCK_MONOTONIC)) {
        SDL_Event e;
        while (SDL_PollEvent(&e))
            if (e.type == SDL_QUIT) return false;
        const double turn = (now - start) / 2000.0 * 2 * M_PI;
        const SDL_Rect at{static_cast<int>(ww / 2 + ww / 4 * std::cos(turn)) - pw / 2,
                          static_cast<int>(wh / 2 + ww / 4 * std::sin(turn)) - ph / 2, pw, ph};
        Clear(r);
        SDL_RenderCopy(r, piece, nullptr, &at);
        SDL_RenderPresent(r);
        ++g_Frames;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    int width = 450, height = 800, repeat = 2;
    double drive = 0;
    bool software = false;
    for (int i = 1; i < argc; ++i) {
        const bool more = i + 1 < argc;
        if (!std::strcmp(argv[i], "--size") && more &&
            std::sscanf(argv[i + 1], "%dx%d", &width, &height) == 2) {
            ++i;
        } else if (!std::strcmp(argv[i], "--drive") && more) {
            drive = std::atof(argv[++i]);
        } else if (!std::strcmp(argv[i], "--repeat") && more) {
            repeat = std::atoi(argv[++i]);
        } else if (!std::strcmp(argv[i], "--software")) {
            software = true;
        } else {
            std::fprintf(stderr,
                         "usage: window_floor [--size WxH] [--software] [--drive SECONDS] "
                         "[--repeat N]\n");
            return 2;
        }
    }
    if (software) SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_Window* w = SDL_CreateWindow("floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                     height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    SDL_Renderer* r =
        w ? SDL_CreateRenderer(w, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC)
          : nullptr;
    if (!w || !r) return 1;
    Clear(r);
    SDL_RenderPresent(r);
    if (const char* t0 = std::getenv("TENFOLD_T0")) {
        const double ms = Ms(CLOCK_REALTIME) - std::atof(t0) / 1e6;
        std::fprintf(stderr, "first-frame-ms %.1f\n", ms);
    }
    if (drive > 0) {
        SDL_Texture* piece = MakePiece(r, width);
        if (!piece) return 1;
        Mark("rest");
        bool open = Rest(1);
        Mark("hover");
        open = open && Rest(1);
        for (int i = 0; open && i < repeat; ++i) {
            Mark("drag");
            open = Drive(r, piece, drive);
            Mark("drag-end");
            open = open && Rest(0.2);
        }
        // The benchmark reads the peak memory before the program ends.
        Mark("end");
        if (open) Rest(0.3);
        SDL_DestroyTexture(piece);
    } else {
        SDL_Event e;
        while (SDL_WaitEvent(&e))
            if (e.type == SDL_QUIT) break;
    }
    SDL_DestroyRenderer(r);
    SDL_DestroyWindow(w);
    SDL_Quit();
    return 0;
}
