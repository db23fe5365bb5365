/*
 * Reads an SVG file whole into memory, refuses one without a positive size, and has SDL_image
 * rasterise the rest; a failure comes back as null with a message.
 */
#include "engine/SvgSurface.h"

#include <SDL_image.h>

#include <fstream>
#include <sstream>

#include "engine/SpriteLibrary.h"

namespace engine {

namespace {

SurfacePtr Fail(std::string* error, std::string message) {
    if (error) *error = std::move(message);
    return nullptr;
}

}  // namespace

SurfacePtr RasteriseSvgFile(const std::string& path, int size, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    if (!in || !(text << in.rdbuf())) return Fail(error, "cannot read " + path);
    const std::string svg = std::move(text).str();
    // Checked before the rasteriser sees it: it leaks on a document without a size.
    const Vec2 natural = SvgNaturalSize(svg);
    // Negated as a whole so that a NaN size is refused too.
    if (!(natural.x > 0 && natural.y > 0))
        return Fail(error, path + " is not an SVG with a width/height or viewBox");
    // The stream borrows svg's bytes, so svg has to outlive the load. IMG_LoadSizedSVG_RW leaves
    // the stream open, hence the close here.
    SDL_RWops* rw = SDL_RWFromConstMem(svg.data(), static_cast<int>(svg.size()));
    SurfacePtr surface(rw ? IMG_LoadSizedSVG_RW(rw, size, size) : nullptr);
    if (rw) SDL_RWclose(rw);
    if (!surface) return Fail(error, path + " cannot be rasterised: " + IMG_GetError());
    return surface;
}

}  // namespace engine
