/*
 * Writes small SVG files into a temporary folder, rasterises them and checks the size and colours
 * that come out. Files that cannot be drawn must give an empty surface and an error containing
 * their path.
 */
#include "engine/SvgSurface.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <fstream>

#include "support/TempFolder.h"

namespace {

// Converts to RGBA32 first, so callers can decode the result with that one format whatever layout
// the surface has. A failed conversion gives 0, transparent black, which the opaque colours
// expected below reject.
Uint32 PixelAt(SDL_Surface* s, int x, int y) {
    Uint32 pixel = 0;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    if (!rgba) return 0;
    SDL_LockSurface(rgba);
    std::memcpy(&pixel, static_cast<Uint8*>(rgba->pixels) + y * rgba->pitch + x * 4, 4);
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return pixel;
}

TEST(SvgSurface, AFileIsRasterisedToFitTheSizeInItsOwnProportions) {
    TempFolder temp;
    std::ofstream(temp.File("icon.svg"))
        << "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 10 20'>"
           "<rect width='10' height='10' fill='#ff0000'/>"
           "<rect y='10' width='10' height='10' fill='#0000ff'/></svg>";
    std::string error;
    // The 10 by 20 view box is scaled by 64 / 20 = 3.2, giving 32 by 64. Red then fills rows 0 to
    // 31 and blue 32 to 63, so rows 16 and 48 lie well away from the blended seam.
    engine::SurfacePtr s = engine::RasteriseSvgFile(temp.File("icon.svg"), 64, &error);
    ASSERT_TRUE(s) << error;
    EXPECT_EQ(s->w, 32);
    EXPECT_EQ(s->h, 64);
    const Uint32 top = PixelAt(s.get(), 16, 16), bottom = PixelAt(s.get(), 16, 48);
    Uint8 r, g, b, a;
    SDL_PixelFormat* format = SDL_AllocFormat(SDL_PIXELFORMAT_RGBA32);
    SDL_GetRGBA(top, format, &r, &g, &b, &a);
    EXPECT_EQ((std::array<int, 4>{r, g, b, a}), (std::array<int, 4>{255, 0, 0, 255}));
    SDL_GetRGBA(bottom, format, &r, &g, &b, &a);
    EXPECT_EQ((std::array<int, 4>{r, g, b, a}), (std::array<int, 4>{0, 0, 255, 255}));
    SDL_FreeFormat(format);
}

TEST(SvgSurface, AMissingOrBrokenFileIsAnErrorNamingIt) {
    TempFolder temp;
    std::ofstream(temp.File("text.svg")) << "not a picture at all";
    std::ofstream(temp.File("sizeless.svg"))
        << "<svg xmlns='http://www.w3.org/2000/svg'><rect width='4' height='4'/></svg>";
    // The temporary stream creates the file and closes it at once, leaving it with no bytes.
    std::ofstream(temp.File("empty.svg"));
    for (const char* name : {"missing.svg", "text.svg", "sizeless.svg", "empty.svg", ""}) {
        const std::string path = temp.File(name);
        std::string error;
        EXPECT_FALSE(engine::RasteriseSvgFile(path, 64, &error)) << name;
        EXPECT_NE(error.find(path), std::string::npos) << name << ": " << error;
    }
}

}  // namespace
