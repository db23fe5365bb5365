#pragma once

#include <SDL.h>

#include <memory>
#include <string>

namespace engine {

struct SurfaceFree {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceFree>;

// The SVG file at path rasterised to fit size x size pixels, its proportions kept (the window's
// icon). Null, with an error naming the file, when it cannot be read or rasterised.
SurfacePtr RasteriseSvgFile(const std::string& path, int size, std::string* error);

}  // namespace engine
