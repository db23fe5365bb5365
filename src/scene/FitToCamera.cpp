#include "scene/FitToCamera.h"

#include <algorithm>

#include "engine/Camera.h"
#include "engine/Node.h"
#include "engine/RectTransform.h"

void FitToCamera::Fit() {
    if (!m_Camera) return;
    // The whole reference rectangle fits in the view: on screens taller than it, the width
    // decides, so that nothing laid out in it is cut off at the sides.
    const float viewHeight = 2 * m_Camera->orthographicSize;
    const float viewWidth = viewHeight * m_Camera->Aspect();
    const float s = std::min(viewHeight / m_ReferenceHeight, viewWidth / m_ReferenceWidth);
    engine::Node& n = GetNode();
    n.localScale = {s, s, 1};
    if (auto* rect = n.GetComponent<engine::RectTransform>())
        rect->sizeDelta = {viewWidth / s, viewHeight / s};
}
