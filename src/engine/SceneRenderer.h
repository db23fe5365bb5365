#pragma once

#include <vector>

#include "engine/Math.h"

namespace engine {

class Renderer;
class Drawable;
class Canvas;
class Node;

// The draw step of a frame: world sprites, world text and world-space canvases by sorting order,
// then the screen canvases over them.
class SceneRenderer {
public:
    void Draw(Renderer& renderer);

private:
    void DrawCanvas(Renderer& r, const Canvas& canvas);
    // A held button's look reaches its children: they shrink about its middle and darken.
    struct Pressed {
        bool on = false;
        Vec2 pivot;  // in the canvas's output space
    };
    void DrawUiNode(Renderer& r, const Canvas& canvas, const Node& node, float alpha,
                    Pressed pressed);
    std::vector<Drawable*> m_World;
    std::vector<Canvas*> m_Overlays;
};

}  // namespace engine
