/*
 * Holds DrawTurned against SDL's software renderer, and against itself when the same copy is drawn
 * in pieces. Raster makes a sprite with straight alpha; BySdl draws it as it is, while Ours draws
 * the version that Premultiplied made from it, both over the same background. Quarter turns must
 * match SDL exactly, other turns on average. The remaining tests cover clipping, extreme numbers
 * and refused pixel layouts.
 */
#include "engine/TurnedCopy.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace engine {
namespace {

using Surface = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;

Surface Make(int w, int h, Uint32 format = SDL_PIXELFORMAT_ARGB8888) {
    return {SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, format), &SDL_FreeSurface};
}
Uint32& At(SDL_Surface* s, int x, int y) {
    // The pitch counts bytes, so the row is found on a byte pointer before the cast to 32-bit
    // pixels. There is no bounds check, and the surface must have four bytes per pixel.
    return reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch)[x];
}
void Fill(SDL_Surface* s, Uint32 argb) {
    SDL_FillRect(s, nullptr, argb);
}

// Opaque texels of distinct colours; with a clear margin and a translucent band, as a sprite
// has, when `edged`.
Surface Raster(int w, int h, bool edged) {
    Surface r = Make(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            Uint32 alpha = 0xff;
            if (edged && (x < 2 || y < 2 || x >= w - 2 || y >= h - 2)) alpha = 0;
            // Set after the margin, so the translucent row crosses the clear columns too and
            // reaches both side edges.
            if (edged && y == h / 2) alpha = 0x80;
            // A step of 8 keeps colours from wrapping at 256 up to 32 texels: column 29 gives 232.
            // The small unedged rasters can afford 40, which makes a misplaced texel stand out.
            const Uint32 step = edged ? 8 : 40;
            At(r.get(), x, y) =
                alpha << 24 | ((x * step) & 255) << 16 | ((y * step) & 255) << 8 | 0x60;
        }
    }
    return r;
}

// The same copy as SDL's software renderer draws it.
Surface BySdl(SDL_Surface* raster, const TurnedCopy& c, Uint32 background, int size) {
    Surface out = Make(size, size);
    Fill(out.get(), background);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(out.get());
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, raster);
    // SDL gets straight alpha and multiplies while blending, so it takes the raster itself and not
    // the premultiplied copy.
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    SDL_SetTextureColorMod(texture, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(texture, c.a);
    const SDL_Rect src{c.src.x, c.src.y, c.src.w, c.src.h};
    const SDL_FRect dst{c.dst.x, c.dst.y, c.dst.w, c.dst.h};
    const SDL_FPoint pivot{c.pivot.x, c.pivot.y};
    SDL_RenderCopyExF(renderer, texture, &src, &dst, c.angle, &pivot, SDL_FLIP_NONE);
    // The renderer queues its commands. The flush makes sure they have been drawn into `out`
    // before it is read.
    SDL_RenderFlush(renderer);
    // The texture belongs to the renderer, so it goes first.
    SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
    return out;
}
// Takes the copy by value to fill in `from`, which the tables below leave null. The clips share
// one target, so they must not overlap: a translucent pixel drawn twice would be blended twice.
Surface Ours(SDL_Surface* pixels, TurnedCopy c, Uint32 background, int size,
             const std::vector<PixelRect>& clips) {
    Surface out = Make(size, size);
    Fill(out.get(), background);
    c.from = pixels;
    for (const PixelRect& clip : clips)
        EXPECT_TRUE(DrawTurned(out.get(), clip, c));
    return out;
}

// Every pixel outside the clip still shows the background.
void ExpectOnlyInside(SDL_Surface* s, const PixelRect& clip, Uint32 background) {
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x)
            if (x < clip.x || y < clip.y || x >= clip.x + clip.w || y >= clip.y + clip.h) {
                // A fatal failure leaves this helper but not the test that called it. It also
                // stops after one bad pixel instead of reporting thousands.
                ASSERT_EQ(At(s, x, y), background) << x << "," << y;
            }
}

