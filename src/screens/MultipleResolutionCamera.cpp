#include "screens/MultipleResolutionCamera.h"

#include "engine/Camera.h"
#include "engine/Node.h"

float MultipleResolutionCamera::OrthographicSizeFor(float a) {
    // Wide screens: the tray's rim ends 9.16 under the middle, and the banner takes 60 of the
    // 1280 reference pixels along the bottom; this leaves it room under the tray.
    if (a >= 0.55f) return 10.3f;
    if (a >= 0.47f) return 11.08f;
    if (a >= 0.44f) return 11.75f;
    // Narrower still: keep the view as wide as at 0.44 so that the board stays whole.
    return a > 0 ? 11.75f * 0.44f / a : 11.75f;
}

void MultipleResolutionCamera::Awake() {
    m_Camera = GetNode().GetComponent<engine::Camera>();
    Fit();
}

void MultipleResolutionCamera::LateUpdate() {
    if (m_Camera && m_Camera->Aspect() != m_FittedAspect) Fit();
}

void MultipleResolutionCamera::Fit() {
    if (!m_Camera) return;
    m_FittedAspect = m_Camera->Aspect();
    m_Camera->orthographicSize = OrthographicSizeFor(m_FittedAspect);
}
