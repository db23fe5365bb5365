// Rasterises the game's icon to a PNG of one size, with the same SVG rasteriser that draws the
// sprites, so the desktop's icons look as the game does and the build needs no other tool.
//
//   tenfold_icon SVG SIZE PNG

#include <SDL.h>
#include <SDL_image.h>

#include <charconv>
#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: tenfold_icon SVG SIZE PNG\n");
        return 2;
    }
    const std::string size = argv[2];
    int pixels = 0;
    auto r = std::from_chars(size.data(), size.data() + size.size(), pixels);
    if (r.ec != std::errc{} || r.ptr != size.data() + size.size() || pixels < 16 || pixels > 1024) {
        std::fprintf(stderr, "tenfold_icon: SIZE takes 16 to 1024 pixels, not \"%s\"\n", argv[2]);
        return 2;
    }
    SDL_RWops* rw = SDL_RWFromFile(argv[1], "rb");
    if (!rw) {
        std::fprintf(stderr, "tenfold_icon: %s: %s\n", argv[1], SDL_GetError());
        return 1;
    }
    SDL_Surface* image = IMG_LoadSizedSVG_RW(rw, pixels, pixels);
    SDL_RWclose(rw);
    if (!image) {
        std::fprintf(stderr, "tenfold_icon: %s: %s\n", argv[1], IMG_GetError());
        return 1;
    }
    // A square icon drawn at a size that is not square would be stretched by the desktop.
    const bool square = image->w == pixels && image->h == pixels;
    const int saved = square ? IMG_SavePNG(image, argv[3]) : -1;
    if (!square) {
        std::fprintf(stderr, "tenfold_icon: %s is not square (%dx%d at %d)\n", argv[1], image->w,
                     image->h, pixels);
    } else if (saved != 0) {
        std::fprintf(stderr, "tenfold_icon: %s: %s\n", argv[3], IMG_GetError());
    }
    SDL_FreeSurface(image);
    return saved == 0 ? 0 : 1;
}
