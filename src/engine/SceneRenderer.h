#pragma once

#include <vector>

#include "engine/Math.h"

namespace engine {

class Renderer;
class Camera;
class Drawable;
class Scene;
class Canvas;
class Node;

// The draw step of a frame: a scene's world sprites, world text and world-space canvases by
// sorting order, then its screen canvases over them, through its main camera.
class SceneRenderer {
public:
    // No scene draws an empty frame.
    void Draw(Scene* scene, Renderer& renderer);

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
    const Camera* m_Camera = nullptr;  // the drawn scene's, while it draws
};

}  // namespace engine