int Channel(Uint32 p, int k) {
    // Counts bytes from the low end, so in ARGB8888 0 is blue, 1 green, 2 red and 3 alpha.
    return static_cast<int>((p >> (8 * k)) & 255);
}

TEST(TurnedCopyTest, QuarterTurnsPutEveryTexelWhereTheRendererDoes) {
    Surface raster = Raster(6, 4, false);
    // Premultiplied hands back a raw surface that the caller has to free, hence the wrapping.
    Surface pixels{Premultiplied(raster.get(), SDL_PIXELFORMAT_ARGB8888), &SDL_FreeSurface};
    ASSERT_TRUE(pixels);
    for (float angle : {0.f, 90.f, 180.f, 270.f}) {
        // The pivot is relative to the destination, so the centre of the turn is (5 + 3, 7 + 2) =
        // (8, 9). Around a whole-numbered point, with no stretch, quarter turns put texels
        // squarely on pixels, which is why exact equality can be asked for.
        const TurnedCopy c{nullptr, {0, 0, 6, 4}, {5, 7, 6, 4}, angle, {3, 2}};
        Surface sdl = BySdl(raster.get(), c, 0xff101010u, 20);
        Surface ours = Ours(pixels.get(), c, 0xff101010u, 20, {{0, 0, 20, 20}});
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x)
                ASSERT_EQ(At(ours.get(), x, y), At(sdl.get(), x, y))
                    << angle << " degrees at " << x << "," << y;
    }
}

TEST(TurnedCopyTest, AnyTurnTintedAndStretchedLooksAsTheRendererDrawsIt) {
    Surface raster = Raster(30, 20, true);
    Surface pixels{Premultiplied(raster.get(), SDL_PIXELFORMAT_ARGB8888), &SDL_FreeSurface};
    ASSERT_TRUE(pixels);
    // First a plain turn, then a stretch with fractions and a negative angle, then a turn about
    // the corner with a tint of 255, 120, 40 and an alpha of 160.
    const TurnedCopy copies[] = {
        {nullptr, {0, 0, 30, 20}, {20, 25, 30, 20}, 30, {15, 10}},
        {nullptr, {0, 0, 30, 20}, {15.5f, 20.25f, 41, 17.5f}, -57, {20.5f, 8.75f}},
        {nullptr, {0, 0, 30, 20}, {20, 25, 30, 20}, 200, {0, 0}, 255, 120, 40, 160},
    };
    for (const TurnedCopy& c : copies) {
        Surface sdl = BySdl(raster.get(), c, 0xff204080u, 80);
        Surface ours = Ours(pixels.get(), c, 0xff204080u, 80, {{0, 0, 80, 80}});
        // Resampled apart, so alike on the whole, not pixel for pixel: SDL stretches to whole
        // pixels before it turns, and an edge half a pixel over changes that pixel much.
        long total = 0;
        for (int y = 0; y < 80; ++y) {
            for (int x = 0; x < 80; ++x) {
                // Alpha is left out. The mean is taken over 80 * 80 * 3 = 19200 channel values,
                // untouched background included.
                for (int k = 0; k < 3; ++k) {
                    total += std::abs(Channel(At(ours.get(), x, y), k) -
                                      Channel(At(sdl.get(), x, y), k));
                }
            }
        }
        EXPECT_LT(static_cast<double>(total) / (80 * 80 * 3), 1.0) << c.angle;
    }
}

