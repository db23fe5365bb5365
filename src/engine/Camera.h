#pragma once

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

// The orthographic camera. It looks at its node's world position; the visible height is twice the
// orthographic size, the width follows the screen's aspect ratio.
class Camera : public Component {
public:
    static Camera* Main() { return s_Main; }
    void OnAttach() override;
    void OnDetach() override;

    float orthographicSize = 5;
    Color backgroundColor = Color::Black();

    float Aspect() const;
    // Screen pixels have their origin at the bottom-left.
    Vec3 ScreenToWorldPoint(Vec3 screen) const;
    Vec2 WorldToScreenPoint(Vec3 world) const;
    float PixelsPerUnit() const;

private:
    static inline Camera* s_Main = nullptr;
};

}  // namespace engine
