#include "scene/FitToCamera.h"

#include "engine/Camera.h"
#include "engine/Node.h"
#include "engine/RectTransform.h"

void FitToCamera::Fit() {
    if (!m_Camera) return;
    const float s = 2 * m_Camera->orthographicSize / m_ReferenceHeight;
    engine::Node& n = GetNode();
    n.localScale = {s, s, 1};
    if (auto* rect = n.GetComponent<engine::RectTransform>())
        rect->sizeDelta = {m_ReferenceHeight * m_Camera->Aspect(), m_ReferenceHeight};
}
