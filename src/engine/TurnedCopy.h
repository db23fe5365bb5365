#pragma once

#include <SDL.h>

#include <cstdint>

#include "engine/DrawList.h"

namespace engine {

// A copy turned by any angle, and stretched, drawn straight from a raster's pixels onto a
// surface in one pass, each pixel sampled between the four texels around it. SDL's software
// renderer makes three temporary surfaces for each such copy; particles and flying blocks make
// hundreds of them a frame.
struct TurnedCopy {
    const SDL_Surface* from = nullptr;           // from Premultiplied
    PixelRect src;                               // texels of `from`
    FloatRect dst;                               // where `src` lands before it is turned
    float angle = 0;                             // degrees clockwise on screen, about `pivot`
    Vec2 pivot;                                  // from dst's top-left
    uint8_t r = 255, g = 255, b = 255, a = 255;  // tint and alpha, multiplied
};

// The raster's pixels in `format` (32 bits, alpha in the top byte), each colour multiplied by its
// alpha, as TurnedCopy reads them; null when the raster cannot be converted.
SDL_Surface* Premultiplied(SDL_Surface* raster, Uint32 format);

// Blends the copy over the pixels of `onto` inside `clip`, as SDL's blend mode does over opaque
// and translucent pixels alike. A pixel's value does not depend on the clip. False, drawing
// nothing, when `onto` does not have the colour layout of the copy's pixels.
bool DrawTurned(SDL_Surface* onto, const PixelRect& clip, const TurnedCopy& copy);

}  // namespace engine
