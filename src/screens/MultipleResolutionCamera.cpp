#include "screens/MultipleResolutionCamera.h"

#include "engine/Camera.h"
#include "engine/Node.h"

float MultipleResolutionCamera::OrthographicSizeFor(float a) {
    if (a >= 0.55f) return 9.84f;
    if (a >= 0.47f) return 11.08f;
    if (a >= 0.44f) return 11.75f;
    return 9.84f;  // the narrowest screens fall back to the widest screens' size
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
