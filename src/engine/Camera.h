#pragma once

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

class Node;

// The orthographic camera. It looks at its node's world position; the visible height is twice the
// orthographic size, the width follows the screen's aspect ratio.
class Camera : public Component {
public:
    // The first camera to join a scene is its main camera (Scene::MainCamera).
    void OnAttach() override;
    void OnDetach() override;
    void OnJoinScene(Scene& scene) override;
    void OnLeaveScene(Scene& scene) override;

    float orthographicSize = 5;
    Color backgroundColor = Color::Black();

    float Aspect() const;
    // Screen pixels have their origin at the bottom-left.
    Vec3 ScreenToWorldPoint(Vec3 screen) const;
    Vec2 WorldToScreenPoint(Vec3 world) const;
    float PixelsPerUnit() const;

    // The main camera of the scene a node is in, or null.
    static Camera* MainOf(const Node& node);
    static Camera* MainOf(const Scene* scene);
};

}  // namespace engine
