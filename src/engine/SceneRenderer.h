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
    void DrawUiNode(Renderer& r, const Canvas& canvas, const Node& node, float alpha);
    std::vector<Drawable*> m_World;
    std::vector<Canvas*> m_Overlays;
};

}  // namespace engine
