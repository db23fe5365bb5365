// The least an SDL window costs: open it, present one cleared frame, then wait for events.
// With TENFOLD_T0 set (launch time in ns, CLOCK_REALTIME), it reports when that frame showed.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

int main(int, char**) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_Window* w = SDL_CreateWindow("floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 450,
                                     800, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    SDL_Renderer* r =
        SDL_CreateRenderer(w, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!w || !r) return 1;
    SDL_SetRenderDrawColor(r, 46, 26, 14, 255);
    SDL_RenderClear(r);
    SDL_RenderPresent(r);
    if (const char* t0 = std::getenv("TENFOLD_T0")) {
        timespec ts;
        clock_gettime(CLOCK_REALTIME, &ts);
        const double ms = (ts.tv_sec * 1e9 + ts.tv_nsec - std::atof(t0)) / 1e6;
        std::fprintf(stderr, "first-frame-ms %.1f\n", ms);
    }
    SDL_Event e;
    while (SDL_WaitEvent(&e))
        if (e.type == SDL_QUIT) break;
    SDL_DestroyRenderer(r);
    SDL_DestroyWindow(w);
    SDL_Quit();
    return 0;
}
