#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/Math.h"

struct SDL_Surface;
struct SDL_Texture;

namespace engine {

// Whole pixels, origin top-left.
struct PixelRect {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const PixelRect&) const = default;
    bool Empty() const { return w <= 0 || h <= 0; }
    int64_t Area() const { return Empty() ? 0 : int64_t{w} * h; }
    bool Intersects(const PixelRect& o) const;
    bool Contains(const PixelRect& o) const;
    PixelRect Union(const PixelRect& o) const;  // the smallest rectangle holding both
    PixelRect Intersection(const PixelRect& o) const;
};

struct FloatRect {
    float x = 0, y = 0, w = 0, h = 0;
    bool operator==(const FloatRect&) const = default;
};

// One thing a frame draws, as the renderer will draw it. Two operations that compare equal
// change the same pixels in the same way over the same pixels.
struct DrawOp {
    enum class Kind : uint8_t {
        Clear,       // the whole output in `color`
        Fill,        // `dst` in `color`, blended
        Quad,        // `corners` in `color`, blended
        Copy,        // `src` texel for pixel onto `dst`, which is whole pixels of the same size
        CopyScaled,  // `src` stretched over `dst`
        CopyTurned,  // `src` over `dst`, turned `angle` degrees clockwise about `pivot`
    };
    Kind kind = Kind::Fill;
    bool blend = true;  // copies: blended, or copied over what is there
    uint8_t r = 255, g = 255, b = 255, a = 255;
    uint64_t texture = 0;  // the copied texture's serial, never reused; 0 for none
    PixelRect src;
    FloatRect dst;
    float angle = 0;
    Vec2 pivot;  // from dst's top-left
    Vec2 corners[4];
    PixelRect bounds;  // every pixel it may change, within the output (see Bound)

    // What `texture` names, to draw with, and its pixels when a turned copy is drawn from them;
    // not compared.
    SDL_Texture* handle = nullptr;
    const SDL_Surface* pixels = nullptr;

    bool operator==(const DrawOp& o) const;
    // Whether drawing it with a clip rectangle changes, inside the clip, exactly the pixels that
    // drawing it whole would: a stretched or turned copy is resampled from where the clip cuts.
    bool ClipsExactly() const {
        return kind == Kind::Clear || kind == Kind::Fill || kind == Kind::Copy;
    }
    // Works out `bounds` for an output of this size, with a margin wherever the renderer rounds.
    void Bound(Vec2Int output);
};

// Where a frame drawn as `after` may differ from one drawn as `before`: a few disjoint
// rectangles, to draw `after` again in, each clipped to one, over what `before` left. An
// operation of `after` that does not clip exactly lies wholly inside one of them or outside all.
// Common operations in the same order need no drawing; everything else, old or new, does.
std::vector<PixelRect> ChangedAreas(std::span<const DrawOp> before, std::span<const DrawOp> after,
                                    Vec2Int output);

}  // namespace engine