TEST(TurnedCopyTest, APixelIsTheSameWhateverClipItIsDrawnIn) {
    Surface raster = Raster(30, 20, true);
    Surface pixels{Premultiplied(raster.get(), SDL_PIXELFORMAT_ARGB8888), &SDL_FreeSurface};
    const TurnedCopy c{
        nullptr, {2, 1, 27, 18}, {20.3f, 25.6f, 37, 21}, 33.3f, {11, 4}, 200, 255, 90, 230};
    Surface whole = Ours(pixels.get(), c, 0xff204080u, 80, {{0, 0, 80, 80}});
    // The four clips tile the square without gaps or overlap: columns 37 + 43 = 80 in the top
    // band, and rows 41 + 3 + 36 = 80. A rounding error that built up from a clip's edge would
    // make these pieces differ from the whole.
    Surface pieces = Ours(pixels.get(), c, 0xff204080u, 80,
                          {{0, 0, 37, 41}, {37, 0, 43, 41}, {0, 41, 80, 3}, {0, 44, 80, 36}});
    EXPECT_EQ(std::memcmp(whole->pixels, pieces->pixels, static_cast<size_t>(whole->pitch) * 80),
              0);
    // Nothing lands outside the clip.
    Surface cut = Ours(pixels.get(), c, 0xff204080u, 80, {{40, 40, 10, 10}});
    ExpectOnlyInside(cut.get(), {40, 40, 10, 10}, 0xff204080u);
}

TEST(TurnedCopyTest, AbsurdPlacementsStayInsideTheClip) {
    Surface raster = Raster(8, 8, false);
    Surface pixels{Premultiplied(raster.get(), SDL_PIXELFORMAT_ARGB8888), &SDL_FreeSurface};
    const float inf = INFINITY;
    // Each case puts something out of range: a width that makes the scale enormous, a pivot far
    // away, an angle that is not a number, an infinite position, a huge destination, and a source
    // rectangle reaching beyond the 8 by 8 raster. What appears inside the clip is left open, but
    // Ours still expects DrawTurned to return true.
    const TurnedCopy copies[] = {
        {nullptr, {0, 0, 8, 8}, {5, 5, 1e-30f, 8}, 30, {0, 0}},
        {nullptr, {0, 0, 8, 8}, {5, 5, 8, 8}, 30, {1e30f, -1e30f}},
        {nullptr, {0, 0, 8, 8}, {5, 5, 8, 8}, NAN, {4, 4}},
        {nullptr, {0, 0, 8, 8}, {inf, 5, 8, 8}, 10, {4, 4}},
        {nullptr, {0, 0, 8, 8}, {-1e9f, -1e9f, 2e9f, 2e9f}, 45, {1e9f, 1e9f}},
        {nullptr, {-5, 3, 900, 2}, {5, 5, 8, 8}, 45, {4, 4}},
    };
    for (const TurnedCopy& c : copies) {
        Surface out = Ours(pixels.get(), c, 0xff204080u, 30, {{10, 10, 10, 10}});
        ExpectOnlyInside(out.get(), {10, 10, 10, 10}, 0xff204080u);
    }
}

TEST(TurnedCopyTest, ASurfaceOfAnotherLayoutIsRefused) {
    Surface raster = Raster(4, 4, false);
    Surface pixels{Premultiplied(raster.get(), SDL_PIXELFORMAT_ARGB8888), &SDL_FreeSurface};
    // As wide per pixel as ARGB8888 but with red and blue exchanged, so a check of the pixel size
    // alone would let it through.
    Surface other = Make(10, 10, SDL_PIXELFORMAT_ABGR8888);
    // `from` is set here because Ours is not used, so a refusal cannot be put down to a missing
    // source.
    const TurnedCopy c{pixels.get(), {0, 0, 4, 4}, {1, 1, 4, 4}, 45, {2, 2}};
    EXPECT_FALSE(DrawTurned(other.get(), {0, 0, 10, 10}, c));
    Surface narrow{SDL_CreateRGBSurfaceWithFormat(0, 10, 10, 16, SDL_PIXELFORMAT_RGB565),
                   &SDL_FreeSurface};
    EXPECT_FALSE(DrawTurned(narrow.get(), {0, 0, 10, 10}, c));
}

}  // namespace
}  // namespace engine
