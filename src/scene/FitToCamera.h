#pragma once

#include "foundation/BaseBehaviour.h"

namespace engine {
class Camera;
}

// Keeps a world-space canvas the size of the camera's view, so that its layout reads in the same
// reference pixels as the screen canvases. It stays put when the camera shakes, as the world does.
class FitToCamera : public BaseBehaviour {
public:
    engine::Camera* m_Camera = nullptr;
    float m_ReferenceWidth = 720;
    float m_ReferenceHeight = 1280;

    void Awake() override { Fit(); }
    void LateUpdate() override { Fit(); }
    void Fit();
};
