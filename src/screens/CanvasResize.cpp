/*
 * Keeps the canvas match and the safe-area panel in step with the screen. Awake finds the
 * components and fits once; LateUpdate then compares size and safe area with those of the last fit
 * and calls Fit on a change.
 */
#include "screens/CanvasResize.h"

#include "engine/Canvas.h"
#include "engine/Node.h"
#include "engine/RectTransform.h"
#include "engine/Screen.h"
#include "foundation/Logger.h"
#include "foundation/SceneNames.h"

void CanvasResize::Awake() {
    m_canvas = GetNode().GetComponent<engine::Canvas>();
    m_rectTransform = GetNode().GetComponent<engine::RectTransform>();
    engine::Node* safe = GetNode().Find(NodeNames::SAFE_AREA);
    m_safeAreaTransform = safe ? safe->GetComponent<engine::RectTransform>() : nullptr;
    if (!m_safeAreaTransform) Logger::e("Can not find SafeArea panel of " + GetNode().Name());
    Fit();
}

void CanvasResize::LateUpdate() {
    const engine::Vec2Int size{engine::Screen::Width(), engine::Screen::Height()};
    if (size != m_FittedSize || engine::Screen::SafeArea() != m_FittedSafeArea) Fit();
}

void CanvasResize::Fit() {
    using engine::Screen;
    // Recorded before the size check, so an empty screen is not fitted again each frame, only once
    // its size or safe area changes.
    m_FittedSize = {Screen::Width(), Screen::Height()};
    m_FittedSafeArea = Screen::SafeArea();
    if (Screen::Width() <= 0 || Screen::Height() <= 0) return;
    m_aspectRatio = static_cast<float>(Screen::Height()) / static_cast<float>(Screen::Width());
    // A 768 x 1024 screen has ratio 1.33 and gets 1; 1080 x 1920 has 1.78 and gets 0.
    if (m_canvas) m_canvas->matchWidthOrHeight = m_aspectRatio <= 1.5f ? 1.f : 0.f;
    if (!m_safeAreaTransform) return;
    const engine::Rect s = Screen::SafeArea();
    const float w = static_cast<float>(Screen::Width()), h = static_cast<float>(Screen::Height());
    // A device that hides a strip at the bottom gets the panel raised a little more.
    const float y = s.y > 0 ? s.y + 25 : s.y;
    // Anchors are fractions of the screen: a bottom inset of 35 on a height of 2000 gives 60 /
    // 2000 = 0.03.
    m_safeAreaTransform->anchorMin = {s.x / w, y / h};
    m_safeAreaTransform->anchorMax = {(s.x + s.width) / w, (y + s.height) / h};
}
