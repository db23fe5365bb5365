#pragma once

#include <string>
#include <string_view>

#include "engine/Math.h"

namespace engine {

class Sprite;

struct SpriteDraw {
    const Sprite* sprite = nullptr;    // null: a solid rectangle in `color`
    float x = 0, y = 0, w = 0, h = 0;  // destination in pixels, origin top-left, y down
    float angle = 0;                   // degrees clockwise on screen, about the rectangle's centre
    Color color = Color::White();      // tint and alpha (multiplied)
    // Horizontal fill from the left, 0..1: only that left part of the sprite shows, undistorted.
    float fillAmount = 1;
    // One of many sizes that come and go (particles): drawn from the nearest raster rather than
    // given one of its own.
    bool passing = false;
};

enum class TextAlign { Left, Center, Right };

struct TextDraw {
    std::string_view text;
    float pixelSize = 32;  // font size in pixels
    bool bold = false;
    float x = 0, y = 0;                   // anchor point in pixels (origin top-left)
    TextAlign align = TextAlign::Center;  // horizontal placement against x
    float anchorY = 0.5f;                 // 0: y is the text's top, 0.5: its middle, 1: its bottom
    Color color = Color::White();
    float angle = 0;  // degrees clockwise about the anchor point
    // The width against the height's scale: a label squashed with its button keeps to it.
    float widthScale = 1;
};

class Renderer {
public:
    virtual ~Renderer() = default;
    virtual Vec2Int OutputSize() const = 0;  // in pixels (the full high-DPI size for windows)
    virtual void Begin(Color clear) = 0;
    virtual void Draw(const SpriteDraw&) = 0;
    virtual void DrawText(const TextDraw&) = 0;
    virtual Vec2 MeasureText(std::string_view text, float pixelSize, bool bold) = 0;  // pixels
    virtual void End() = 0;  // present (window) / finish (software)
    // The frame drew a sprite scaled that has just come to a size it is to get a raster of: a
    // frame or two more draw it pixel for pixel, and a loop that draws on demand should give them.
    virtual bool WantsFrames() const { return false; }
    virtual void Resize(int /*width*/, int /*height*/) {}  // software and null: new output size
    // The output's pixels were lost or are shown anew (a window exposed, restored or resized):
    // the next frame draws and presents all of them.
    virtual void Invalidate() {}
    // Software only; others fail with a message.
    virtual bool SavePng(const std::string& path, std::string* error) {
        if (error) *error = "cannot save " + path + ": this renderer keeps no pixels";
        return false;
    }
};

}  // namespace engine
