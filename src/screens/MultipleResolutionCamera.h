#pragma once

#include "foundation/BaseBehaviour.h"

namespace engine {
class Camera;
}

// Chooses the camera's orthographic size from the screen's aspect ratio so that the board and
// the tray fit, with the banner's strip under the tray. Refits when the window changes shape.
class MultipleResolutionCamera : public BaseBehaviour {
public:
    void Awake() override;
    void LateUpdate() override;

    static float OrthographicSizeFor(float aspect);

private:
    void Fit();
    engine::Camera* m_Camera = nullptr;
    float m_FittedAspect = -1;
};
